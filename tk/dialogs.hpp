#pragma once

#include <string>
#include <vector>

#include "tk/interp.hpp"

namespace tk {

// A message box: its icon ("info", "warning", "error", "question"), its buttons ("ok",
// "okcancel", "yesno", "yesnocancel", "retrycancel", "abortretryignore") and its texts.
struct MessageBox {
  std::string icon = "info";
  std::string type = "ok";
  std::string title;
  std::string message;
  std::string parent;  // a window path; empty: the root window
};

struct FileType {
  std::string label;
  std::vector<std::string> patterns;  // "*.dxf"
};

// An open or save dialog. Paths going in (initial_file, initial_dir) and coming out are
// file-system names in the system encoding.
struct FileDialog {
  std::string title;
  std::vector<FileType> filetypes;
  std::string initial_file;
  std::string initial_dir;
  std::string default_extension;  // ".pdf"
  std::string parent;
};

// The dialogs the program asks the user through. The window talks to this interface only, so
// tests put a recorder of scripted answers in place of the real dialogs.
class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows the box and returns the name of the button pressed ("ok", "yes", "no", ...).
  virtual std::string message(const MessageBox& box) = 0;
  // The files chosen, in the dialog's order; empty when cancelled.
  virtual std::vector<std::string> open_files(const FileDialog& dialog) = 0;
  // The file chosen; empty when cancelled.
  virtual std::string save_file(const FileDialog& dialog) = 0;

  void info(const std::string& title, const std::string& text, const std::string& parent = "");
  void error(const std::string& title, const std::string& text, const std::string& parent = "");
  void warning(const std::string& title, const std::string& text, const std::string& parent = "");
  // A yes/no question; true for yes.
  bool ask_yes_no(const std::string& title, const std::string& text,
                  const std::string& parent = "");
};

// The dialogs of Tk itself: tk_messageBox, tk_getOpenFile and tk_getSaveFile.
class TkDialogs : public Dialogs {
 public:
  explicit TkDialogs(Interpreter& tcl) : tcl_(tcl) {}

  std::string message(const MessageBox& box) override;
  std::vector<std::string> open_files(const FileDialog& dialog) override;
  std::string save_file(const FileDialog& dialog) override;

 private:
  Words file_options(const FileDialog& dialog) const;

  Interpreter& tcl_;
};

}  // namespace tk
