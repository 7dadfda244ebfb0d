/*
 * Estimates one AR(1) coefficient per run. sampleVoxels picks a reproducible subset of analysed
 * voxels. estimateAr1 removes the full model from each sampled time course and pools the lag-0 and
 * lag-1 residual sums. solveAr1 then inverts expectedLagCorrelation by bisection, which undoes the
 * bias that fitting the design puts into the pooled correlation.
 */
#include "host/stats/ar1_estimate.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "host/stats/ar1_correlation.h"

namespace host::stats {

std::vector<std::size_t> sampleVoxels(std::span<const std::uint8_t> analysed, std::size_t count,
                                      std::uint64_t seed) {
    std::vector<std::size_t> candidates;
    for (std::size_t i = 0; i < analysed.size(); ++i) {
        if (analysed[i]) candidates.push_back(i);
    }
    // When count is at least the number of candidates, every candidate is returned, already in
    // increasing order from the scan.
    if (candidates.size() > count) {
        // A partial Fisher–Yates shuffle; the engine's output is fixed by the standard, and the
        // index is drawn by remainder, whose bias is negligible against 64 bits.
        std::mt19937_64 engine(seed);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t pick =
                k + static_cast<std::size_t>(engine() % (candidates.size() - k));
            std::swap(candidates[k], candidates[pick]);
        }
        candidates.resize(count);
        std::sort(candidates.begin(), candidates.end());
    }
    return candidates;
}

double expectedLagCorrelation(const ColumnSpace& space, double rho) {
    const ResidualTraces traces = residualTraces(space, rho);
    // This is a ratio of two expectations, not the expectation of a ratio, which matches the
    // pooled ratio that estimateAr1 forms.
    return traces.rlrv / traces.rv;
}

double solveAr1(const ColumnSpace& space, double observed) {
    double low = -kLargestRho;
    double high = kLargestRho;
    if (observed <= expectedLagCorrelation(space, low)) return low;
    if (observed >= expectedLagCorrelation(space, high)) return high;
    // Bisection relies on the expectation rising with ρ. Sixty halvings of a width of 1.98 leave
    // about 1.7e-18, below the spacing of doubles near any ρ in range.
    for (int step = 0; step < 60; ++step) {
        const double middle = 0.5 * (low + high);
        (expectedLagCorrelation(space, middle) < observed ? low : high) = middle;
    }
    return 0.5 * (low + high);
}

Ar1Estimate estimateAr1(const ColumnSpace& full, const RunView& run,
                        std::span<const std::size_t> voxels) {
    const std::size_t n = run.volumes.size();
    std::vector<double> y(n);
    double lag0 = 0.0;
    double lag1 = 0.0;
    Ar1Estimate estimate;
    for (const std::size_t voxel : voxels) {
        bool finite = true;
        for (std::size_t t = 0; t < n; ++t) {
            y[t] = run.volumes[t][voxel];
            finite = finite && std::isfinite(y[t]);
        }
        if (!finite) continue;
        full.removeFrom(y);
        for (std::size_t t = 0; t < n; ++t) {
            lag0 += y[t] * y[t];
            if (t + 1 < n) lag1 += y[t] * y[t + 1];
        }
        ++estimate.voxels;
    }
    // The sums pool across voxels, so voxels with larger residuals weigh more. !(lag0 > 0) also
    // catches a NaN sum. With no usable voxel or an all-zero residual, the estimate keeps ρ = 0
    // and observed = 0.
    if (estimate.voxels == 0 || !(lag0 > 0.0)) return estimate;
    estimate.observed = lag1 / lag0;
    estimate.rho = solveAr1(full, estimate.observed);
    return estimate;
}

}  // namespace host::stats
