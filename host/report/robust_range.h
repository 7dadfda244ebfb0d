#pragma once
// Display ranges that a few extreme voxels cannot stretch: percentiles of the finite values.

#include <optional>
#include <vector>

namespace host::report {

// The p-th percentile (0 ... 100) of the finite values, the nearest rank below; none when there
// is no finite value. Takes the values by copy since it reorders them.
std::optional<float> percentile(std::vector<float> values, double p);

}  // namespace host::report
