/*
 * Runs the Benjamini–Hochberg step-up procedure over the p-values that are not NaN.
 */
#include "host/stats/fdr.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace host::stats {

std::optional<FdrThreshold> benjaminiHochberg(std::span<const double> pValues, double q) {
    std::vector<double> sorted;
    sorted.reserve(pValues.size());
    for (double p : pValues) {
        if (!std::isnan(p)) sorted.push_back(p);
    }
    std::sort(sorted.begin(), sorted.end());
    const double m = static_cast<double>(sorted.size());
    // The scan goes down from the largest k and stops at the first pass. Example: m = 4, q = 0.05
    // and p = 0.001, 0.02, 0.03, 0.5. k = 4 fails because 0.5 > 0.05, and k = 3 passes because
    // 0.03 ≤ 0.0375, so three tests are significant. With no p-values the loop never runs.
    for (std::size_t k = sorted.size(); k > 0; --k) {
        if (sorted[k - 1] <= static_cast<double>(k) * q / m) {
            const double threshold = sorted[k - 1];
            // Ties with the threshold further up pass with it.
            const auto last = std::upper_bound(sorted.begin(), sorted.end(), threshold);
            return FdrThreshold{threshold, static_cast<std::size_t>(last - sorted.begin())};
        }
    }
    return std::nullopt;
}

}  // namespace host::stats
