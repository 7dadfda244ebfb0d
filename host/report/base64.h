#pragma once
// Base64 (RFC 4648, with padding), for pictures embedded in a page as data: URIs.

#include <span>
#include <string>

namespace host::report {

std::string base64(std::span<const unsigned char> bytes);

}  // namespace host::report
