#pragma once
// File names are UTF-8 text everywhere in Tandrel and its host, whatever the system's own code
// page: a run in a folder named in Greek or Japanese must reach the same file on Windows as on
// Linux. Every file is opened, examined, renamed and removed through the path this gives.
//
// On Windows the text becomes the UTF-16 name that the wide file functions take (the narrow ones
// would turn every letter outside the user's code page into "?"), and a path whose absolute form
// reaches the old limit of 260 characters gets the "\\?\" form, which those functions accept at
// any length. Elsewhere the bytes stay as they are.

#include <filesystem>
#include <string>

namespace platform {

// The file system's form of the UTF-8 path `utf8`. Never throws for odd bytes: on Windows a byte
// sequence that is no UTF-8 becomes U+FFFD and names a file that does not exist.
std::filesystem::path nativePath(const std::string& utf8);

// A path as UTF-8 text again, for messages: without the "\\?\" of a long one.
std::string utf8Text(const std::filesystem::path& path);

}  // namespace platform
