/*
 * Finds nearest-rank-below percentiles of a copied vector's finite values by partial sorting.
 */
#include "host/report/robust_range.h"

#include <algorithm>
#include <cmath>

namespace host::report {

std::optional<float> percentile(std::vector<float> values, double p) {
    std::erase_if(values, [](float v) { return !std::isfinite(v); });
    if (values.empty()) return std::nullopt;
    // The index is floor(p/100 × (n − 1)) after clamping p; with 5 values, p = 90 picks index 3.
    const auto at = static_cast<std::size_t>(
        std::floor(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1)));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

}  // namespace host::report
