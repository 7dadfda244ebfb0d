#include "host/stats/comparison_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tests/host/stats/null_designs.h"

namespace host::stats {
namespace {

constexpr std::int32_t kVolumes = 200;

// A run of `voxels` time courses, volume-major as the host keeps it, with the adjusted R² of both
// models fitted in double precision as the plug-in would report them.
struct SimulatedRun {
    std::vector<std::vector<float>> volumes;
    std::vector<const float*> pointers;
    std::vector<std::uint8_t> analysed;
    std::vector<float> r2adj1;
    std::vector<float> r2adj2;

    RunView view() const { return RunView{pointers, analysed.size()}; }
};

float adjustedR2(double sse, double sst, std::int32_t columns) {
    const double n = kVolumes;
    return static_cast<float>(1.0 - sse / sst * (n - 1.0) / (n - columns - 1.0));
}

double residualSum(const ColumnSpace& space, std::vector<double> y) {
    space.removeFrom(y);
    double sum = 0.0;
    for (double value : y) sum += value * value;
    return sum;
}

// Null voxels: a mean, the task's effect and AR(1) noise of coefficient ρ; the confounds of
// model 2 have no effect, so its F test against model 1 is under its null hypothesis.
SimulatedRun simulateNullRun(const host_test::NullDesigns& designs, double rho, std::size_t voxels,
                             std::uint64_t seed) {
    const auto n = static_cast<std::size_t>(kVolumes);
    SimulatedRun run;
    run.volumes.assign(n, std::vector<float>(voxels));
    run.analysed.assign(voxels, 1);
    run.r2adj1.resize(voxels);
    run.r2adj2.resize(voxels);
    const ColumnSpace space1(designs.model1.values);
    const ColumnSpace space2(designs.model2.values);
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal(0.0, 1.0);
    const double innovation = std::sqrt(1.0 - rho * rho);
    std::vector<double> y(n);
    for (std::size_t v = 0; v < voxels; ++v) {
        double noise = normal(engine);
        double mean = 0.0;
        for (std::size_t t = 0; t < n; ++t) {
            if (t > 0) noise = rho * noise + innovation * normal(engine);
            const float value = static_cast<float>(1000.0 + 5.0 * designs.task[t] + 10.0 * noise);
            run.volumes[t][v] = value;
            y[t] = value;
            mean += value;
        }
        mean /= static_cast<double>(n);
        double sst = 0.0;
        for (double value : y) sst += (value - mean) * (value - mean);
        run.r2adj1[v] = adjustedR2(residualSum(space1, y), sst, designs.model1.columns());
        run.r2adj2[v] = adjustedR2(residualSum(space2, y), sst, designs.model2.columns());
    }
    for (const std::vector<float>& volume : run.volumes) run.pointers.push_back(volume.data());
    return run;
}

std::size_t countBelow(const std::vector<float>& minusLog10P, double p) {
    std::size_t count = 0;
    for (float value : minusLog10P) count += value > -std::log10(p);
    return count;
}

// Under AR(1) noise the white-noise degrees of freedom make the confounds' F test far too
// optimistic; with the estimated ρ and the effective degrees of freedom the false-positive rate at
// p < 0.001 stays near its nominal value.
TEST(ComparisonStatistics, NullFalsePositiveRateStaysNominalUnderAutocorrelatedNoise) {
    const host_test::NullDesigns designs = host_test::nullDesigns(kVolumes, 0.05, 7);
    constexpr std::size_t kVoxels = 30000;
    for (const double rho : {0.0, 0.2, 0.4, 0.6}) {
        const SimulatedRun run = simulateNullRun(designs, rho, kVoxels, 1000 + rho * 10);
        const StatsOptions options;
        ComparisonSetup setup =
            setUpComparison(designs.model1, designs.model2, run.view(), run.analysed, options);
        ASSERT_TRUE(setup.fTest) << setup.noFTest;
        EXPECT_NEAR(setup.ar1.rho, rho, 0.03) << "observed lag-1 " << setup.ar1.observed;
        const FTestScaling test = *setup.fTest;
        const ComparisonStatistics statistics =
            computeStatistics(std::move(setup), run.r2adj1, run.r2adj2, run.analysed, options);
        ASSERT_EQ(statistics.tested, kVoxels);
        const double rate =
            static_cast<double>(countBelow(statistics.maps.minusLog10P, 0.001)) / kVoxels;
        EXPECT_GE(rate, 0.0005) << "rho " << rho;
        EXPECT_LE(rate, 0.002) << "rho " << rho << ", effective df " << test.effective.numerator
                               << " and " << test.effective.denominator;
    }
}

// Which model is the full one does not matter: swapping the models gives the same test and
// negates the information criteria.
TEST(ComparisonStatistics, SwappingTheModelsGivesTheSameTestAndNegatedCriteria) {
    const host_test::NullDesigns designs = host_test::nullDesigns(kVolumes, 0.05, 9);
    const SimulatedRun run = simulateNullRun(designs, 0.3, 2000, 4);
    const StatsOptions options;
    const ComparisonStatistics forward = computeStatistics(
        setUpComparison(designs.model1, designs.model2, run.view(), run.analysed, options),
        run.r2adj1, run.r2adj2, run.analysed, options);
    const ComparisonStatistics swapped = computeStatistics(
        setUpComparison(designs.model2, designs.model1, run.view(), run.analysed, options),
        run.r2adj2, run.r2adj1, run.analysed, options);
    EXPECT_EQ(swapped.setup.fullModel, 1);
    EXPECT_EQ(forward.setup.ar1.rho, swapped.setup.ar1.rho);
    ASSERT_EQ(forward.maps.z.size(), swapped.maps.z.size());
    for (std::size_t i = 0; i < forward.maps.z.size(); ++i) {
        EXPECT_NEAR(forward.maps.z[i], swapped.maps.z[i], 1e-4) << i;
        EXPECT_NEAR(forward.maps.deltaBic[i], -swapped.maps.deltaBic[i], 1e-3) << i;
    }
    EXPECT_EQ(forward.bicFavours[0], swapped.bicFavours[1]);
}

TEST(ComparisonStatistics, DesignsOfEqualSizeGetTheInformationCriteriaAlone) {
    const host_test::NullDesigns designs = host_test::nullDesigns(kVolumes, 0.05, 9);
    const DesignColumns other =
        host_test::designOf("drift.sdm", {designs.task, designs.drift, designs.constant},
                            {"Task", "Drift", "Constant"});
    const DesignColumns motion =
        host_test::designOf("motion.sdm", {designs.task, designs.motion[0], designs.constant},
                            {"Task", "Motion", "Constant"});
    const SimulatedRun run = simulateNullRun(designs, 0.0, 500, 4);
    const StatsOptions options;
    ComparisonSetup setup = setUpComparison(other, motion, run.view(), run.analysed, options);
    EXPECT_FALSE(setup.fTest);
    EXPECT_EQ(setup.noFTest, "both designs have 3 columns, so there is no F test between them");
    EXPECT_EQ(setup.nesting.verdict, Nesting::notNested);
    const ComparisonStatistics statistics =
        computeStatistics(std::move(setup), run.r2adj1, run.r2adj1, run.analysed, options);
    EXPECT_TRUE(statistics.maps.z.empty() && statistics.maps.fdrF.empty());
    EXPECT_EQ(statistics.maps.deltaBic.size(), 500u);
    // The same fit for both: no evidence either way.
    EXPECT_EQ(statistics.bicFavours[0] + statistics.bicFavours[1], 0u);
}

// A constant time course has no adjusted R²: it is no test and gets no criterion, and the FDR
// procedure counts only the voxels that are tests.
TEST(ComparisonStatistics, VoxelsWithoutAdjustedR2AreNoTests) {
    const host_test::NullDesigns designs = host_test::nullDesigns(kVolumes, 0.05, 9);
    SimulatedRun run = simulateNullRun(designs, 0.0, 300, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    run.r2adj1[7] = nan;
    run.r2adj2[7] = nan;
    run.analysed[8] = 0;
    const StatsOptions options;
    const ComparisonStatistics statistics = computeStatistics(
        setUpComparison(designs.model1, designs.model2, run.view(), run.analysed, options),
        run.r2adj1, run.r2adj2, run.analysed, options);
    EXPECT_EQ(statistics.analysed, 299u);
    EXPECT_EQ(statistics.tested, 298u);
    EXPECT_TRUE(std::isnan(statistics.maps.z[7]) && std::isnan(statistics.maps.deltaBic[7]));
    EXPECT_EQ(statistics.maps.fdrF[7], 0.0f);
    EXPECT_EQ(statistics.maps.z[8], 0.0f);
    EXPECT_EQ(statistics.maps.deltaBic[8], 0.0f);
    EXPECT_EQ(statistics.bicFavours[0] + statistics.bicFavours[1], 298u);
}

TEST(ComparisonStatistics, RefusesADesignWhoseRowsAreNotTheRunsVolumes) {
    const host_test::NullDesigns designs = host_test::nullDesigns(kVolumes, 0.05, 9);
    const host_test::NullDesigns shorter = host_test::nullDesigns(kVolumes - 1, 0.05, 9);
    const SimulatedRun run = simulateNullRun(designs, 0.0, 10, 4);
    try {
        setUpComparison(designs.model1, shorter.model2, run.view(), run.analysed, StatsOptions{});
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "full.sdm: 199 rows for a run of 200 volumes");
    }
}

}  // namespace
}  // namespace host::stats
