#pragma once
// Pieces of the report's HTML: text made safe for a page, pictures inlined as PNG data URIs (the
// page must open offline, without any other file), and the report's ways of writing numbers.

#include <cstddef>
#include <string>
#include <string_view>

#include "host/preview/canvas.h"

namespace host::report {

// `text` with &, <, >, " and ' replaced by their character references.
std::string escapeHtml(std::string_view text);

// An <img> element holding `canvas` as a PNG data URI, with `alt` as its text.
std::string imageTag(const preview::Canvas& canvas, std::string_view alt);

// `part` of `whole` in percent with one decimal ("87.3 %"); "-" when `whole` is 0.
std::string percentOf(std::size_t part, std::size_t whole);

// A number with `digits` significant digits, as the C library writes %.*g.
std::string shortNumber(double value, int digits = 3);

}  // namespace host::report
