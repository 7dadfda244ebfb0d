#pragma once
// The statistics of a comparison as lines of text for the summary a front end prints: designs,
// nested verdict, ρ, degrees of freedom, FDR threshold, clamped voxels, what ΔBIC and ΔAIC favour,
// and every warning.

#include <string>
#include <vector>

#include "host/stats/comparison_statistics.h"

namespace host::stats {

// `sidecar` names the JSON file the statistics were written to.
std::vector<std::string> summaryLines(const ComparisonStatistics& statistics,
                                      const std::string& sidecar);

}  // namespace host::stats
