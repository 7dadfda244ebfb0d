/*
 * Shortens a token to at most 40 bytes and escapes its control bytes, so an error message shows it
 * on one readable line, with "..." when it was cut.
 */
#include "sdm/text_excerpt.h"

#include <cstdio>

namespace sdm {
namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void appendEscaped(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
        case '\0':
            out += "\\0";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\n':
            out += "\\n";
            return;
        default:
            break;
    }
    // Any other control byte, and 0x7F, becomes \x and two hex digits, such as \x01. The five
    // chars hold those four and the terminator.
    if (byte < 0x20 || byte == 0x7F) {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        out += escaped;
    } else {
        out += c;
    }
}

}  // namespace

std::string excerpt(std::string_view content) {
    constexpr std::size_t kLongest = 40;
    std::size_t length = content.size();
    // Moving back over UTF-8 continuation bytes keeps the cut from splitting a multi-byte
    // character. content[40] exists here because the length is over 40.
    if (length > kLongest) {
        length = kLongest;
        while (length > 0 && isContinuationByte(content[length])) --length;
    }
    std::string out;
    for (std::size_t i = 0; i < length; ++i) appendEscaped(out, content[i]);
    if (length < content.size()) out += "...";
    return out;
}

}  // namespace sdm
