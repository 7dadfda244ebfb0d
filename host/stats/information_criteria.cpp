/*
 * Computes ΔAIC and ΔBIC from adjusted R² values through the SSE ratio.
 */
#include "host/stats/information_criteria.h"

#include <cmath>

namespace host::stats {

double sseRatio(double r2adj1, double r2adj2, std::int32_t volumes, std::int32_t columns1,
                std::int32_t columns2) {
    const double n = static_cast<double>(volumes);
    return (1.0 - r2adj2) / (1.0 - r2adj1) * (n - static_cast<double>(columns2) - 1.0) /
           (n - static_cast<double>(columns1) - 1.0);
}

double deltaAic(double sseRatio, std::int32_t volumes, std::int32_t columns1,
                std::int32_t columns2) {
    // Example: N = 200, a ratio of 0.9 and p₂ − p₁ = 2 give 200·ln 0.9 ≈ −21.07 plus 4, about
    // −17.07. ΔBIC adds 2·ln 200 ≈ 10.60 instead of 4, about −10.47. Both favour model 2.
    return static_cast<double>(volumes) * std::log(sseRatio) +
           2.0 * static_cast<double>(columns2 - columns1);
}

double deltaBic(double sseRatio, std::int32_t volumes, std::int32_t columns1,
                std::int32_t columns2) {
    const double n = static_cast<double>(volumes);
    return n * std::log(sseRatio) + static_cast<double>(columns2 - columns1) * std::log(n);
}

}  // namespace host::stats
