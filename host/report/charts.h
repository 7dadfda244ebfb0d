#pragma once
// The report's charts, drawn as pictures with the built-in font: histograms of map values over
// the analysed voxels (one or more series on one axis) and a density scatter of one map against
// another.

#include <string>
#include <vector>

#include "host/preview/canvas.h"

namespace host::report {

struct Series {
    std::string name;
    std::vector<float> values;  // non-finite values are left out
    preview::Rgb colour;
};

// Histograms of every series on one axis, 60 bins over the 0.5th to 99.5th percentile of all
// values together (values beyond go to the outer bins), with a mark at 0 when it is in range.
preview::Canvas histogramChart(const std::vector<Series>& series, const std::string& xLabel);

// Each pair (x[i], y[i]) as a point of a density picture (darker where more voxels fall) over the
// 0.5th to 99.5th percentile of both together, with the line y = x.
preview::Canvas scatterChart(const std::vector<float>& x, const std::vector<float>& y,
                             const std::string& xLabel, const std::string& yLabel);

}  // namespace host::report
