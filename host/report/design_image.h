#pragma once
// A design matrix as a picture: one column per predictor, one row per volume (top: the first),
// each predictor scaled from its own minimum (black) to its maximum (white), with a coloured
// strip above it: blue for a predictor of interest, orange for a confound, grey for the constant,
// and its number (1-based) beneath.

#include "host/preview/canvas.h"
#include "host/report/report_inputs.h"

namespace host::report {

inline constexpr preview::Rgb kInterestColour{60, 110, 200};
inline constexpr preview::Rgb kConfoundColour{230, 140, 30};
inline constexpr preview::Rgb kConstantColour{150, 150, 150};

preview::Canvas designImage(const DesignSummary& design);

}  // namespace host::report
