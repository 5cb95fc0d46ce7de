/*
 * Turns message-box and file-dialog requests into Tk commands and their results into C++ values.
 * The shorthand calls all go through the virtual message(), so another implementation of it serves
 * them too. Both file dialogs share file_options(), and paths are converted on the way in and out.
 */
#include "tk/dialogs.hpp"

#include "tk/encoding.hpp"

namespace tk {

void Dialogs::info(const std::string& title, const std::string& text, const std::string& parent) {
  message({.icon = "info", .type = "ok", .title = title, .message = text, .parent = parent});
}

void Dialogs::error(const std::string& title, const std::string& text, const std::string& parent) {
  message({.icon = "error", .type = "ok", .title = title, .message = text, .parent = parent});
}

void Dialogs::warning(const std::string& title, const std::string& text,
                      const std::string& parent) {
  message({.icon = "warning", .type = "ok", .title = title, .message = text, .parent = parent});
}

bool Dialogs::ask_yes_no(const std::string& title, const std::string& text,
                         const std::string& parent) {
  // Any answer other than "yes" counts as false.
  return message({.icon = "question",
                  .type = "yesno",
                  .title = title,
                  .message = text,
                  .parent = parent}) == "yes";
}

std::string TkDialogs::message(const MessageBox& box) {
  Words words{"tk_messageBox", "-icon",   box.icon,   "-type",    box.type,
              "-title",        box.title, "-message", box.message};
  // Tk rejects an empty window path, so the option is left out altogether.
  if (!box.parent.empty()) {
    words.emplace_back("-parent");
    words.emplace_back(box.parent);
  }
  return tcl_.call(words);
}

Words TkDialogs::file_options(const FileDialog& dialog) const {
  Words words{"-title", dialog.title};
  if (!dialog.filetypes.empty()) {
    Words types;
    // The patterns nest as one element: label "CAD" with "*.dxf" and "*.dwg" becomes {CAD {*.dxf
    // *.dwg}}.
    for (const FileType& t : dialog.filetypes)
      types.push_back(list({t.label, Word(t.patterns)}));
    words.emplace_back("-filetypes");
    words.push_back(list(types));
  }
  // Unset options are omitted, which leaves Tk's defaults in force.
  auto option = [&](const char* name, const std::string& value, bool path) {
    if (value.empty()) return;
    words.emplace_back(name);
    words.emplace_back(path ? from_native(value) : value);
  };
  option("-initialfile", dialog.initial_file, true);
  option("-initialdir", dialog.initial_dir, true);
  option("-defaultextension", dialog.default_extension, false);
  option("-parent", dialog.parent, false);
  return words;
}

std::vector<std::string> TkDialogs::open_files(const FileDialog& dialog) {
  // With -multiple the result is a Tcl list, so even a single path has to be split out of it;
  // cancelling gives an empty list.
  Words words{"tk_getOpenFile", "-multiple", 1};
  Words options = file_options(dialog);
  words.insert(words.end(), options.begin(), options.end());
  std::vector<std::string> chosen;
  for (const std::string& path : tcl_.call_list(words))
    chosen.push_back(to_native(path));
  return chosen;
}

std::string TkDialogs::save_file(const FileDialog& dialog) {
  Words words{"tk_getSaveFile"};
  Words options = file_options(dialog);
  words.insert(words.end(), options.begin(), options.end());
  // Without -multiple the result is the bare path; splitting it as a list would break names with
  // blanks.
  return to_native(tcl_.call(words));
}

}  // namespace tk
