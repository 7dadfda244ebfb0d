/*
 * Text helpers for the HTML report: escaping text, inlining a canvas as an <img> whose source is a
 * base64 PNG data URI, and number formats written through snprintf into 32-byte buffers.
 */
#include "host/report/html_text.h"

#include <cstdio>

#include "host/preview/png_file.h"
#include "host/report/base64.h"

namespace host::report {

std::string escapeHtml(std::string_view text) {
    std::string escaped;
    // The input length is only a lower bound; each escaped character makes the result longer than
    // this.
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string imageTag(const preview::Canvas& canvas, std::string_view alt) {
    const std::string name(alt);
    return "<img alt=\"" + escapeHtml(alt) + "\" width=\"" + std::to_string(canvas.width()) +
           "\" height=\"" + std::to_string(canvas.height()) + "\" src=\"data:image/png;base64," +
           base64(preview::encodePng(canvas, name)) + "\">";
}

std::string percentOf(std::size_t part, std::size_t whole) {
    // For example, 873 of 1000 gives "87.3 %"; a zero whole returns a dash instead of dividing by
    // zero.
    if (whole == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

std::string shortNumber(double value, int digits) {
    char text[32];
    // The %.*g format takes the digit count as an argument: 0.012345 with 3 digits gives "0.0123",
    // and very large or very small values switch to exponent form.
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

}  // namespace host::report
