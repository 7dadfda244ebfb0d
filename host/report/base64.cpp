/*
 * Encodes bytes as padded Base64. Each full group of three bytes becomes four characters of six
 * bits each. A last one or two bytes are zero-filled on the right and padded with "==" or "=" to a
 * full group of four.
 */
#include "host/report/base64.h"

namespace host::report {

std::string base64(std::span<const unsigned char> bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Every three input bytes, or part of them, take four characters: 4 bytes reserve 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // The loop stops once fewer than three bytes remain; for 4 bytes it encodes i = 0 and leaves i
    // = 3 for the tail.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned value = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
        text += kAlphabet[value >> 18 & 63];
        text += kAlphabet[value >> 12 & 63];
        text += kAlphabet[value >> 6 & 63];
        text += kAlphabet[value & 63];
    }
    if (i + 1 == bytes.size()) {
        const unsigned value = bytes[i] << 16;
        text += kAlphabet[value >> 18 & 63];
        text += kAlphabet[value >> 12 & 63];
        text += "==";
    } else if (i + 2 == bytes.size()) {
        const unsigned value = bytes[i] << 16 | bytes[i + 1] << 8;
        text += kAlphabet[value >> 18 & 63];
        text += kAlphabet[value >> 12 & 63];
        text += kAlphabet[value >> 6 & 63];
        text += '=';
    }
    return text;
}

}  // namespace host::report
