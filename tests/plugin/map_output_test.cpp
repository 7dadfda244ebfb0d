// Maps handed to the host: the layout of the copy, the record's settings, the assertions on the
// host's map, and the fixed names, types, thresholds and degrees of freedom of every map.

#include "plugin/map_output.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/host_functions.h"
#include "plugin/zorq_log.h"
#include "tests/fake_host/fake_host.h"

namespace plugin {
namespace {

using namespace compare;

// The infinity and NaN inputs are used by the fMapUpperThreshold cases.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A run of 3 × 2 × 2 voxels; the volumes hold distinct values so a misplaced copy shows.
class MapOutputTest : public ::testing::Test {
  protected:
    // Each test starts with a fresh fake host behind hostApi and a 3×2×2 run with ten empty
    // volumes.
    void SetUp() override {
        fakehost::reset();
        fakehost::useInHostApi(hostApi);
        fakehost::setRun("D:/exp/run1.fmr", 3, 2, 2, std::vector<std::vector<float>>(10));
    }

    // Voxel i holds offset + i, for example 100…111 for an offset of 100, so every voxel and every
    // volume carries a value no other one has.
    static numerics::Volume numbered(float offset) {
        numerics::Volume volume({3, 2, 2}, 0.0f);
        for (std::int32_t i = 0; i < 12; ++i) volume.data[i] = offset + float(i);
        return volume;
    }

    // The first five members get offsets 100, 200, 300, 400 and 1. Each difference map is
    // therefore 100 at every voxel, and F runs from 1 to 12.
    static ComparisonResult result() {
        return ComparisonResult{
            numbered(100), numbered(200), numbered(300), numbered(400), numbered(1), {}, {}, {}};
    }

    ZorqLog log{zvLogText};
};

TEST_F(MapOutputTest, SaveMapCopiesEachVoxelIntoItsSliceAndSetsTheRecord) {
    // The arguments are map type 4, thresholds 2 and 7.5, df1 3 and df2 0.
    saveMap(numbered(0), 4, 2.0f, 7.5f, 3, 0, "D:/exp/out.map");

    // The host is called in a fixed order: create the map, fetch it, set its record, then save.
    EXPECT_EQ(fakehost::host().calls,
              (std::vector<std::string>{"zvCreateMAPForCurrentFMR()", "zvGetMAPOfCurrentFMR()",
                                        "zvSetMAPParametersOfCurrentFMR()",
                                        "zvSaveMAPsOfCurrentFMR(D:/exp/out.map)"}));
    ASSERT_EQ(fakehost::host().savedMaps.size(), 1u);
    const fakehost::SavedMap& map = fakehost::host().savedMaps[0];
    EXPECT_EQ(map.path, "D:/exp/out.map");
    // Voxel (x, y, z) = x + 3·(y + 2·z) lands in slice z at y·3 + x.
    EXPECT_EQ(map.slices,
              (std::vector<std::vector<float>>{{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}));
    EXPECT_EQ(map.header.MapType, 4);
    EXPECT_EQ(map.header.LowerThreshold, 2.0f);
    EXPECT_EQ(map.header.UpperThreshold, 7.5f);
    EXPECT_EQ(map.header.ClearedSetting, 0);
    EXPECT_EQ(map.header.DF1, 3);
    EXPECT_EQ(map.header.DF2, fakehost::FakeHost::kHostDF2);  // a df of 0 keeps the host's value
}

TEST_F(MapOutputTest, HostMapThatDoesNotFitRaisesTheAssertionOfTheFirstDifferingAxis) {
    struct Case {
        std::array<std::int32_t, 3> mapSize;
        bool noSlices;
        const char* message;
    };
    // The checks run in order: slices first, then z, y and x. Size {4, 5, 2} passes z and fails on
    // y against the 3×2×2 run.
    const std::vector<Case> cases{
        {{3, 2, 2}, true, "assertion failure (tandrel:169): slices != nullptr"},
        {{4, 5, 3}, true, "assertion failure (tandrel:169): slices != nullptr"},
        {{4, 5, 3}, false, "assertion failure (tandrel:170): dim.z == header.DimZ"},
        {{4, 5, 2}, false, "assertion failure (tandrel:171): dim.y == header.DimY"},
        {{4, 2, 2}, false, "assertion failure (tandrel:172): dim.x == header.DimX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        fakehost::host().mapSize = c.mapSize;
        fakehost::host().giveNoSlices = c.noSlices;
        fakehost::host().savedMaps.clear();
        try {
            saveMap(numbered(0), 0, 1.0f, 2.0f, 0, 0, "D:/exp/out.map");
            // Reaching this line means saveMap returned without the expected assertion.
            ADD_FAILURE() << "expected an assertion failure";
        } catch (const std::logic_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        // A failed check must leave no saved map behind.
        EXPECT_TRUE(fakehost::host().savedMaps.empty());
    }
}

TEST_F(MapOutputTest, EverySwitchOnSavesTheSevenMapsInOrderUnderTheirNames) {
    // The seven map switches are on, and the two after them are off.
    const OutputSwitches all{true, true, true, true, true, true, true, false, false};
    // Model 1 has 3 predictors and model 2 has 10, over 200 volumes. The maps of one model go
    // beside that model's file, and each difference map goes beside model 2's file and names model
    // 1.
    saveSelectedMaps(all, "D:/exp/run1_motion.sdm", "D:/exp/models/run1_full.sdm", result(), 3, 10,
                     200, log);

    EXPECT_EQ(fakehost::host().logTexts, std::vector<std::string>{"Tandrel>  Saving Maps..."});
    struct Expected {
        const char* path;
        std::int32_t type;
        float lower, upper;
        std::int32_t df1, df2;
        float firstValue, lastValue;  // voxels (0, 0, 0) and (2, 1, 1)
    };
    // Each difference is 200 + i − (100 + i) or 400 + i − (300 + i), so it is 100 everywhere. All
    // maps other than the F map carry the same DF values, 17 and 23.
    const Expected expected[] = {
        {"D:/exp/run1_motion_tSNR_residuals.map", 0, 5.0f, 100.0f, 17, 23, 100, 111},
        {"D:/exp/models/run1_full_tSNR_residuals.map", 0, 5.0f, 100.0f, 17, 23, 200, 211},
        {"D:/exp/models/run1_full_tSNR_diff_run1_motion.map", 0, 1.0f, 20.0f, 17, 23, 100, 100},
        {"D:/exp/run1_motion_R2adj.map", 0, 0.1f, 0.5f, 17, 23, 300, 311},
        {"D:/exp/models/run1_full_R2adj.map", 0, 0.1f, 0.5f, 17, 23, 400, 411},
        {"D:/exp/models/run1_full_R2adj_diff_run1_motion.map", 0, 0.05f, 0.5f, 17, 23, 100, 100},
        // F: half its largest value (12), DF1 = 10 − 3 and DF2 = 200 − 10.
        {"D:/exp/models/run1_full_Fval_diff_run1_motion.map", 4, 2.0f, 6.0f, 7, 190, 1, 12},
    };
    ASSERT_EQ(fakehost::host().savedMaps.size(), std::size(expected));
    for (std::size_t m = 0; m < std::size(expected); ++m) {
        const Expected& e = expected[m];
        const fakehost::SavedMap& map = fakehost::host().savedMaps[m];
        SCOPED_TRACE(e.path);
        EXPECT_EQ(map.path, e.path);
        EXPECT_EQ(map.header.MapType, e.type);
        EXPECT_EQ(map.header.LowerThreshold, e.lower);
        EXPECT_EQ(map.header.UpperThreshold, e.upper);
        EXPECT_EQ(map.header.DF1, e.df1);
        EXPECT_EQ(map.header.DF2, e.df2);
        // slices[1][5] is voxel index 11, the last one.
        EXPECT_EQ(map.slices[0][0], e.firstValue);
        EXPECT_EQ(map.slices[1][5], e.lastValue);
    }
}

TEST_F(MapOutputTest, NoSwitchOnSavesNothingButTheLogLine) {
    saveSelectedMaps(OutputSwitches{}, "a.sdm", "b.sdm", result(), 3, 3, 200, log);
    EXPECT_EQ(fakehost::host().logTexts, std::vector<std::string>{"Tandrel>  Saving Maps..."});
    // Apart from the log line, no host function is called.
    EXPECT_THAT(fakehost::callsExcept({"zvLogText"}), ::testing::IsEmpty());
}

TEST_F(MapOutputTest, FMapDegreesOfFreedomFollowTheLargerModelOnEitherSide) {
    OutputSwitches fOnly;
    fOnly.Fmap = true;
    // With the larger model first, DF1 = 9 − 2 = 7 and DF2 = 200 − 9 = 191. The name is still
    // model 2's stem followed by "_diff_" and model 1's stem.
    saveSelectedMaps(fOnly, "D:/exp/big.sdm", "D:/exp/small.sdm", result(), 9, 2, 200, log);
    ASSERT_EQ(fakehost::host().savedMaps.size(), 1u);
    EXPECT_EQ(fakehost::host().savedMaps[0].path, "D:/exp/small_Fval_diff_big.map");
    EXPECT_EQ(fakehost::host().savedMaps[0].header.DF1, 7);
    EXPECT_EQ(fakehost::host().savedMaps[0].header.DF2, 191);
}

TEST_F(MapOutputTest, EqualPredictorCountsGiveNoFMapAndSaySoOnlyWhenItWasAskedFor) {
    OutputSwitches tSNROnly;
    tSNROnly.tSNR1 = true;
    saveSelectedMaps(tSNROnly, "a.sdm", "b.sdm", result(), 4, 4, 200, log);
    // Without the Fmap switch there is no message about the equal counts, only "Saving Maps...".
    EXPECT_EQ(fakehost::host().logTexts.size(), 1u);

    OutputSwitches withF = tSNROnly;
    withF.Fmap = true;
    fakehost::host().savedMaps.clear();
    saveSelectedMaps(withF, "a.sdm", "b.sdm", result(), 4, 4, 200, log);
    EXPECT_EQ(fakehost::host().logTexts.back(),
              "Tandrel>  Fmap could not be create because both SDMs have the same number of "
              "predictors");
    // The refused F map does not stop the other selected map from being saved.
    ASSERT_EQ(fakehost::host().savedMaps.size(), 1u);
    EXPECT_EQ(fakehost::host().savedMaps[0].path, "a_tSNR_residuals.map");
}

TEST_F(MapOutputTest, NamesKeepADottedFolderAndAPathWithoutExtensionWhole) {
    OutputSwitches r2adj;
    r2adj.R2adj1 = r2adj.R2adj3 = true;
    saveSelectedMaps(r2adj, "D:/exp.old/design", "D:\\exp.v2\\full.model.sdm", result(), 2, 3, 200,
                     log);
    ASSERT_EQ(fakehost::host().savedMaps.size(), 2u);
    // Only a dot in the file name counts as an extension: a dotted folder is kept, "design" stays
    // whole, and "full.model.sdm" loses only ".sdm".
    EXPECT_EQ(fakehost::host().savedMaps[0].path, "D:/exp.old/design_R2adj.map");
    EXPECT_EQ(fakehost::host().savedMaps[1].path, "D:\\exp.v2\\full.model_R2adj_diff_design.map");
}

TEST(FMapUpperThreshold, IsHalfTheLargestFiniteValue) {
    struct Case {
        std::vector<float> values;
        float threshold;
    };
    // NaN and infinities are skipped. With no finite value the threshold is 0, and when all values
    // are negative it is half of the largest one, −2, which gives −1.
    const std::vector<Case> cases{
        {{0, 3, 8, 1}, 4.0f},
        {{kInf, 3, kNaN, 0}, 1.5f},  // a perfect fit must not make the display range infinite
        {{kNaN, 6, kInf, 2}, 3.0f},  // nor a NaN first voxel hide the others
        {{kInf, kNaN, -kInf, kNaN}, 0.0f},
        {{0, 0, 0, 0}, 0.0f},       // nothing analysed
        {{-4, -2, -8, -3}, -1.0f},  // every voxel analysed, reduced model fitting better
    };
    for (const Case& c : cases) {
        // A 2×2×1 volume holds exactly the four values of each case.
        numerics::Volume f({2, 2, 1}, 0.0f);
        std::copy(c.values.begin(), c.values.end(), f.data);
        EXPECT_EQ(fMapUpperThreshold(f), c.threshold) << ::testing::PrintToString(c.values);
    }
}

}  // namespace
}  // namespace plugin
