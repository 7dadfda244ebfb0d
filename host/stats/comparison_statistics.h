#pragma once
// How sure a comparison of two designs is, and whether its F test is valid at all: the library
// behind `quorvis compare --stats`, usable in process by any front end.
//
// It runs in two steps around the plug-in's fit. setUpComparison, before the fit, needs only the
// designs and the run: it checks that the designs are nested, estimates one AR(1) coefficient for
// the run from the larger model's residuals and derives the F test's effective degrees of freedom.
// computeStatistics, after the fit, takes the two adjusted-R² maps the plug-in computed (nothing
// is fitted twice): it turns them into the effective F, p, z and the Benjamini–Hochberg threshold
// when the test is valid, and into ΔAIC and ΔBIC in every case.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/stats/ar1_estimate.h"
#include "host/stats/design_space.h"
#include "host/stats/effective_df.h"
#include "host/stats/nested_check.h"

namespace host::stats {

inline constexpr double kDefaultFdrQ = 0.05;

struct StatsOptions {
    double fdrQ = kDefaultFdrQ;  // Benjamini–Hochberg level, 0 < q < 1
    std::size_t sampleVoxels = kSampleVoxels;
    std::uint64_t seed = kSampleSeed;
};

struct ModelShape {
    std::string path;
    std::int32_t columns = 0;  // the constant included
    std::int32_t rank = 0;
};

// Everything the designs and the run decide before the fit.
struct ComparisonSetup {
    std::int32_t volumes = 0;
    ModelShape model1;
    ModelShape model2;
    int fullModel = 2;  // the model with more columns (2 when both have as many)
    NestedCheck nesting;
    Ar1Estimate ar1;                    // from the full model's residuals
    std::optional<FTestScaling> fTest;  // none when the F test is not valid
    std::string noFTest;                // why there is none
    std::vector<std::string> warnings;
};

// Reads nothing from disk. `analysed` marks the voxels the plug-in fits (one byte per voxel of
// `run`). Throws std::invalid_argument when the designs do not have one row per volume of the
// run, std::runtime_error when a design cannot be decomposed.
ComparisonSetup setUpComparison(const DesignColumns& model1, const DesignColumns& model2,
                                const RunView& run, std::span<const std::uint8_t> analysed,
                                const StatsOptions& options);

// One value per voxel; voxels that were not analysed hold 0, voxels whose adjusted R² is not
// finite hold NaN. The F-test maps are empty when there is no valid test.
struct ComparisonMaps {
    std::vector<float> z;            // z of the effective F test's upper tail
    std::vector<float> minusLog10P;  // −log10 p
    std::vector<float> fdrF;         // effective F where significant at the FDR level, else 0
    std::vector<float> deltaAic;     // model 2 minus model 1: negative favours model 2
    std::vector<float> deltaBic;
};

struct FdrCut {
    double f = 0.0;  // the smallest effective F declared significant
    double p = 0.0;  // its p-value, the largest declared significant
    double z = 0.0;
};

struct ComparisonStatistics {
    ComparisonSetup setup;
    double fdrQ = kDefaultFdrQ;
    std::size_t analysed = 0;
    std::size_t tested = 0;       // analysed voxels with a finite p-value
    std::size_t significant = 0;  // of those, significant at the FDR level
    std::size_t clamped = 0;  // of those, with p below 10⁻³⁰⁰: z and −log10 p at their bounds
    std::optional<FdrCut> fdrCut;        // none when no voxel is significant or there is no test
    std::size_t aicFavours[2] = {0, 0};  // analysed voxels whose ΔAIC favours model 1, model 2
    std::size_t bicFavours[2] = {0, 0};
    ComparisonMaps maps;
};

// `r2adj1` and `r2adj2` hold the adjusted R² of each model, one value per voxel. Throws
// std::invalid_argument when a map's size differs from `analysed`.
ComparisonStatistics computeStatistics(ComparisonSetup setup, std::span<const float> r2adj1,
                                       std::span<const float> r2adj2,
                                       std::span<const std::uint8_t> analysed,
                                       const StatsOptions& options);

}  // namespace host::stats
