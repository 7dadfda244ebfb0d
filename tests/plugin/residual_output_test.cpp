// Residual runs: what the saved run holds, how it is named, and that the host's run is the data
// again afterwards, also when the save fails.

#include "plugin/residual_output.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/host_functions.h"
#include "plugin/zorq_log.h"
#include "tests/fake_host/fake_host.h"

namespace plugin {
namespace {

using namespace compare;

// Three voxels, four volumes; voxels 0 and 2 were analysed.
class ResidualOutputTest : public ::testing::Test {
  protected:
    // Voxels 0 and 2 get the courses 1…4 and 5…8 in model 0, and the same plus 10 in model 1.
    // SetUp is also called again inside a test, so it rebuilds everything.
    void SetUp() override {
        fakehost::reset();
        fakehost::useInHostApi(hostApi);
        fakehost::setRun(kRunPath, 3, 1, 1, kData);
        for (std::int32_t model = 0; model < 2; ++model) {
            // Reassigning each store keeps a repeated SetUp from appending the courses a second
            // time.
            kept[model] = KeptResiduals(4);
            for (float first : {1.0f, 5.0f}) {
                const float course[4] = {first + 10 * model, first + 1 + 10 * model,
                                         first + 2 + 10 * model, first + 3 + 10 * model};
                kept[model].append(course);
            }
        }
    }

    // Hands over the host's four volumes for the analysed voxels and saves model 0.
    void save(const std::string& sdmPath, const std::string& fmrPath) {
        ResidualHandOver handOver(fakehost::host().volumePointers.data(), 4, analysed);
        handOver.save(sdmPath, fmrPath, kept[0], log);
    }

    static constexpr const char* kRunPath = "D:/exp/run1.fmr";
    // Volume t holds 101 + t, 201 + t and 301 + t, so the hundreds digit names the voxel.
    const std::vector<std::vector<float>> kData{
        {101, 201, 301}, {102, 202, 302}, {103, 203, 303}, {104, 204, 304}};
    const std::vector<std::int32_t> analysed{0, 2};
    KeptResiduals kept[2] = {KeptResiduals(4), KeptResiduals(4)};
    ZorqLog log{zvLogText};
};

TEST_F(ResidualOutputTest, SavedRunHoldsTheResidualsAtAnalysedVoxelsAndTheHostGetsItsDataBack) {
    // Expected result: voxels 0 and 2 take the residual courses, voxel 1 keeps 201…204, and the
    // new run is named after the run's stem and the design's stem, in the run's folder.
    save("D:/exp/designs/motion.sdm", kRunPath);

    EXPECT_EQ(fakehost::host().logTexts,
              std::vector<std::string>{"Tandrel>  Saving Residuals of confounds of motion.sdm"});
    ASSERT_EQ(fakehost::host().savedRuns.size(), 1u);
    const fakehost::SavedRun& run = fakehost::host().savedRuns[0];
    EXPECT_EQ(run.fmrPath, "D:/exp/run1_min_confounds_of_motion.fmr");
    EXPECT_EQ(run.stcName, "run1_min_confounds_of_motion");
    EXPECT_EQ(run.volumes, (std::vector<std::vector<float>>{
                               {1, 201, 5}, {2, 202, 6}, {3, 203, 7}, {4, 204, 8}}));
    EXPECT_EQ(fakehost::host().volumes, kData);
}

// Two saves in a row, each failing in turn: every save that happened holds its own model's
// residuals beside the data, and the host's run is the data again at the end.
TEST_F(ResidualOutputTest, ChainedSavesEachHoldTheirModelAndTheHostGetsItsDataBackOnEveryPath) {
    const std::vector<std::vector<float>> model1{
        {1, 201, 5}, {2, 202, 6}, {3, 203, 7}, {4, 204, 8}};
    const std::vector<std::vector<float>> model2{
        {11, 201, 15}, {12, 202, 16}, {13, 203, 17}, {14, 204, 18}};
    // The failing save is itself counted among the saved runs, so a failure on save 1 expects one
    // run and a failure on save 2 expects two.
    for (int failing : {0, 1, 2}) {  // 0: none fails; 1 or 2: that save throws
        SCOPED_TRACE("failing save " + std::to_string(failing));
        SetUp();
        int saves = 0;
        fakehost::host().duringRunSave = [&] {
            if (++saves == failing) throw std::runtime_error("disk full");
        };
        const auto both = [&] {
            ResidualHandOver handOver(fakehost::host().volumePointers.data(), 4, analysed);
            handOver.save("a.sdm", kRunPath, kept[0], log);
            handOver.save("b.sdm", kRunPath, kept[1], log);
        };
        if (failing == 0) {
            both();
        } else {
            EXPECT_THROW(both(), std::runtime_error);
        }
        const std::size_t expectedSaves = failing == 0 ? 2u : static_cast<std::size_t>(failing);
        ASSERT_EQ(fakehost::host().savedRuns.size(), expectedSaves);
        EXPECT_EQ(fakehost::host().savedRuns[0].volumes, model1);
        if (expectedSaves == 2) {
            EXPECT_EQ(fakehost::host().savedRuns[1].volumes, model2);
        }
        // The host's volumes must be the original data again whether both saves succeeded or one
        // threw.
        EXPECT_EQ(fakehost::host().volumes, kData);
    }
}

// Courses kept in more than one group: each voxel lands at its own place in every volume.
TEST_F(ResidualOutputTest, CoursesOfSeveralGroupsLandAtTheirVoxels) {
    // Two full groups plus three voxels, so the courses cross both group boundaries.
    constexpr std::int32_t kVoxels = 2 * KeptResiduals::kGroupVoxels + 3;
    std::vector<std::vector<float>> data(4, std::vector<float>(kVoxels + 1, 1000.0f));
    fakehost::setRun(kRunPath, kVoxels + 1, 1, 1, data);
    std::vector<std::int32_t> voxels;
    KeptResiduals many(4);
    for (std::int32_t v = 0; v < kVoxels; ++v) {
        voxels.push_back(v + 1);  // voxel 0 stays background
        // Course v holds v + 0.25·t at volume t.
        const float course[4] = {float(v), float(v) + 0.25f, float(v) + 0.5f, float(v) + 0.75f};
        many.append(course);
    }
    {
        // The block ends the hand-over before the host's data is checked at the end.
        ResidualHandOver handOver(fakehost::host().volumePointers.data(), 4, voxels);
        handOver.save("a.sdm", kRunPath, many, log);
    }
    ASSERT_EQ(fakehost::host().savedRuns.size(), 1u);
    const auto& saved = fakehost::host().savedRuns[0].volumes;
    for (std::int32_t t = 0; t < 4; ++t) {
        EXPECT_EQ(saved[t][0], 1000.0f);
        for (std::int32_t v = 0; v < kVoxels; ++v) {
            ASSERT_EQ(saved[t][v + 1], float(v) + 0.25f * float(t)) << "voxel " << v;
        }
    }
    EXPECT_EQ(fakehost::host().volumes, data);
}

TEST_F(ResidualOutputTest, NamesLookForTheExtensionInTheFileNameOnly) {
    struct Case {
        const char* sdmPath;
        const char* fmrPath;
        const char* newFmrPath;
        const char* stcName;
    };
    // A dotted folder with no file extension adds no ".fmr", a design without an extension keeps
    // its whole name, and backslash separators are kept as given.
    const Case cases[] = {
        {"C:\\designs.v2\\full.sdm", "D:/exp.old/run", "D:/exp.old/run_min_confounds_of_full",
         "run_min_confounds_of_full"},
        {"motion", "D:\\exp\\run1.fmr", "D:\\exp\\run1_min_confounds_of_motion.fmr",
         "run1_min_confounds_of_motion"},
    };
    for (const Case& c : cases) {
        fakehost::host().savedRuns.clear();
        save(c.sdmPath, c.fmrPath);
        ASSERT_EQ(fakehost::host().savedRuns.size(), 1u);
        EXPECT_EQ(fakehost::host().savedRuns[0].fmrPath, c.newFmrPath);
        EXPECT_EQ(fakehost::host().savedRuns[0].stcName, c.stcName);
    }
}

}  // namespace
}  // namespace plugin
