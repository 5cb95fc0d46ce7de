#pragma once

#include <string>
#include <string_view>

// File names cross between Tk and the file system here. Tk's texts are UTF-8; the file system's
// names are bytes in the system's encoding, which Tcl also uses when it lists a folder. A name
// taken from a file dialog is turned back into those bytes before it is opened, and a path shown
// in the window is turned into text, so a name survives the round trip whatever the locale.
namespace tk {

// Tk text (UTF-8) to a file-system name in the system encoding.
std::string to_native(std::string_view text);

// A file-system name in the system encoding to Tk text (UTF-8).
std::string from_native(std::string_view bytes);

}  // namespace tk
