#pragma once
// The sidecar of a comparison's statistics: one JSON object with the designs' sizes and ranks, the
// nested verdict, ρ, the degrees of freedom, the FDR threshold and the voxel counts, and the files
// of the maps, for reports and scripts to read.

#include <nlohmann/json.hpp>
#include <string>

#include "host/stats/comparison_statistics.h"

namespace host::stats {

// The files a comparison's statistics are written to: beside model 2's F map, named like it.
// A map that is not made has an empty name.
struct StatsFiles {
    std::string z;
    std::string minusLog10P;
    std::string fdrF;
    std::string deltaAic;
    std::string deltaBic;
    std::string sidecar;
};

// The files for the designs at `sdm1` and `sdm2` (B2 and N1 as for the F map): B2 + "_zval_diff_"
// + N1 + ".map", "_mlog10p_diff_", "_Fval_fdr_diff_", "_dAIC_diff_", "_dBIC_diff_", and
// B2 + "_stats_diff_" + N1 + ".json". `withFTest` false leaves the three F-test maps out.
StatsFiles statsFilesFor(const std::string& sdm1, const std::string& sdm2, bool withFTest);

nlohmann::json toJson(const ComparisonStatistics& statistics, const StatsFiles& files);

}  // namespace host::stats
