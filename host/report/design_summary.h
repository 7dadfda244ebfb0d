#pragma once
// What a report says about a design beyond its picture: the design as the fit sees it, and the
// confound that most resembles a predictor of interest. A confound that correlates with the task
// takes the task's signal with it when it is removed, the classic trap of confound regression.

#include <optional>
#include <string>

#include "host/report/report_inputs.h"

namespace host::report {

// Reads the SDM file at `path` and appends the constant the fit adds when it has none. Throws
// the SDM reader's errors naming the file and line.
DesignSummary readDesign(const std::string& path);

struct ConfoundOverlap {
    std::size_t confound = 0;  // predictor indices
    std::size_t interest = 0;
    double correlation = 0.0;  // Pearson's r
};

// Of every pair of a confound and a predictor of interest (the constant in neither role), the
// one of largest |r|; none when the design lacks either kind or every such column is constant.
std::optional<ConfoundOverlap> largestConfoundOverlap(const DesignSummary& design);

}  // namespace host::report
