// The whole "start" action against an in-process host: the order of its log lines and host
// calls, the files it asks for, its failures, and that the host's run is left as it was read.

#include "plugin/compare_models.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "compare/model_setup.h"
#include "compare/voxel_analysis.h"
#include "contract/intensity_floor.h"
#include "plugin/host_functions.h"
#include "plugin/zorq_log.h"
#include "tests/compare/test_data.h"
#include "tests/fake_host/fake_host.h"
#include "tests/sdm/sdm_files.h"

namespace plugin {
namespace {

using namespace compare;

// Each design and synthetic series has this length. The F map's DF2 of 195 is 200 minus the 5
// predictors of model 2.
constexpr std::int32_t kVolumes = 200;

// The host calls that fetch or hand over data: all but the log texts, the switches and the header.
std::vector<std::string> dataCalls() {
    // Filters the fake host's record down to the calls that fetch or save data, so a test can
    // check which parameters and data were asked for and in what order.
    return fakehost::callsExcept({"zvLogText", "zvGetIntParameter", "zvGetHeaderOfCurrentFMR"});
}
// These are the output switches, read as int parameters; SetUp turns all nine on.
const char* const kSwitches[] = {"tSNR1",  "tSNR2", "tSNR3",      "R2adj1",    "R2adj2",
                                 "R2adj3", "Fmap",  "residuals1", "residuals2"};

// A run of 4 × 3 × 2 voxels and 200 volumes; model 1 is the task and the constant (p = 2),
// model 2 adds two motion series and a drift as confounds (p = 5).
class CompareModelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Column 0 is the task, followed by two motion series and a drift. model 1 is written with
        // one column and model 2 with four; the constant is added after reading.
        test::Columns full{test::blockTask(kVolumes, 10)};
        for (std::vector<float>& motion : test::motionSeries(kVolumes, 2, 9))
            full.push_back(motion);
        full.push_back(test::linearDrift(kVolumes));
        taskPath = files.write("task.sdm", test::exactSdmText({full[0]}, 2));
        fullPath = files.write("full.sdm", test::exactSdmText(full, 2));
        // The run has 24 voxels, matching the 4 × 3 × 2 grid that setRun declares below.
        data = test::syntheticRun(24, full, 6.0f, 21);

        // The run, the switches and the design paths are all stored in the fake host after the
        // reset, so each test starts from this setup and changes only what it needs.
        fakehost::reset();
        fakehost::useInHostApi(hostApi);
        fakehost::setRun("D:/exp/run1.fmr", 4, 3, 2, data);
        for (const char* name : kSwitches) fakehost::host().intParameters[name] = 1;
        setDesigns(taskPath, fullPath);
    }

    // Tests that swap or replace designs call this after SetUp; compareModels reads the paths back
    // as sdmfile1 and sdmfile2.
    static void setDesigns(const std::string& first, const std::string& second) {
        fakehost::host().stringParameters["sdmfile1"] = first;
        fakehost::host().stringParameters["sdmfile2"] = second;
    }

    // What the run should have computed, straight from the voxel loop.
    ComparisonResult expectedResult(const std::string& first, const std::string& second) const {
        // Reads the designs again, adds the constant, and runs the voxel loop directly on the same
        // data and intensity floor. This gives the reference that the saved maps and runs must
        // match exactly.
        sdm::DesignMatrix design1(first), design2(second);
        design1.addConstantIfMissing();
        design2.addConstantIfMissing();
        std::vector<const float*> pointers;
        // analyseVoxels takes one pointer per volume; the pointers stay valid only while data is
        // not changed.
        for (const std::vector<float>& volume : data) pointers.push_back(volume.data());
        return analyseVoxels(setupModel(design1), setupModel(design2), 4, 3, 2, kVolumes,
                             pointers.data(), contract::kIntensityFloor, true, true);
    }

    std::string mapPath(const std::string& name) const { return (files.path() / name).string(); }

    // The failure's text, with the promise that nothing was saved and the run is untouched.
    std::string failure() {
        // Returns the exception's text. The checks in the catch confirm that a failure leaves no
        // saved maps or runs and leaves the host's volumes equal to data.
        try {
            compareModels(log);
        } catch (const std::exception& error) {
            EXPECT_TRUE(fakehost::host().savedMaps.empty());
            EXPECT_TRUE(fakehost::host().savedRuns.empty());
            EXPECT_EQ(fakehost::host().volumes, data);
            return error.what();
        }
        // compareModels returned without throwing, which every caller of this helper counts as a
        // failure.
        ADD_FAILURE() << "expected the run to fail";
        return "";
    }

    sdm::test::TempDir files;
    std::string taskPath, fullPath;
    std::vector<std::vector<float>> data;
    ZorqLog log{zvLogText};
};

std::vector<float> flatten(const std::vector<std::vector<float>>& slices) {
    std::vector<float> values;
    for (const std::vector<float>& slice : slices)
        values.insert(values.end(), slice.begin(), slice.end());
    return values;
}

std::vector<float> valuesOf(const numerics::Volume& volume) {
    return std::vector<float>(volume.data, volume.data + volume.voxelCount());
}

TEST_F(CompareModelsTest, EverySwitchOnLogsSavesRunsThenMapsAndLeavesTheRunAsRead) {
    ASSERT_TRUE(compareModels(log));

    // Only the first two lines begin with a newline. The residual runs are logged, and saved,
    // before the maps.
    EXPECT_EQ(
        fakehost::host().logTexts,
        (std::vector<std::string>{
            "\nTandrel>  Start comparing models", "\nTandrel>  FMR size: 4 x 3 x 2 x 200",
            "Tandrel>  Start comparing models",
            "Tandrel>  Saving Residuals of confounds of task.sdm",
            "Tandrel>  Saving Residuals of confounds of full.sdm", "Tandrel>  Saving Maps..."}));
    const ComparisonResult expected = expectedResult(taskPath, fullPath);
    ASSERT_FALSE(expected.analysedVoxels.empty());

    ASSERT_EQ(fakehost::host().savedRuns.size(), 2u);
    // Run 0 holds model 1's kept residuals and run 1 holds model 2's, in the same order as the
    // names.
    const KeptResiduals* kept[] = {&expected.keptResiduals1, &expected.keptResiduals2};
    const char* names[] = {"D:/exp/run1_min_confounds_of_task.fmr",
                           "D:/exp/run1_min_confounds_of_full.fmr"};
    for (int model = 0; model < 2; ++model) {
        SCOPED_TRACE(names[model]);
        const fakehost::SavedRun& run = fakehost::host().savedRuns[model];
        EXPECT_EQ(run.fmrPath, names[model]);
        // data is indexed by volume, then voxel. Voxels that were not analysed keep their read
        // values, and each analysed voxel's time course is replaced by that model's kept residual.
        std::vector<std::vector<float>> expectedRun = data;
        for (std::size_t v = 0; v < expected.analysedVoxels.size(); ++v) {
            for (std::int32_t t = 0; t < kVolumes; ++t) {
                expectedRun[t][expected.analysedVoxels[v]] = test::keptValue(*kept[model], v, t);
            }
        }
        EXPECT_EQ(run.volumes, expectedRun);
    }
    // Saving the residual runs must leave the host's own volumes as they were read.
    EXPECT_EQ(fakehost::host().volumes, data);

    // Both difference maps are model 2 minus model 1.
    const numerics::Volume tSNRDiff = expected.tSNR2 - expected.tSNR1;
    const numerics::Volume r2adjDiff = expected.R2adj2 - expected.R2adj1;
    const struct {
        std::string name;
        const numerics::Volume* volume;
    } maps[] = {
        {"task_tSNR_residuals.map", &expected.tSNR1}, {"full_tSNR_residuals.map", &expected.tSNR2},
        {"full_tSNR_diff_task.map", &tSNRDiff},       {"task_R2adj.map", &expected.R2adj1},
        {"full_R2adj.map", &expected.R2adj2},         {"full_R2adj_diff_task.map", &r2adjDiff},
        {"full_Fval_diff_task.map", &expected.F}};
    // There are seven maps, in this order, with the F map last.
    ASSERT_EQ(fakehost::host().savedMaps.size(), std::size(maps));
    for (std::size_t m = 0; m < std::size(maps); ++m) {
        SCOPED_TRACE(maps[m].name);
        EXPECT_EQ(fakehost::host().savedMaps[m].path, mapPath(maps[m].name));
        EXPECT_EQ(flatten(fakehost::host().savedMaps[m].slices), valuesOf(*maps[m].volume));
    }
    // In the F map's header, DF1 = 5 − 2 = 3 extra predictors and DF2 = 200 − 5 = 195; the upper
    // threshold is half the largest F.
    const MapHeader& f = fakehost::host().savedMaps.back().header;
    EXPECT_EQ(f.MapType, 4);
    EXPECT_EQ(f.DF1, 3);
    EXPECT_EQ(f.DF2, 195);
    EXPECT_EQ(f.UpperThreshold, 0.5f * expected.F.max());
}

// A second start on the same host must save identical maps and runs, so nothing left over from the
// first start may change the second.
TEST_F(CompareModelsTest, SecondStartWithResidualsSavesExactlyWhatTheFirstSaved) {
    ASSERT_TRUE(compareModels(log));
    ASSERT_TRUE(compareModels(log));
    const std::vector<fakehost::SavedMap>& maps = fakehost::host().savedMaps;
    ASSERT_EQ(maps.size(), 14u);
    for (std::size_t m = 0; m < 7; ++m) {
        EXPECT_EQ(maps[m + 7].slices, maps[m].slices) << maps[m].path;
    }
    ASSERT_EQ(fakehost::host().savedRuns.size(), 4u);
    EXPECT_EQ(fakehost::host().savedRuns[2].volumes, fakehost::host().savedRuns[0].volumes);
    EXPECT_EQ(fakehost::host().savedRuns[3].volumes, fakehost::host().savedRuns[1].volumes);
}

// With the designs swapped, the F values and degrees of freedom equal those of the original order.
// Only the map's name follows the given order: task_Fval_diff_full.
TEST_F(CompareModelsTest, LargerModelFirstGivesTheSameFValuesAndDegreesOfFreedom) {
    setDesigns(fullPath, taskPath);
    ASSERT_TRUE(compareModels(log));
    const fakehost::SavedMap& f = fakehost::host().savedMaps.back();
    EXPECT_EQ(f.path, mapPath("task_Fval_diff_full.map"));
    EXPECT_EQ(f.header.DF1, 3);
    EXPECT_EQ(f.header.DF2, 195);
    EXPECT_EQ(flatten(f.slices), valuesOf(expectedResult(taskPath, fullPath).F));
}

// Equal predictor counts allow no F map, so six maps remain and the last log line gives the
// reason.
TEST_F(CompareModelsTest, EqualPredictorCountsLogInsteadOfSavingAnFMap) {
    setDesigns(taskPath, taskPath);
    ASSERT_TRUE(compareModels(log));
    EXPECT_EQ(fakehost::host().logTexts.back(),
              "Tandrel>  Fmap could not be create because both SDMs have the same number of "
              "predictors");
    EXPECT_EQ(fakehost::host().savedMaps.size(), 6u);
}

// Only the two design paths and the time courses are fetched, and nothing is saved, yet the log
// still reaches "Saving Maps...".
TEST_F(CompareModelsTest, EverySwitchOffStillAnalysesButSavesNothing) {
    for (const char* name : kSwitches) fakehost::host().intParameters[name] = 0;
    ASSERT_TRUE(compareModels(log));
    EXPECT_EQ(fakehost::host().logTexts.size(), 4u);
    EXPECT_EQ(fakehost::host().logTexts.back(), "Tandrel>  Saving Maps...");
    EXPECT_EQ(dataCalls(), (std::vector<std::string>{"zvGetStringParameter(sdmfile1)",
                                                     "zvGetStringParameter(sdmfile2)",
                                                     "zvGetSTCFloatDataOfCurrentFMR()"}));
}

// The empty path fails right after sdmfile1 is read, so only the start line is logged.
TEST_F(CompareModelsTest, EmptyFirstPathFailsBeforeTheSecondIsRead) {
    fakehost::host().stringParameters["sdmfile1"] = "";
    EXPECT_EQ(failure(), "Failed opening for reading: an empty path (no file was chosen)");
    EXPECT_EQ(dataCalls(), std::vector<std::string>{"zvGetStringParameter(sdmfile1)"});
    EXPECT_EQ(fakehost::host().logTexts,
              std::vector<std::string>{"\nTandrel>  Start comparing models"});
}

// The 199-volume design is caught after both paths are read and the size line is logged.
TEST_F(CompareModelsTest, DesignOfAnotherLengthFailsAfterTheSizeLineWithoutTouchingTheRun) {
    test::Columns shortTask{test::blockTask(kVolumes - 1, 10)};
    setDesigns(taskPath, files.write("short.sdm", test::exactSdmText(shortTask, 2)));
    EXPECT_EQ(failure(), "short.sdm does not have the same number of volumes as the FMR");
    EXPECT_EQ(fakehost::host().logTexts.back(), "\nTandrel>  FMR size: 4 x 3 x 2 x 200");
    EXPECT_EQ(fakehost::host().logTexts.size(), 2u);
    EXPECT_EQ(dataCalls().back(), "zvGetStringParameter(sdmfile2)");
}

// A design without predictors holds no values, so its file may state any length; the check
// against the run must come before the constant of that length (8 GB here) is made.
TEST_F(CompareModelsTest, DesignWithoutPredictorsOfHugeLengthFailsOnItsLength) {
    // The file states no predictors but two billion data points; failing on length proves the
    // length check runs before the constant is built.
    setDesigns(taskPath, files.write("huge.sdm",
                                     "NrOfPredictors: 0\nNrOfDataPoints: 2000000000\n"
                                     "FirstConfoundPredictor: 1\n"));
    EXPECT_EQ(failure(), "huge.sdm does not have the same number of volumes as the FMR");
    EXPECT_EQ(fakehost::host().logTexts.back(), "\nTandrel>  FMR size: 4 x 3 x 2 x 200");
}

// N − p − 1 residual degrees of freedom: none at p = N − 1 (the constant counted), one at N − 2.
TEST_F(CompareModelsTest, DesignWithoutResidualDegreesOfFreedomIsRefusedBeforeAnyWork) {
    // 198 unit columns plus the constant make 199 predictors, so 200 − 199 − 1 = 0 residual
    // degrees of freedom and the design is refused.
    test::Columns wide;
    for (std::int32_t k = 0; k < kVolumes - 2; ++k) {
        std::vector<float> column(kVolumes, 0.0f);
        column[k] = 1.0f;
        wide.push_back(column);
    }
    setDesigns(files.write("wide.sdm", test::exactSdmText(wide, 2)), fullPath);
    EXPECT_EQ(failure(),
              "wide.sdm has 199 predictors (the constant included) for the 200 volumes of the FMR; "
              "a model needs at least 201 volumes for that many predictors");
    EXPECT_EQ(fakehost::host().logTexts.back(), "\nTandrel>  FMR size: 4 x 3 x 2 x 200");

    // With one column fewer there are 198 predictors and one residual degree of freedom, which is
    // accepted.
    wide.pop_back();
    setDesigns(taskPath, files.write("wide.sdm", test::exactSdmText(wide, 2)));
    EXPECT_NO_THROW(compareModels(log));
}

// Outputs are named after the designs, so a design can be named like an output of the other one;
// it is refused before anything is saved, and only when that output is selected.
TEST_F(CompareModelsTest, OutputThatWouldReplaceADesignIsRefusedBeforeAnyWork) {
    // Design 2 is a copy of the full design, saved under the name model 1's R2adj map gets in the
    // same folder, so saving that map would overwrite it.
    const std::string design2 = (files.path() / "task_R2adj.map").string();
    std::filesystem::copy_file(fullPath, design2);
    setDesigns(taskPath, design2);
    EXPECT_EQ(failure(), design2 +
                             ", an output of this comparison, would overwrite the design "
                             "of model 2 (" +
                             design2 + "); nothing was saved");
    // With that map switched off, no output clashes with a design and the run succeeds.
    fakehost::host().intParameters["R2adj1"] = 0;
    EXPECT_NO_THROW(compareModels(log));
}

TEST_F(CompareModelsTest, MissingTimeCoursesAreReportedInsteadOfRead) {
    fakehost::host().giveNoTimeCourses = true;
    EXPECT_EQ(failure(), "The host gave no time-course data for the current FMR");
    fakehost::host().giveNoTimeCourses = false;
    // Index 57 is reported as volume 58 because the message counts from one.
    fakehost::host().volumePointers[57] = nullptr;
    EXPECT_EQ(failure(), "The host gave no time-course data for volume 58 of the current FMR");
}

TEST_F(CompareModelsTest, RunWithoutVolumesIsRefused) {
    // The designs have zero-length columns to match the empty run, so the error reported is the
    // run's lack of volumes.
    setDesigns(files.write("empty1.sdm", test::exactSdmText({{}}, 2)),
               files.write("empty2.sdm", test::exactSdmText({{}}, 2)));
    fakehost::setRun("D:/exp/run1.fmr", 4, 3, 2, {});
    // data is cleared so that failure()'s check compares against the empty run.
    data.clear();
    EXPECT_EQ(failure(), "The current FMR has no volumes");
}

}  // namespace
}  // namespace plugin
