/*
 * Tests makeDemoRun, the in-process generator of the demo's synthetic run. The checks cover
 * repeatability per seed against a pinned hash, how the tissue, background, edge and activated
 * masks relate to the intensity threshold of 100, the two design matrices it builds, the raw-drift
 * option, and the range checks on its options. Each test builds its own run from smallRun, a
 * 24×24×12 grid of 40 volumes, so counts such as the 40 data points per predictor follow from it.
 */
#include "demo/demo_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace demo {
namespace {

// The seed defaults to 1, the seed the pinned hash in SeedOneGivesThePinnedRun was taken with.
DemoOptions smallRun(std::uint64_t seed = 1) {
    DemoOptions options;
    options.dimX = 24;
    options.dimY = 24;
    options.dimZ = 12;
    options.volumes = 40;
    options.seed = seed;
    return options;
}

// Time courses are stored volume after volume, so voxel v at volume t sits at v + voxels * t; the
// loop starts at t = 1 because volume 0 seeds the minimum.
float timeCourseMinimum(const DemoRun& run, std::size_t voxel) {
    const std::size_t voxels = run.geometry.voxelCount();
    float lowest = run.timeCourses[voxel];
    for (int t = 1; t < run.geometry.volumes; ++t) {
        lowest = std::min(lowest, run.timeCourses[voxel + voxels * t]);
    }
    return lowest;
}

// XORs in each byte of the floats' raw storage and then multiplies, so a change in any bit of any
// value changes the hash in all but rare collisions.
std::uint64_t fnv1a(const std::vector<float>& values) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(values.data());
    for (std::size_t i = 0; i < values.size() * sizeof(float); ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

// The data must not depend on the C library or compiler: this pins them for seed 1.
TEST(DemoRun, SeedOneGivesThePinnedRun) {
    EXPECT_EQ(fnv1a(makeDemoRun(smallRun()).timeCourses), 0xe59a8b1f73d488b1ull);
}

TEST(DemoRun, SameSeedSameRunOtherSeedOtherRun) {
    const DemoRun a = makeDemoRun(smallRun(7));
    const DemoRun b = makeDemoRun(smallRun(7));
    const DemoRun c = makeDemoRun(smallRun(8));
    EXPECT_EQ(a.timeCourses, b.timeCourses);
    EXPECT_NE(a.timeCourses, c.timeCourses);
    // The seed also changes predictor 1, the first motion column of the full model, so the motion
    // itself is random and not only the noise.
    EXPECT_NE(a.fullModel.predictors[1].values, c.fullModel.predictors[1].values);
}

// Background voxels must fail the comparison's intensity test (minimum above 100) and tissue
// voxels pass it; the edge is the tenth of the tissue that motion moves most.
TEST(DemoRun, TissueAndBackgroundStraddleTheIntensityThreshold) {
    const DemoRun run = makeDemoRun(smallRun());
    const std::size_t voxels = run.geometry.voxelCount();
    // One value per voxel per volume, 40 volumes.
    ASSERT_EQ(run.timeCourses.size(), voxels * 40);
    std::size_t tissue = 0;
    std::size_t background = 0;
    std::size_t edge = 0;
    std::size_t activated = 0;
    for (std::size_t v = 0; v < voxels; ++v) {
        SCOPED_TRACE(v);
        if (run.tissue[v]) {
            ++tissue;
            ASSERT_GT(timeCourseMinimum(run, v), 100.0f);
        }
        if (run.background[v]) {
            ++background;
            ASSERT_LE(timeCourseMinimum(run, v), 100.0f);
        }
        // Tissue and background never overlap, and the edge and activated voxels lie only inside
        // the tissue.
        ASSERT_FALSE(run.tissue[v] && run.background[v]);
        ASSERT_TRUE(!run.edge[v] || run.tissue[v]);
        ASSERT_TRUE(!run.activated[v] || run.tissue[v]);
        edge += run.edge[v];
        activated += run.activated[v];
    }
    EXPECT_GT(tissue, voxels / 4);
    EXPECT_GT(background, voxels / 4);
    // The edge must be 9–11 % of the tissue; with 2000 tissue voxels, for example, that is 180 to
    // 220 edge voxels.
    EXPECT_NEAR(static_cast<double>(edge) / tissue, 0.1, 0.01);
    EXPECT_GT(activated, 10u);
}

TEST(DemoRun, DesignsHoldTheTwoModels) {
    const DemoRun run = makeDemoRun(smallRun());
    const Design& task = run.taskModel;
    const Design& full = run.fullModel;
    ASSERT_EQ(task.nrOfPredictors(), 2);
    ASSERT_EQ(full.nrOfPredictors(), 9);
    EXPECT_EQ(task.nrOfDataPoints(), 40);
    EXPECT_EQ(full.nrOfDataPoints(), 40);
    EXPECT_EQ(task.firstConfoundPredictor, 2);
    EXPECT_EQ(full.firstConfoundPredictor, 2);
    EXPECT_EQ(task.predictors[0].values, full.predictors[0].values);
    // Predictor 8, the last column, is the constant, one per volume.
    EXPECT_EQ(full.predictors[8].values, std::vector<double>(40, 1.0));
    // The task rests for the first block, then rises towards 1.
    const auto& taskValues = task.predictors[0].values;
    EXPECT_EQ(taskValues[0], 0.0);
    EXPECT_GT(*std::max_element(taskValues.begin(), taskValues.end()), 0.9);
    // Motion starts at the reference volume.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(full.predictors[k].values[0], 0.0) << k;
    // Scaled, the drift column runs from -1 at the first volume to 1 at the last.
    EXPECT_EQ(full.predictors[7].values.front(), -1.0);
    EXPECT_EQ(full.predictors[7].values.back(), 1.0);
}

TEST(DemoRun, RawDriftChangesOnlyTheDriftColumn) {
    DemoOptions raw = smallRun();
    raw.rawDrift = true;
    const DemoRun scaled = makeDemoRun(smallRun());
    const DemoRun unscaled = makeDemoRun(raw);
    EXPECT_EQ(unscaled.timeCourses, scaled.timeCourses);
    const auto& drift = unscaled.fullModel.predictors[7].values;
    // With rawDrift the voxels stay identical and only the drift column changes, to the volume
    // index 0, 1, …, 39.
    for (int t = 0; t < 40; ++t) EXPECT_EQ(drift[t], t);
}

TEST(DemoRun, RejectsSizesOutOfRange) {
    // Each case spoils one option of an otherwise valid run and expects this exact message; the
    // last one has 1024³ × 40 = 42949672960 values, above the limit of 2147483648.
    const struct {
        void (*spoil)(DemoOptions&);
        const char* message;
    } cases[] = {
        {[](DemoOptions& o) { o.dimX = 3; }, "dimension X must be between 4 and 1024, found 3"},
        {[](DemoOptions& o) { o.dimZ = 2000; },
         "dimension Z must be between 4 and 1024, found 2000"},
        {[](DemoOptions& o) { o.volumes = 9; }, "volumes must be between 10 and 100000, found 9"},
        {[](DemoOptions& o) { o.dimX = o.dimY = o.dimZ = 1024; },
         "number of values in the run (X * Y * Z * volumes) must be between 1 and 2147483648, "
         "found 42949672960"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        DemoOptions options = smallRun();
        c.spoil(options);
        try {
            makeDemoRun(options);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

}  // namespace
}  // namespace demo
