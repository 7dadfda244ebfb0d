#pragma once
// How sure a comparison is, as the inference step works it out beside the plug-in's maps: whether
// the designs are nested, the F test at a false-discovery-rate threshold and the information
// criterion. The report shows them when a caller has them and leaves them out otherwise.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace host::report {

struct InferenceResults {
    // Whether the smaller design lies in the larger one's column space; none: not checked.
    std::optional<bool> nested;
    double fdrQ = 0.05;                   // the false-discovery rate asked for
    std::optional<double> fdrThresholdF;  // the F at the FDR threshold; none: nothing passes
    std::optional<double> fdrThresholdZ;  // the same threshold as z
    std::size_t significantVoxels = 0;    // analysed voxels at or above the threshold
    std::size_t bicFavoursModel1 = 0;     // analysed voxels where ΔBIC > 0
    std::size_t bicFavoursModel2 = 0;     // analysed voxels where ΔBIC < 0
    // z of the F test on the run's grid (voxel x + DimX·(y + DimY·z)); empty: no map.
    std::vector<float> z;
    std::vector<std::string> warnings;  // shown with the report's own
};

}  // namespace host::report
