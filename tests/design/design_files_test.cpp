// Designs built from the demo's BIDS-like run and written to disk, read back as the comparison
// reads them: the plug-in's SDM reader must see the values, names and confound marker the builder
// made, and model 1 must lie in model 2's column space after the round trip through the files.

#include "host/design/design_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "demo/demo_files.h"
#include "host/design/run_designs.h"
#include "sdm/design_matrix.h"
#include "tests/host/host_test_support.h"

namespace host::design {
namespace {

using Columns = std::vector<std::vector<double>>;

// The run length used both for the demo data and for the header that the test's callback returns,
// so the SDM's data-point count and the sidecar's NumberOfVolumes can be checked against one
// value.
constexpr int kVolumes = 40;

// Streams the file's whole buffer into a string. A file that cannot be opened gives an empty
// string rather than an exception, so a missing TSV or JSON shows up as a failed comparison or
// parse.
std::string contents(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// How far `y` lies from the span of `basis`: |y - projection| / |y|, by modified Gram-Schmidt
// with a second pass, in double precision.
double relativeResidual(std::vector<double> y, Columns basis) {
    // The norm is taken before `project` changes `y` in place, because the result divides the
    // final remainder by the original length.
    double norm = 0.0;
    for (double v : y) norm += v * v;
    norm = std::sqrt(norm);
    Columns orthonormal;
    // Subtracts from `v` its component along each `q` in turn, each dot product using the already
    // reduced `v`. It assumes every `q` has unit length and the size of `v`.
    const auto project = [](std::vector<double>& v, const Columns& onto) {
        for (const auto& q : onto) {
            double dot = 0.0;
            for (std::size_t i = 0; i < v.size(); ++i) dot += q[i] * v[i];
            for (std::size_t i = 0; i < v.size(); ++i) v[i] -= dot * q[i];
        }
    };
    // `basis` is a by-value copy, so each column is reduced in place without touching the caller's
    // data. The second projection removes the rounding error the first leaves when a column lies
    // almost inside the span.
    for (auto& column : basis) {
        project(column, orthonormal);
        project(column, orthonormal);
        double length = 0.0;
        for (double v : column) length += v * v;
        // A column whose remaining squared length is below 1e-20 (length below 1e-10) depends on
        // the columns already kept. Skipping it stops a division by a near-zero length, for
        // example when both models hold a constant.
        if (length < 1e-20) continue;
        for (double& v : column) v /= std::sqrt(length);
        orthonormal.push_back(column);
    }
    // Reduce `y` the same way; what is left lies outside the span. Example: y = (3, 4) and basis
    // {(1, 0)} give norm 5 and remainder (0, 4), so the result is 0.8.
    project(y, orthonormal);
    project(y, orthonormal);
    double rest = 0.0;
    for (double v : y) rest += v * v;
    return std::sqrt(rest) / norm;
}

// Widens each column of a matrix read from disk to double, keeping column order, so the residuals
// are computed in double precision from the file's stored values.
Columns columnsOf(const sdm::DesignMatrix& design) {
    Columns columns;
    for (const auto& column : design.columns) columns.emplace_back(column.begin(), column.end());
    return columns;
}

// The designs are built once per suite. `folder` and `result` are static, created in
// SetUpTestSuite and deleted in TearDownTestSuite, and all three tests read them without changing
// them.
class DesignFilesTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = new host_test::TempFolder;
        demo::DemoOptions options;
        options.dimX = 16;
        options.dimY = 16;
        options.dimZ = 8;
        options.volumes = kVolumes;
        // Writes the run, events and confounds files on a 16 x 16 x 8 grid with kVolumes volumes.
        // The prefix becomes the run name checked in the first test.
        const demo::DemoFiles files = demo::writeDemoData(options, folder->root(), "sub-01_task-x");
        RunDesignRequest request;
        request.run = files.run.string();
        request.events = files.events.string();
        request.confounds = files.confounds.string();
        // Each entry pairs a name, an expression and an option label. Model 2 repeats model 1's
        // task and motion terms and adds more confounds, which is what makes the nesting test
        // below hold.
        request.models = {
            {"model-1", "task+motion=basic", "--model1"},
            {"model-2", "task+motion=full+high_pass+wm_csf+scrub=0.3,1.2", "--model2"}};
        request.outDir = folder->path("designs");
        // The header callback ignores the path and returns kVolumes volumes with 2.0, the same
        // repetition time the sidecar test expects under Timing.
        result = new RunDesignResult(designRun(request, [](const std::string&) {
            return RunHeader{kVolumes, 2.0, 8};
        }));
    }
    static void TearDownTestSuite() {
        delete result;
        delete folder;
    }

    static inline host_test::TempFolder* folder = nullptr;
    static inline RunDesignResult* result = nullptr;
};

TEST_F(DesignFilesTest, ThePluginsReaderSeesTheDesignAsBuilt) {
    // ASSERT rather than EXPECT, because the loop below indexes `files[m]` and `designs[m]` for m
    // = 0 and 1.
    ASSERT_EQ(result->files.size(), 2u);
    EXPECT_EQ(result->runName, "sub-01_task-x");
    for (std::size_t m = 0; m < 2; ++m) {
        const Design& built = result->designs[m];
        const DesignFiles& files = result->files[m];
        EXPECT_EQ(files.sdm.filename(), "sub-01_task-x_model-" + std::to_string(m + 1) + ".sdm");
        // Reads the file back through the plug-in's reader. Values are compared at float precision
        // with EXPECT_FLOAT_EQ, because the built doubles are cast to float first.
        const sdm::DesignMatrix read(files.sdm.string());
        ASSERT_EQ(read.nrOfPredictors.value, static_cast<int>(built.columns.size()));
        ASSERT_EQ(read.nrOfDataPoints.value, kVolumes);
        // The marker is one-based. Column 0 is the task regressor and column 1 is the first
        // confound (trans_x in model 2), so both models give 2.
        EXPECT_EQ(read.firstConfoundPredictor.value, 2);
        EXPECT_TRUE(read.hasConstant());
        for (std::size_t p = 0; p < built.columns.size(); ++p) {
            EXPECT_EQ(read.predictorNames[p], built.columns[p].name);
            for (int t = 0; t < kVolumes; ++t) {
                EXPECT_FLOAT_EQ(read.columns[p][t], static_cast<float>(built.columns[p].values[t]))
                    << built.columns[p].name << ", volume " << t;
            }
        }
        // The TSV copy: a header row of the names, then the SDM's numbers.
        std::istringstream tsv(contents(files.tsv));
        std::string line;
        std::getline(tsv, line);
        std::string names;
        // Joins the names with single tabs and no leading tab, which is the exact header row the
        // TSV must have.
        for (const auto& column : built.columns) names += (names.empty() ? "" : "\t") + column.name;
        EXPECT_EQ(line, names);
        // `t` counts data rows after the header. Each cell is parsed with stof and must equal the
        // SDM's float exactly, so the TSV text has to reproduce every float without loss.
        for (int t = 0; std::getline(tsv, line); ++t) {
            std::istringstream row(line);
            for (std::size_t p = 0; p < built.columns.size(); ++p) {
                std::string cell;
                std::getline(row, cell, '\t');
                EXPECT_EQ(std::stof(cell), read.columns[p][t]);
            }
        }
    }
    const Design& second = result->designs[1];
    // Model 2's order is: task first, motion from index 1, a spike regressor just before the
    // constant, and the constant last.
    EXPECT_EQ(second.columns[1].name, "trans_x");
    EXPECT_EQ(second.columns.back().name, "Constant");
    EXPECT_THAT(second.columns[second.columns.size() - 2].name, testing::StartsWith("spike_"));
}

TEST_F(DesignFilesTest, Model1LiesInModel2sColumnSpaceAfterTheRoundTrip) {
    // Both models are reread from their SDM files, so nesting is checked on stored float values;
    // hence the 1e-6 tolerance rather than zero.
    const Columns model1 = columnsOf(sdm::DesignMatrix(result->files[0].sdm.string()));
    const Columns model2 = columnsOf(sdm::DesignMatrix(result->files[1].sdm.string()));
    for (std::size_t p = 0; p < model1.size(); ++p) {
        EXPECT_LE(relativeResidual(model1[p], model2), 1e-6) << "model 1 column " << p;
    }
    // A column of model 2 alone (trans_x_derivative1) is far from model 1's space.
    EXPECT_GT(relativeResidual(model2[7], model1), 0.1);
    // `designRun` itself reports the nesting in its notes, in addition to the numeric check above.
    EXPECT_THAT(result->notes, testing::Contains("model-1 is nested in model-2"));
}

TEST_F(DesignFilesTest, TheSidecarRecordsInputsChoicesAndColumns) {
    const auto json = nlohmann::json::parse(contents(result->files[1].json));
    EXPECT_EQ(json["ModelExpression"], "task+motion=full+high_pass+wm_csf+scrub=0.3,1.2");
    // The sets are listed with defaults filled in: the bare `wm_csf` becomes `wm_csf=basic`, while
    // the explicit `motion=full` and `scrub=0.3,1.2` stay as written.
    EXPECT_EQ(json["ConfoundSets"],
              nlohmann::json({"motion=full", "high_pass", "wm_csf=basic", "scrub=0.3,1.2"}));
    // Exactly one BOLD sidecar fed the timing for this run.
    EXPECT_EQ(json["Inputs"]["Sidecars"].size(), 1u);
    EXPECT_EQ(json["Timing"]["RepetitionTime"], 2.0);
    EXPECT_EQ(json["Timing"]["NumberOfVolumes"], kVolumes);
    EXPECT_EQ(json["HRF"]["Model"], "spm");
    EXPECT_EQ(json["NaFill"], "zero");
    // The same one-based marker as the SDM header, so the two files agree on where the confounds
    // begin.
    EXPECT_EQ(json["FirstConfoundPredictor"], 2);
    EXPECT_EQ(json["Files"]["SDM"], "sub-01_task-x_model-2.sdm");
    const auto& columns = json["Columns"];
    ASSERT_EQ(columns.size(), result->designs[1].columns.size());
    EXPECT_EQ(columns[0]["Kind"], "task");
    EXPECT_EQ(columns[1]["Source"], "motion=full");
    EXPECT_EQ(columns.back()["Kind"], "constant");
}

TEST(DesignValueTest, NineSignificantDigitsWithOneDigitBeforeThePoint) {
    // Negative zero prints without a sign, so a column of zeros and negative zeros gives identical
    // text.
    EXPECT_EQ(designValue(0.0), "0.00000000e+00");
    EXPECT_EQ(designValue(-0.0), "0.00000000e+00");
    EXPECT_EQ(designValue(1.0), "1.00000000e+00");
    EXPECT_EQ(designValue(-1234.56789012), "-1.23456789e+03");
    EXPECT_EQ(designValue(1e-7 / 3), "3.33333333e-08");
    // Every float survives the text.
    for (const float value : {0.1f, -7.654321e-5f, 3.4e38f, 1.17549435e-38f, 16777215.0f}) {
        // Nine significant digits let each listed float, including the largest and smallest normal
        // magnitudes, parse back to the exact same value; the TSV comparison above relies on this.
        EXPECT_EQ(std::stof(designValue(value)), value) << value;
    }
}

}  // namespace
}  // namespace host::design
