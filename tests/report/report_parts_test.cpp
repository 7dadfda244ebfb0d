// The report's parts in process: base64, percentiles, what it reads from a design, how the
// collector files the saves of a session, and the warnings.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/document/fmr_map.h"
#include "host/report/base64.h"
#include "host/report/comparison_report.h"
#include "host/report/design_summary.h"
#include "host/report/report_collector.h"
#include "host/report/report_sections.h"
#include "host/report/robust_range.h"
#include "host/services/run_summary.h"
#include "tests/host/host_test_support.h"

namespace host::report {
namespace {

using testing::HasSubstr;

// Inputs of 0 to 6 bytes cover every padding case: one byte left over ends in "==", two bytes in
// "=", and a full group of three needs no padding.
TEST(Base64, MatchesTheStandardsTestVectors) {
    const std::vector<std::pair<std::string, std::string>> vectors = {{"", ""},
                                                                      {"f", "Zg=="},
                                                                      {"fo", "Zm8="},
                                                                      {"foo", "Zm9v"},
                                                                      {"foob", "Zm9vYg=="},
                                                                      {"fooba", "Zm9vYmE="},
                                                                      {"foobar", "Zm9vYmFy"}};
    for (const auto& [text, encoded] : vectors) {
        // The text's chars are viewed as unsigned bytes, and the byte range is built from that
        // pointer and the text's length, so the empty input is encoded as zero bytes.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        EXPECT_EQ(base64({bytes, text.size()}), encoded) << text;
    }
    // Three high bytes end in a zero, so the array's length decides where the input ends, not a
    // terminator: 0xff 0xfe 0x00 split into 6-bit groups 63, 63, 56, 0, which encode as "//4A"
    // with no padding.
    const unsigned char high[] = {0xff, 0xfe, 0x00};
    EXPECT_EQ(base64(high), "//4A");
}

TEST(Percentile, NearestRankBelowOverTheFiniteValues) {
    // NaN and infinity are dropped, which leaves the sorted finite values 1 to 5; the rank is
    // floor(p / 100 × 4), so 0 % picks index 0 (1), 50 % index 2 (3) and 100 % index 4 (5).
    const std::vector<float> values = {5, NAN, 1, 4, INFINITY, 2, 3};
    EXPECT_EQ(percentile(values, 0.0), 1.0f);
    EXPECT_EQ(percentile(values, 50.0), 3.0f);
    EXPECT_EQ(percentile(values, 98.0), 4.0f);  // rank floor(0.98 * 4) = 3 of 0 ... 4
    EXPECT_EQ(percentile(values, 100.0), 5.0f);
    // With no finite value left there is no rank to pick, and the result is an empty optional.
    EXPECT_FALSE(percentile({NAN, -INFINITY}, 50.0).has_value());
}

// A design of a task, two confounds and no constant, written as an SDM file.
class DesignFile : public testing::Test {
  protected:
    DesignFile() {
        // The colour line has nine numbers, three per predictor; FirstConfoundPredictor 2 makes
        // "Flat" and "Mirror" confounds, as the flags checked below show.
        std::string text =
            "FileVersion: 1\nNrOfPredictors: 3\nNrOfDataPoints: 6\nIncludesConstant: 0\n"
            "FirstConfoundPredictor: 2\n\n1 2 3 4 5 6 7 8 9\n\"Task\" \"Flat\" \"Mirror\"\n";
        const float task[] = {0, 1, 0, 1, 1, 0};
        // Each row is the task value, a flat 7 and 3 − 2 × task; for task 1 the row is "1.000000 7
        // 1.000000".
        for (float t : task) text += std::to_string(t) + " 7 " + std::to_string(3 - 2 * t) + "\n";
        host_test::writeFile(folder.path("model.sdm"), text);
    }
    host_test::TempFolder folder;
};

TEST_F(DesignFile, IsReadWithItsConstantAndItsLargestConfoundOverlap) {
    const DesignSummary design = readDesign(folder.path("model.sdm"));
    // The file has IncludesConstant 0, so the reader appends a "Constant" column of ones, which is
    // not marked as a confound.
    EXPECT_EQ(design.names, (std::vector<std::string>{"Task", "Flat", "Mirror", "Constant"}));
    EXPECT_EQ(design.confound, (std::vector<bool>{false, true, true, false}));
    ASSERT_EQ(design.columns.size(), 4u);
    EXPECT_EQ(design.columns[3], std::vector<double>(6, 1.0));
    // "Mirror" is 3 - 2 * task: r = -1; "Flat" has no spread and takes no part.
    const auto overlap = largestConfoundOverlap(design);
    ASSERT_TRUE(overlap.has_value());
    // Both indexes are zero-based positions in design.names: 2 is "Mirror" and 0 is "Task".
    EXPECT_EQ(overlap->confound, 2u);
    EXPECT_EQ(overlap->interest, 0u);
    EXPECT_NEAR(overlap->correlation, -1.0, 1e-12);
}

TEST(ReportPath, LiesBesideTheFMap) {
    // The report goes in the second design's folder and is named after the second design's stem,
    // then "_vs_", then the first design's stem.
    EXPECT_EQ(reportPath("designs/task.sdm", "other/task_motion.sdm"),
              "other/task_motion_vs_task_report.html");
}

// A run of 3 voxels (the middle one below the intensity rule) and 4 volumes.
TimeCourses smallRun() {
    Geometry geometry;
    geometry.dim[0] = 3;
    geometry.dim[1] = geometry.dim[2] = 1;
    // Twelve floats hold 4 volumes of 3 voxels, stored one volume after another: volume 1 is {520,
    // 50, 880}, so voxel 0 averages 500, voxel 2 averages 895, and voxel 1 stays at 50.
    FloatBlock values = allocateFloats(12);
    const float data[12] = {500, 50, 900, 520, 50, 880, 480, 50, 910, 500, 50, 890};
    std::copy(data, data + 12, values.get());
    return TimeCourses(geometry, 4, std::move(values));
}

void writeDesign(const std::string& path, int predictors) {
    std::string text = "FileVersion: 1\nNrOfPredictors: " + std::to_string(predictors) +
                       "\nNrOfDataPoints: 4\nIncludesConstant: 1\nFirstConfoundPredictor: 2\n\n";
    // The colour line gets three zeros per predictor.
    for (int p = 0; p < predictors; ++p) text += "0 0 0 ";
    text += "\n";
    for (int p = 0; p < predictors; ++p) text += "\"P" + std::to_string(p) + "\" ";
    text += "\n";
    for (int t = 0; t < 4; ++t) {
        // Every predictor but the last gets (t × (p + 2)) mod 3; with two predictors the first
        // column over t = 0…3 is 0, 2, 1, 0, and the last column is the constant 1.
        for (int p = 0; p + 1 < predictors; ++p) text += std::to_string((t * (p + 2)) % 3) + " ";
        text += "1\n";
    }
    host_test::writeFile(path, text);
}

TEST(ReportCollector, FilesMapsByNameAndTakesCleanedCarpetsAtTheirSave) {
    const host_test::TempFolder folder;
    writeDesign(folder.path("task.sdm"), 2);
    writeDesign(folder.path("full.sdm"), 3);
    TimeCourses run = smallRun();
    ReportCollector collector(run, "run.nii.gz", folder.path("task.sdm"), folder.path("full.sdm"));
    RunSummary summary;
    // No map has been saved yet, so the collector has nothing to report.
    EXPECT_FALSE(collector.anyMap());

    // The plug-in swaps model 2's cleaned courses in for the save of its residual run.
    const float original = run.volumes()[1][0];
    // While the residual run is being saved, voxel 0 at t = 1 holds 500 instead of 520. Its
    // "_of_full" name ties it to model 2, and the collector must copy these courses at that save,
    // because the value is put back straight after.
    run.volumes()[1][0] = 500.0f;
    const SavedRun residuals{folder.path("run_min_confounds_of_full.fmr"), "x.stc", 4};
    collector.runSaved(residuals);
    summary.runSaved(residuals);
    run.volumes()[1][0] = original;

    FmrMap map(run.geometry());
    // One marked value in voxel 0 lets the test see that the filed map holds these very values.
    map.slices()[0][0] = 2.0f;
    const DialogParameters parameters;
    // Only the name with "tSNR_diff" is filed as a map kind; "elsewhere.map" is only listed among
    // the saved maps.
    for (const std::string name : {"full_tSNR_diff_task.map", "elsewhere.map"}) {
        const SavedMap saved{folder.path(name), map, run, parameters};
        collector.mapSaved(saved);
        summary.mapSaved(saved);
    }
    ASSERT_TRUE(collector.anyMap());

    const ReportInputs inputs = collector.inputs(summary, nullptr);
    // Voxel 1 stays at a flat 50, below the intensity rule, so it is not analysed, and the map's
    // statistics count 2 voxels.
    EXPECT_EQ(inputs.analysed, (std::vector<std::uint8_t>{1, 0, 1}));
    EXPECT_EQ(inputs.meanImage, (std::vector<float>{500, 50, 895}));
    for (std::size_t kind = 0; kind < kMapKinds; ++kind) {
        EXPECT_EQ(inputs.maps[kind].has_value(), kind == std::size_t(MapKind::kTsnrDiff)) << kind;
    }
    EXPECT_EQ(inputs.map(MapKind::kTsnrDiff)->values[0], 2.0f);
    EXPECT_EQ(inputs.map(MapKind::kTsnrDiff)->statistics.analysed, 2u);
    EXPECT_EQ(inputs.savedMaps.size(), 2u);
    EXPECT_EQ(inputs.model2.predictors(), 3u);
    // Carpet rows: brightest voxel first; in percent of the voxel's mean, less the row's mean.
    ASSERT_TRUE(inputs.data && inputs.cleaned2);
    // No residual run of model 1 was saved, so there is no first cleaned carpet.
    EXPECT_FALSE(inputs.cleaned1);
    // Only the two analysed voxels get carpet rows, each of 4 volumes, so row 1 starts at index 4.
    EXPECT_EQ(inputs.data->rows, 2);
    EXPECT_NEAR(inputs.data->values[4 + 1], 4.0f, 1e-5f);      // voxel 0 at t = 1: 520
    EXPECT_NEAR(inputs.cleaned2->values[4 + 1], 1.0f, 1e-5f);  // cleaned: 500, mean 495
    EXPECT_NEAR(inputs.data->values[0], (900.0f - 895.0f) / 8.95f, 1e-4f);
}

TEST(ReportWarnings, NameWhatAReaderMustKnow) {
    ReportInputs inputs;
    // With 20 volumes and 3 predictors, 20 − 3 leaves the 17 degrees of freedom named below.
    inputs.volumes = 20;
    inputs.analysed = {1, 1};
    const auto design = [](std::vector<double> confound) {
        DesignSummary d;
        d.names = {"Task", "Motion", "Constant"};
        d.confound = {false, true, false};
        d.columns = {{0, 1, 0, 1}, std::move(confound), {1, 1, 1, 1}};
        return d;
    };
    // The model 1 confound rises and falls with the task {0, 1, 0, 1}, and that overlap earns a
    // warning; the model 2 confound does not.
    inputs.model1 = design({1, 2, 1, 2});  // r = 1 with the task
    inputs.model2 = design({1, 0, 0, 1});  // r = 0
    inputs.savedMaps = {{"a.map", MapStatistics{2, 1, 1.0, 1.0, 1.0}}};
    inputs.warnings = {"from the caller"};
    const std::vector<std::string> warnings = reportWarnings(inputs);
    std::string all;
    for (const std::string& warning : warnings) all += warning + "\n";
    // Warnings from the caller come before those the report finds itself.
    EXPECT_EQ(warnings.front(), "from the caller");
    EXPECT_THAT(all, HasSubstr("a.map: 1 analysed voxel(s) hold no finite value."));
    EXPECT_THAT(all,
                HasSubstr("Model 1: the confound \"Motion\" correlates with \"Task\" (r = 1)"));
    EXPECT_THAT(all, testing::Not(HasSubstr("Model 2: the confound")));
    EXPECT_THAT(all, HasSubstr("Model 2 leaves 17 residual degrees of freedom"));
    // Equal predictor counts rule out the F map, so its absence is explained this way and not as a
    // map left unsaved.
    EXPECT_THAT(all, HasSubstr("No F map: both designs have 3 predictors."));
    EXPECT_THAT(all, HasSubstr("The map tSNR1 was not saved"));
    EXPECT_THAT(all, testing::Not(HasSubstr("The map Fmap was not saved")));
}

TEST(ReportHtml, EscapesNamesAndTakesTheStatisticsWhenGiven) {
    ReportInputs inputs;
    inputs.runPath = "run<1>.nii";
    inputs.volumes = 4;
    inputs.geometry.dim[0] = 2;
    inputs.geometry.dim[1] = inputs.geometry.dim[2] = 1;
    inputs.analysed = {1, 1};
    inputs.meanImage = {500, 600};
    inputs.model1.path = "a&b.sdm";
    inputs.model1.names = {"<script>", "Constant"};
    inputs.model1.confound = {false, false};
    inputs.model1.columns = {{0, 1, 0, 1}, {1, 1, 1, 1}};
    // Two identical designs give no nesting verdict and no F map, which the checks after this call
    // assert.
    inputs.model2 = inputs.model1;
    std::string page = reportHtml(inputs);
    EXPECT_THAT(page, HasSubstr("&lt;script&gt;"));
    EXPECT_THAT(page, HasSubstr("a&amp;b.sdm"));
    EXPECT_THAT(page, testing::Not(HasSubstr("<script>")));
    EXPECT_THAT(page, testing::Not(HasSubstr("nested")));
    EXPECT_THAT(page, HasSubstr("The F map needs <code>--maps Fmap</code>."));

    stats::ComparisonStatistics statistics;
    statistics.setup.nesting.verdict = stats::Nesting::notNested;
    statistics.setup.noFTest = "the designs are not nested";
    statistics.setup.warnings = {"the designs are not nested"};
    statistics.analysed = 2;
    // One of the two analysed voxels favours model 2, which gives 50.0 % for model 2 and 0.0 % for
    // model 1.
    statistics.bicFavours[1] = 1;
    statistics.maps.deltaBic = {-12.0f, 3.0f};
    inputs.statistics = statistics;
    page = reportHtml(inputs);
    EXPECT_THAT(page, HasSubstr("The designs are not nested. There is no valid F test (the "
                                "designs are not nested): read the information criterion."));
    EXPECT_THAT(page, HasSubstr("ΔBIC favours <b>model 2</b>: model 2 in 1 voxels (50.0 %), "
                                "model 1 in 0 (0.0 %)."));
    EXPECT_THAT(page, HasSubstr("<b>ΔBIC: model 2 − model 1"));
    EXPECT_THAT(page, HasSubstr("<li>the designs are not nested</li>"));
}

}  // namespace
}  // namespace host::report
