#pragma once
// One AR(1) coefficient for a run, from the full model's residuals. The lag-1 correlation of
// residuals is biased: fitting a design removes part of the noise's own correlation (a drift
// column takes out its slow part), so the naive estimate falls short of ρ. The observed pooled
// correlation Σ r_t·r_{t+1} / Σ r_t² is therefore matched to its expectation under the design,
// tr(RLRV(ρ)) / tr(RV(ρ)), which rises with ρ; the ρ that matches is the estimate.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/stats/design_space.h"

namespace host::stats {

// Voxels are sampled with this seed unless the caller gives another, so a run gives the same ρ
// every time.
inline constexpr std::uint64_t kSampleSeed = 20240917;
// At most this many analysed voxels enter the estimate: enough for a standard error near 0.001
// at 200 volumes, cheap next to the fit itself.
inline constexpr std::size_t kSampleVoxels = 10000;
// The estimate is kept inside this bound.
inline constexpr double kLargestRho = 0.99;

// A run in memory: `volumes` pointers, each to one volume of `voxels` floats.
struct RunView {
    std::span<const float* const> volumes;
    std::size_t voxels = 0;
};

struct Ar1Estimate {
    double rho = 0.0;        // bias-corrected
    double observed = 0.0;   // pooled lag-1 residual correlation, before the correction
    std::size_t voxels = 0;  // voxels whose residuals entered
};

// Up to `count` indices of voxels marked in `analysed`, chosen at random with `seed` (the same
// for the same inputs on every machine), in increasing order.
std::vector<std::size_t> sampleVoxels(std::span<const std::uint8_t> analysed, std::size_t count,
                                      std::uint64_t seed);

// E[Σ r_t·r_{t+1}] / E[Σ r_t²] for residuals of the space under AR(1) noise with coefficient ρ.
double expectedLagCorrelation(const ColumnSpace& space, double rho);

// The ρ in [−kLargestRho, kLargestRho] whose expected lag-1 correlation equals `observed`; the
// nearer bound when none does.
double solveAr1(const ColumnSpace& space, double observed);

// Fits `full` to the time courses of `voxels` in double precision and estimates ρ from the pooled
// residuals. A voxel whose time course is not finite is passed over. With no usable voxel, ρ is 0.
Ar1Estimate estimateAr1(const ColumnSpace& full, const RunView& run,
                        std::span<const std::size_t> voxels);

}  // namespace host::stats
