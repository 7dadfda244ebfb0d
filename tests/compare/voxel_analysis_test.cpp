// The voxel loop: which voxels are fitted, the statistics of small designs whose values follow by
// hand, and a cross-check of all five volumes against a long-double least-squares fit.

#include "compare/voxel_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "compare/model_setup.h"
#include "compare/voxel_fit.h"
#include "contract/intensity_floor.h"
#include "tests/compare/reference_fit.h"
#include "tests/compare/test_data.h"
#include "tests/sdm/sdm_files.h"

namespace compare {
namespace {

using test::Columns;

// Both designs, read from SDM files and completed with their constant as the run does.
class VoxelAnalysisTest : public ::testing::Test {
  protected:
    ModelSetup model(const Columns& columns, std::int32_t firstConfound) {
        const std::string path = files.write("model" + std::to_string(++designCount) + ".sdm",
                                             test::exactSdmText(columns, firstConfound));
        sdm::DesignMatrix design(path);
        design.addConstantIfMissing();
        return setupModel(std::move(design));
    }

    // The run of `volumes` laid out as the host holds it, analysed as voxels × 1 × 1.
    static ComparisonResult analyse(const ModelSetup& model1, const ModelSetup& model2,
                                    const std::vector<std::vector<float>>& volumes,
                                    bool keep1 = false, bool keep2 = false) {
        std::vector<const float*> pointers;
        for (const std::vector<float>& volume : volumes) pointers.push_back(volume.data());
        const auto voxels = static_cast<std::int32_t>(volumes.at(0).size());
        return analyseVoxels(model1, model2, voxels, 1, 1,
                             static_cast<std::int32_t>(volumes.size()), pointers.data(),
                             contract::kIntensityFloor, keep1, keep2);
    }

    sdm::test::TempDir files;
    int designCount = 0;
};

// Time courses given voxel by voxel, turned into the host's volume-major layout.
std::vector<std::vector<float>> volumesOf(const std::vector<std::vector<float>>& timeCourses) {
    std::vector<std::vector<float>> volumes(timeCourses.at(0).size());
    for (const std::vector<float>& course : timeCourses) {
        for (std::size_t t = 0; t < course.size(); ++t) volumes[t].push_back(course[t]);
    }
    return volumes;
}

// Four volumes: a ±1 task orthogonal to the constant, and y = 108 + 2·task + (1, −1, 1, −1).
// Mean 108, SST 20; the constant alone leaves SSE 20, task + constant leaves SSE 4.
const std::vector<float> kTask{1, 1, -1, -1};
const std::vector<float> kY{111, 109, 107, 105};

TEST_F(VoxelAnalysisTest, SmallOrthogonalDesignGivesTheStatisticsWorkedOutByHand) {
    const ModelSetup constantOnly = model({test::constant(4, 1.0f)}, 1);
    const ModelSetup taskAsConfound = model({kTask, test::constant(4, 1.0f)}, 1);
    const ComparisonResult result =
        analyse(constantOnly, taskAsConfound, volumesOf({kY}), true, true);

    ASSERT_EQ(result.analysedVoxels, std::vector<std::int32_t>{0});
    // Model 1 removes nothing: tSNR = 108 / √(20/3); R² = 0 and (N−1)/(N−p−1) = 3/2.
    EXPECT_EQ(result.tSNR1.data[0], 108.0f / std::sqrt(20.0f / 3.0f));
    EXPECT_EQ(result.R2adj1.data[0], -0.5f);
    // Model 2 removes the task (a confound): cleaned = (109, 107, 109, 107), tSNR = 108 / √(4/3);
    // R² = 0.8 and the factor is 3 / (4 − 2 − 1) = 3.
    EXPECT_EQ(result.tSNR2.data[0], 108.0f / std::sqrt(4.0f / 3.0f));
    EXPECT_FLOAT_EQ(result.R2adj2.data[0], 0.4f);
    // F = ((20 − 4) / (2 − 1)) / (4 / (4 − 2)).
    EXPECT_EQ(result.F.data[0], 8.0f);
    EXPECT_EQ(test::keptValue(result.keptResiduals1, 0, 3), 105.0f);
    EXPECT_EQ(test::keptValue(result.keptResiduals2, 0, 0), 109.0f);
    EXPECT_EQ(test::keptValue(result.keptResiduals2, 0, 1), 107.0f);
}

TEST_F(VoxelAnalysisTest, FTakesTheLargerModelAsFullWhicheverSideItIsOn) {
    const ModelSetup small = model({test::constant(4, 1.0f)}, 1);
    const ModelSetup large = model({kTask, test::constant(4, 1.0f)}, 2);
    EXPECT_EQ(analyse(small, large, volumesOf({kY})).F.data[0], 8.0f);
    EXPECT_EQ(analyse(large, small, volumesOf({kY})).F.data[0], 8.0f);
}

TEST_F(VoxelAnalysisTest, PerfectFitGivesInfiniteFAndConstantCleanedCourseInfiniteTSNR) {
    const ModelSetup small = model({test::constant(4, 1.0f)}, 1);
    const ModelSetup large = model({kTask, test::constant(4, 1.0f)}, 1);
    const ComparisonResult result = analyse(small, large, volumesOf({{110, 110, 106, 106}}));
    EXPECT_EQ(result.F.data[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(result.tSNR2.data[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(result.R2adj2.data[0], 1.0f);
}

TEST_F(VoxelAnalysisTest, OnlyVoxelsWhoseEverySampleExceedsTheFloorAreAnalysed) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ModelSetup small = model({test::constant(4, 1.0f)}, 1);
    const ModelSetup large = model({kTask, test::constant(4, 1.0f)}, 1);
    const ComparisonResult result = analyse(small, large,
                                            volumesOf({{200, 100.0f, 300, 300},
                                                       {200, 100.5f, 300, 300},
                                                       {nan, 200, 300, 300},
                                                       {200, nan, 300, 300},
                                                       {50, 50, 50, 50},
                                                       {111, 109, 107, 105}}),
                                            true, false);
    EXPECT_EQ(result.analysedVoxels, (std::vector<std::int32_t>{1, 3, 5}));
    EXPECT_EQ(result.keptResiduals1.size(), 3u);
    EXPECT_EQ(result.keptResiduals2.size(), 0u);
    for (std::int32_t i : {0, 2, 4}) {
        SCOPED_TRACE("voxel " + std::to_string(i));
        for (const numerics::Volume* volume :
             {&result.tSNR1, &result.tSNR2, &result.R2adj1, &result.R2adj2, &result.F}) {
            EXPECT_EQ(volume->data[i], 0.0f);
        }
    }
    // A NaN after the first sample never becomes the minimum, so that voxel is fitted (and its
    // statistics are NaN): the floor is a test of brightness, not of validity.
    EXPECT_TRUE(std::isnan(result.tSNR1.data[3]));
    EXPECT_EQ(result.F.data[5], 8.0f);
}

TEST_F(VoxelAnalysisTest, EqualPredictorCountsLeaveTheFVolumeZero) {
    const ModelSetup first = model({kTask, test::constant(4, 1.0f)}, 1);
    const ModelSetup second = model({{1, -1, 1, -1}, test::constant(4, 1.0f)}, 1);
    const ComparisonResult result = analyse(first, second, volumesOf({kY}));
    EXPECT_EQ(result.F.data[0], 0.0f);
    EXPECT_NE(result.tSNR2.data[0], 0.0f);
}

TEST_F(VoxelAnalysisTest, DesignWithoutConfoundsKeepsTheDataAsItsResiduals) {
    const Columns columns{test::blockTask(40, 5)};
    const ModelSetup noConfounds = model(columns, 2);
    const std::vector<std::vector<float>> volumes = test::syntheticRun(8, columns, 5.0f, 7);
    const ComparisonResult result = analyse(noConfounds, noConfounds, volumes, true, false);
    ASSERT_EQ(result.keptResiduals1.size(), result.analysedVoxels.size());
    for (std::size_t v = 0; v < result.analysedVoxels.size(); ++v) {
        for (std::size_t t = 0; t < volumes.size(); ++t) {
            ASSERT_EQ(test::keptValue(result.keptResiduals1, v, static_cast<std::int32_t>(t)),
                      volumes[t][result.analysedVoxels[v]]);
        }
    }
}

// Confounds with large means (the global signal near 27,000, a raw 0 … N−1 drift): removing
// them still leaves each cleaned course with the data's mean, since they are centred first.
TEST_F(VoxelAnalysisTest, CleanedCoursesKeepTheDataMeanWhateverTheConfoundsMean) {
    const std::int32_t n = 156;
    const Columns columns{test::blockTask(n, 8), test::globalSignal(n, 2), test::linearDrift(n),
                          test::motionSeries(n, 1, 6).at(0)};
    const ModelSetup confounds = model(columns, 2);
    const ModelSetup taskOnly = model({columns[0]}, 2);
    const std::vector<std::vector<float>> volumes = test::syntheticRun(16, columns, 8.0f, 9);
    const ComparisonResult result = analyse(confounds, taskOnly, volumes, true, false);
    ASSERT_EQ(result.keptResiduals1.size(), 12u);
    double worst = 0;
    for (std::size_t v = 0; v < result.analysedVoxels.size(); ++v) {
        double dataMean = 0, cleanedMean = 0;
        for (std::int32_t t = 0; t < n; ++t) {
            dataMean += volumes[t][result.analysedVoxels[v]];
            cleanedMean += test::keptValue(result.keptResiduals1, v, t);
        }
        worst = std::max(worst, std::fabs(cleanedMean / dataMean - 1));
    }
    // Each cleaned value is y minus the fitted confound signal, rounded to single precision
    // (relative error at most ε/2 = 6·10⁻⁸, and the roundings largely cancel in the mean); the
    // centred columns' own rounding leaves them a mean far below that. Measured: 5.0·10⁻⁹.
    EXPECT_LE(worst, double(std::numeric_limits<float>::epsilon()));
}

// A course that holds one value throughout has nothing to explain: SST, which the rounding of
// its single-precision mean makes slightly positive, is no test, so such voxels get NaN adjusted
// R² and F and keep their tSNR. A course that differs in one sample by one step of the float
// grid is an ordinary voxel, however small its SST.
TEST_F(VoxelAnalysisTest, ConstantCoursesGetNoAdjustedR2AndNoF) {
    const std::int32_t n = 156;
    const Columns columns{test::blockTask(n, 8), test::linearDrift(n)};
    const ModelSetup small = model({columns[0]}, 2);
    const ModelSetup large = model(columns, 2);
    const std::vector<float> values{151.08f, 640.0f, 27000.7f};
    std::vector<std::vector<float>> courses;
    for (float value : values) courses.push_back(test::constant(n, value));
    for (float value : values) {
        courses.push_back(test::constant(n, value));
        courses.back()[77] = std::nextafter(value, 1e9f);
    }
    const ComparisonResult result = analyse(small, large, volumesOf(courses));
    ASSERT_EQ(result.analysedVoxels.size(), 6u);
    EXPECT_GT(totalSumOfSquares(numerics::Vector(n, 151.08f)), 0.0f);
    for (std::size_t v = 0; v < values.size(); ++v) {
        SCOPED_TRACE(values[v]);
        for (const numerics::Volume* volume : {&result.R2adj1, &result.R2adj2, &result.F}) {
            EXPECT_TRUE(std::isnan(volume->data[v]));
        }
        EXPECT_FALSE(std::isnan(result.tSNR1.data[v]));

        // The almost-constant twin: exactly what the fit gives, with no special case.
        const std::int32_t twin = static_cast<std::int32_t>(v + values.size());
        numerics::Vector y(n);
        for (std::int32_t t = 0; t < n; ++t) y[t] = courses[twin][t];
        const float sst = totalSumOfSquares(y);
        EXPECT_GT(sst, 0.0f);
        const ModelFit fit1 = fitModel(small, y, sst), fit2 = fitModel(large, y, sst);
        EXPECT_EQ(result.R2adj1.data[twin], fit1.r2adj);
        EXPECT_EQ(result.R2adj2.data[twin], fit2.r2adj);
        EXPECT_EQ(result.F.data[twin], fBetweenModels(fit1.sse, 2, fit2.sse, 3, float(n)));
        EXPECT_FALSE(std::isnan(result.R2adj2.data[twin]));
    }
}

// The designs people run, each fitted as model "full" against the task and the constant alone
// (model "task"):
// - Motion: a task beside six motion regressors, a raw 0 … N−1 drift and the constant.
// - GlobalSignal: two task columns, a cosine drift, the run's global signal in scanner units
//   (27,000 ± 70), five small CompCor-like components and the constant; cond(X) is above 10⁷.
//   As a confound the global signal is centred before the fit; as a predictor of interest it is
//   not, and the decomposition of X itself has to cope with it.
enum class Design { Motion, GlobalSignalAsConfound, GlobalSignalOfInterest };

struct CrossCheckCase {
    Design design;
    std::int32_t volumes;
    bool fullModelFirst;
};

struct FullDesign {
    Columns columns;  // without the constant
    std::int32_t firstConfound;
};

FullDesign fullDesign(Design design, std::int32_t n) {
    if (design == Design::Motion) {
        Columns columns{test::blockTask(n, 10)};
        for (std::vector<float>& motion : test::motionSeries(n, 6, 11)) columns.push_back(motion);
        columns.push_back(test::linearDrift(n));
        return {columns, 2};
    }
    // Task, second task, then the global signal first among the confounds or last of interest.
    Columns columns{test::blockTask(n, 10), test::blockTask(n, 7)};
    const std::vector<float> global = test::globalSignal(n, 4);
    if (design == Design::GlobalSignalOfInterest) columns.push_back(global);
    const auto firstConfound = static_cast<std::int32_t>(columns.size()) + 1;
    if (design == Design::GlobalSignalAsConfound) columns.push_back(global);
    columns.push_back(test::cosineDrift(n, 1));
    for (std::vector<float>& component : test::motionSeries(n, 5, 23)) {
        columns.push_back(component);
    }
    return {columns, firstConfound};
}

// The 2-norm condition number of the columns, constant included, from their singular values.
double conditionNumber(Columns columns) {
    const auto n = static_cast<std::int32_t>(columns.at(0).size());
    columns.push_back(test::constant(n, 1.0f));
    const auto p = static_cast<std::int32_t>(columns.size());
    numerics::BasicMatrix<double> x(n, p, 0.0);
    for (std::int32_t j = 0; j < p; ++j) {
        for (std::int32_t t = 0; t < n; ++t) x.data[t + n * j] = columns[j][t];
    }
    numerics::BasicVector<double> w;
    numerics::BasicMatrix<double> v;
    EXPECT_TRUE(x.svd(w, v));
    const auto [low, high] = std::minmax_element(w.data, w.data + p);
    return *high / *low;
}

const char* designName(Design design) {
    switch (design) {
        case Design::Motion:
            return "Motion";
        case Design::GlobalSignalAsConfound:
            return "GlobalSignalAsConfound";
        case Design::GlobalSignalOfInterest:
            return "GlobalSignalOfInterest";
    }
    return "";
}

class VoxelAnalysisCrossCheck : public VoxelAnalysisTest,
                                public ::testing::WithParamInterface<CrossCheckCase> {};

TEST_P(VoxelAnalysisCrossCheck, AllFiveVolumesMatchALongDoubleLeastSquaresFit) {
    const auto [kind, n, fullModelFirst] = GetParam();
    const FullDesign full = fullDesign(kind, n);
    if (kind != Design::Motion) {
        ASSERT_GE(conditionNumber(full.columns), 1e7);
    }
    const Columns task{full.columns[0]};
    const ModelSetup fullModel = model(full.columns, full.firstConfound);
    const ModelSetup taskModel = model(task, 2);
    const std::vector<std::vector<float>> volumes = test::syntheticRun(24, full.columns, 8.0f, 3);
    const ComparisonResult result = fullModelFirst ? analyse(fullModel, taskModel, volumes)
                                                   : analyse(taskModel, fullModel, volumes);

    Columns fullWithConstant = full.columns, taskWithConstant = task;
    fullWithConstant.push_back(test::constant(n, 1.0f));
    taskWithConstant.push_back(test::constant(n, 1.0f));
    const auto p = static_cast<std::int32_t>(fullWithConstant.size());
    const numerics::Vector mask = confoundMask(p, full.firstConfound);
    const std::vector<float> fullMask(mask.data, mask.data + p);
    const std::vector<float> taskMask{0, 0};

    ASSERT_EQ(result.analysedVoxels.size(), 18u);
    double worstR2adj = 0, worstTSNR = 0, worstF = 0;
    for (std::int32_t i : result.analysedVoxels) {
        std::vector<float> y;
        for (const std::vector<float>& volume : volumes) y.push_back(volume[i]);
        const test::ReferenceFit f = test::referenceFit(fullWithConstant, fullMask, y);
        const test::ReferenceFit t = test::referenceFit(taskWithConstant, taskMask, y);
        const long double referenceF = test::referenceF(t.sse, 2, f.sse, p, n);
        const float tSNRFull = (fullModelFirst ? result.tSNR1 : result.tSNR2).data[i];
        const float tSNRTask = (fullModelFirst ? result.tSNR2 : result.tSNR1).data[i];
        const float r2adjFull = (fullModelFirst ? result.R2adj1 : result.R2adj2).data[i];
        const float r2adjTask = (fullModelFirst ? result.R2adj2 : result.R2adj1).data[i];
        worstR2adj = std::max({worstR2adj, double(std::fabs(r2adjFull - f.r2adj)),
                               double(std::fabs(r2adjTask - t.r2adj))});
        worstTSNR = std::max({worstTSNR, double(std::fabs(tSNRFull / f.tSNR - 1)),
                              double(std::fabs(tSNRTask / t.tSNR - 1))});
        worstF = std::max(worstF, double(std::fabs(result.F.data[i] / referenceF - 1)));
    }
    // The fit itself runs in single precision on samples near 10³ with residuals near 10: each
    // residual carries an absolute error of a few ε·10³ ≈ 10⁻⁴, about 10⁻⁵ of itself, and the
    // sums of squares inherit that. R² errors are that times SSE/SST ≤ 1, and F, a quotient of a
    // difference of two SSEs, amplifies it by SSE_r / (SSE_r − SSE_f), below 10 for these voxels.
    // Measured, worst over the cases: 3.0·10⁻⁶ (R2adj), 1.4·10⁻⁶ (tSNR), 1.4·10⁻⁵ (F). Through
    // the pseudo-inverse of XᵀX instead, without centring, the global-signal design at 156
    // volumes misses by 0.022 in R2adj and 8.8 % in F, and its tSNR, whose cleaned course loses
    // part of the mean, by up to 103 %.
    EXPECT_LE(worstR2adj, 1e-5);
    EXPECT_LE(worstTSNR, 1e-5);
    EXPECT_LE(worstF, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    RealisticDesigns, VoxelAnalysisCrossCheck,
    ::testing::Values(CrossCheckCase{Design::Motion, 200, false},
                      CrossCheckCase{Design::Motion, 200, true},
                      CrossCheckCase{Design::Motion, 1200, false},
                      CrossCheckCase{Design::Motion, 1200, true},
                      CrossCheckCase{Design::GlobalSignalAsConfound, 156, false},
                      CrossCheckCase{Design::GlobalSignalAsConfound, 300, true},
                      CrossCheckCase{Design::GlobalSignalOfInterest, 156, true},
                      CrossCheckCase{Design::GlobalSignalOfInterest, 300, false}),
    [](const auto& info) {
        return std::string(designName(info.param.design)) + std::to_string(info.param.volumes) +
               "Volumes" + (info.param.fullModelFirst ? "FullFirst" : "FullSecond");
    });

}  // namespace
}  // namespace compare
