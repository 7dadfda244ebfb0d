// The demo pipeline end to end at a reduced size, as `make demo` runs it: make_demo_data writes
// the run with its BIDS-like events, confounds table and sidecar, `quorvis design` builds the two
// designs from them, and `quorvis compare ... --maps all --residuals 1,2 --preview` compares them
// with the real plug-in. The maps must tell the demo's story: model 2 (with the motion and drift
// confounds) wins at the head's edges, and the F map peaks where motion moves the signal most.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo_run.h"
#include "tests/host/host_test_support.h"
#include "tests/host/process_runner.h"

namespace demo {
namespace {

namespace fs = std::filesystem;
using host_test::ProcessResult;
using host_test::TempFolder;
using testing::HasSubstr;

// The seven maps that compare writes with --maps all for two designs, relative to the data folder:
// tSNR of residuals and adjusted R² per model, their differences, and the F map of model 2 against
// model 1. Each must exist, have a valid .png preview, a "saved" log line and a summary row.
const std::vector<std::string> kMaps = {"designs/demo_model-1_tSNR_residuals.map",
                                        "designs/demo_model-2_tSNR_residuals.map",
                                        "designs/demo_model-2_tSNR_diff_demo_model-1.map",
                                        "designs/demo_model-1_R2adj.map",
                                        "designs/demo_model-2_R2adj.map",
                                        "designs/demo_model-2_R2adj_diff_demo_model-1.map",
                                        "designs/demo_model-2_Fval_diff_demo_model-1.map"};
// The only files compare reads; the preview-failure test copies them into a fresh folder so its
// run starts without any earlier outputs.
const std::vector<std::string> kInputs = {"demo_bold.nii.gz", "designs/demo_model-1.sdm",
                                          "designs/demo_model-2.sdm"};

// The same options go to make_demo_data on its command line and to makeDemoRun in process, so the
// masks and time courses of the in-process run line up with the files the tools read; the seed is
// left at its default in both. The 60 volumes reappear in the expected design and summary text.
DemoOptions reducedDemo() {
    DemoOptions options;
    options.dimX = 24;
    options.dimY = 24;
    options.dimZ = 12;
    options.volumes = 60;
    return options;
}

// Paths are relative, so the tool runs with the folder as working directory. Model 1 is the task
// alone; model 2 adds the six basic motion columns and the cosine drift.
ProcessResult designBoth(const TempFolder& folder) {
    return host_test::runProcess(
        {QUORVIS_PATH, "design", "--bold", "demo_bold.nii.gz", "--events", "demo_events.tsv",
         "--confounds", "demo_desc-confounds_timeseries.tsv", "--model1", "task", "--model2",
         "task+motion=basic+high_pass", "--out-dir", "designs"},
        folder.root());
}

// Loads the plug-in from TANDREL_PATH; --residuals 1,2 writes residual runs for both models and
// --preview a PNG beside each map.
ProcessResult compareEverything(const TempFolder& folder) {
    return host_test::runProcess(
        {QUORVIS_PATH, "--plugin", TANDREL_PATH, "compare", "demo_bold.nii.gz",
         "designs/demo_model-1.sdm", "designs/demo_model-2.sdm", "--maps", "all", "--residuals",
         "1,2", "--preview"},
        folder.root());
}

// Copies nvox voxel values read as floats, in the image's voxel order, which is the order the
// tests use to index run->edge.
std::vector<float> mapValues(const std::string& path) {
    const host_test::Image image = host_test::readImage(path);
    const auto* values = static_cast<const float*>(image->data);
    return std::vector<float>(values, values + image->nvox);
}

// nth_element only partly sorts, placing the element of rank size/2 in its slot; with an even
// count this is the upper middle one, e.g. {5, 1, 3, 2} gives rank 2, which is 3. The mask must be
// at least as long as values and select at least one voxel.
float medianOver(const std::vector<float>& values, const std::vector<std::uint8_t>& mask) {
    std::vector<float> chosen;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (mask[i]) chosen.push_back(values[i]);
    }
    std::nth_element(chosen.begin(), chosen.begin() + chosen.size() / 2, chosen.end());
    return chosen[chosen.size() / 2];
}

// A PNG that libpng decodes completely.
void expectValidPng(const std::string& path) {
    // libpng's simplified API needs the struct zeroed and version set before begin_read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << image.message;
    // Asking for RGB makes PNG_IMAGE_SIZE come to width × height × 3 bytes, and finish_read
    // converts to it; stride 0 means packed rows and no colour map is needed.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        << path << ": " << image.message;
    // More than 96 pixels wide, four times the reduced grid's X size of 24.
    EXPECT_GT(image.width, 24u * 4) << path;
}

// One data set and one full run of the pipeline, shared by the checks below.
class DemoPipeline : public testing::Test {
  protected:
    // Runs once for the whole suite, in a fixed order: the generator writes the run, design reads
    // those files, and compare reads design's .sdm files. A failing step does not stop the later
    // ones; each result is kept, and RunsWithoutAFault reports the statuses.
    static void SetUpTestSuite() {
        data = new TempFolder;
        const DemoOptions options = reducedDemo();
        made = new ProcessResult(host_test::runProcess(
            {MAKE_DEMO_DATA_PATH, "--out", ".", "--dims", std::to_string(options.dimX),
             std::to_string(options.dimY), std::to_string(options.dimZ), "--volumes",
             std::to_string(options.volumes)},
            data->root()));
        // Built in process with the same options, to give the masks and time courses the tests
        // check the maps against.
        run = new DemoRun(makeDemoRun(options));
        designed = new ProcessResult(designBoth(*data));
        compared = new ProcessResult(compareEverything(*data));
    }

    static void TearDownTestSuite() {
        delete compared;
        delete designed;
        delete run;
        delete made;
        delete data;
    }

    static std::vector<float> map(const std::string& name) { return mapValues(data->path(name)); }

    static inline TempFolder* data = nullptr;
    static inline ProcessResult* made = nullptr;
    static inline DemoRun* run = nullptr;
    static inline ProcessResult* designed = nullptr;
    static inline ProcessResult* compared = nullptr;
};

// The first two are ASSERTs because later steps mean nothing after their failure; compare's status
// and its standard error are both checked.
TEST_F(DemoPipeline, RunsWithoutAFault) {
    ASSERT_EQ(made->status, 0) << made->err;
    ASSERT_EQ(designed->status, 0) << designed->err;
    EXPECT_EQ(compared->status, 0) << compared->err;
    EXPECT_THAT(compared->err, testing::Not(HasSubstr("message box")));
}

TEST_F(DemoPipeline, DesignSaysWhatItUsedAndWrote) {
    // The repetition time must come from the JSON sidecar's RepetitionTime.
    EXPECT_THAT(designed->out,
                HasSubstr("run demo: 60 volumes, TR 2 s (RepetitionTime of ./demo_bold.json), "
                          "first volume at 0 s"));
    // Nine columns: task, six motion, one cosine and the constant, with the confounds starting at
    // predictor 2.
    EXPECT_THAT(designed->out,
                HasSubstr("model-2 (task+motion=basic+high_pass): 9 columns, "
                          "FirstConfoundPredictor 2: task trans_x trans_y trans_z rot_x rot_y "
                          "rot_z cosine00 Constant\n  wrote designs/demo_model-2.sdm, "
                          "demo_model-2.tsv, demo_model-2.json\n"));
    EXPECT_THAT(designed->out, HasSubstr("note: model-1 is nested in model-2\n"));
    for (const char* file : {"demo_model-1.tsv", "demo_model-1.json", "demo_model-2.tsv"}) {
        EXPECT_TRUE(fs::exists(data->path(std::string("designs/") + file))) << file;
    }
}

// An input that cannot be used is a usage error (2), a file that cannot be written a failure (1);
// either way nothing is written.
TEST_F(DemoPipeline, DesignRefusesBadInputsAndReportsWhatItCannotWrite) {
    // Bold, sidecar and events are copied; the confounds table gets one row against 60 volumes,
    // which must give usage error 2 before the designs folder is created.
    const TempFolder folder;
    for (const char* name : {"demo_bold.nii.gz", "demo_bold.json", "demo_events.tsv"}) {
        fs::copy_file(data->path(name), folder.path(name));
    }
    std::ofstream(folder.path("demo_desc-confounds_timeseries.tsv")) << "trans_x\n0.1\n";
    ProcessResult result = designBoth(folder);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "quorvis design: demo_desc-confounds_timeseries.tsv: 1 rows of confounds, the run "
              "has 60 volumes; expected one row per volume\n");
    EXPECT_FALSE(fs::exists(folder.path("designs")));

    // With valid confounds back, a plain file named designs blocks the output folder, which must
    // give failure 1.
    fs::copy_file(data->path("demo_desc-confounds_timeseries.tsv"),
                  folder.path("demo_desc-confounds_timeseries.tsv"),
                  fs::copy_options::overwrite_existing);
    std::ofstream(folder.path("designs")) << "a file in the way";
    result = designBoth(folder);
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("quorvis design: cannot create folder designs: "));
}

// The edge voxels come from the in-process run; model 2 must have the higher median over them for
// both the residual tSNR and adjusted R².
TEST_F(DemoPipeline, Model2WinsAtTheEdges) {
    for (const char* measure : {"tSNR_residuals", "R2adj"}) {
        const float model1 =
            medianOver(map(std::string("designs/demo_model-1_") + measure + ".map"), run->edge);
        const float model2 =
            medianOver(map(std::string("designs/demo_model-2_") + measure + ".map"), run->edge);
        EXPECT_GT(model2, model1) << measure;
    }
}

TEST_F(DemoPipeline, TheFMapPeaksInTheMotionAffectedRim) {
    const std::vector<float> f = map("designs/demo_model-2_Fval_diff_demo_model-1.map");
    // max_element returns the first of equal maxima, and that voxel index is looked up in the edge
    // mask.
    const std::size_t peak = std::max_element(f.begin(), f.end()) - f.begin();
    EXPECT_TRUE(run->edge[peak]) << "peak F " << f[peak] << " at voxel " << peak;
}

TEST_F(DemoPipeline, EveryMapHasAPreviewThatIsAValidPng) {
    // ASSERT stops at the first missing map, since its preview and log line would fail too.
    for (const std::string& name : kMaps) {
        ASSERT_TRUE(fs::exists(data->path(name))) << name;
        expectValidPng(data->path(name + ".png"));
        EXPECT_THAT(compared->err, HasSubstr("quorvis: saved " + name + ".png\n"));
    }
}

TEST_F(DemoPipeline, TheSummaryFollowsTheLogWithARowPerSavedFile) {
    const std::string& out = compared->out;
    // The leading newline ties the heading to the start of a line; the summary must come after the
    // plug-in's finishing line.
    const std::size_t summary = out.find("\nSummary of the saved files");
    ASSERT_NE(summary, std::string::npos) << out;
    EXPECT_GT(summary, out.find("Tandrel>  Plugin finished!"));
    // The voxels whose time course stays above 100, counted here from the generated run.
    const std::size_t voxels = run->geometry.voxelCount();
    std::size_t analysed = 0;
    for (std::size_t v = 0; v < voxels; ++v) {
        float smallest = run->timeCourses[v];
        for (int t = 1; t < run->geometry.volumes; ++t) {
            smallest = std::min(smallest, run->timeCourses[v + voxels * t]);
        }
        analysed += smallest > 100.0f;
    }
    for (const std::string& name : kMaps) {
        // Each row holds the map's name, the analysed count, three numbers in plain or exponent
        // form, and a final 0.
        EXPECT_THAT(out, testing::ContainsRegex("\n" + name + " +" + std::to_string(analysed) +
                                                " +[-0-9.e+]+ +[-0-9.e+]+ +[-0-9.e+]+ +0\n"));
    }
    for (const char* model : {"1", "2"}) {
        const std::string residual = std::string("demo_bold_min_confounds_of_demo_model-") + model;
        // Each model's residual run is listed as its .fmr file with 60 volumes and its .stc file.
        EXPECT_THAT(out,
                    testing::ContainsRegex("\n" + residual + ".fmr +60  " + residual + ".stc\n"));
    }
}

TEST_F(DemoPipeline, APreviewThatCannotBeWrittenFailsTheRunButNotTheOthers) {
    // A fresh folder holds just the inputs, and a directory sits where model 2's R2adj preview
    // must go, so that preview cannot be written.
    const TempFolder folder;
    fs::create_directory(folder.path("designs"));
    for (const std::string& name : kInputs) fs::copy_file(data->path(name), folder.path(name));
    const std::string blocked = "designs/demo_model-2_R2adj.map";
    fs::create_directory(folder.path(blocked + ".png"));

    const ProcessResult result = compareEverything(folder);
    // The run fails with 1, yet every map is still written, every other preview is a valid PNG,
    // and the blocked map still gets its summary row.
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("quorvis: preview of " + blocked + ": cannot replace " +
                                      blocked + ".png: Is a directory\n"));
    for (const std::string& name : kMaps) {
        EXPECT_TRUE(fs::exists(folder.path(name))) << name;
        if (name != blocked) expectValidPng(folder.path(name + ".png"));
    }
    EXPECT_THAT(result.out, HasSubstr("\n" + blocked + " "));
}

}  // namespace
}  // namespace demo
