#pragma once
// File content quoted in a message. A file may hold anything: a line of megabytes, a NUL that
// would end the message early, a line feed or an escape sequence that would garble the console.
// A message therefore quotes a short excerpt in which every control character is escaped.

#include <string>
#include <string_view>

namespace sdm {

// At most the first 40 bytes of `content` (cut before a UTF-8 character that would not fit whole,
// "..." marking the cut), with NUL, tab, carriage return and line feed shown as \0, \t, \r and
// \n, and every other control character as \xNN.
std::string excerpt(std::string_view content);

}  // namespace sdm
