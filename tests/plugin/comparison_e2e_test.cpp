// The comparison end to end: the real host program loads the real plug-in, opens a generated run
// and compares its two designs with every switch on. Every file the host writes is checked against
// the same comparison computed in this process, to the bit.

#include <gtest/gtest.h>
#include <nifti1.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compare/model_setup.h"
#include "compare/voxel_analysis.h"
#include "contract/intensity_floor.h"
#include "demo/demo_files.h"
#include "plugin/map_output.h"
#include "tests/compare/test_data.h"
#include "tests/sdm/sdm_files.h"

namespace plugin {
namespace {

using namespace compare;

// The grid and run length that the host's log line must report as "20 x 16 x 8 x 120"; kVolumes −
// 9 gives the F map's second degree of freedom, 111.
constexpr int kDimX = 20, kDimY = 16, kDimZ = 8, kVolumes = 120;
// There are 20·16·8 = 2560 voxels per volume, so volume t starts at float t·2560 of the run image.
constexpr int kVoxels = kDimX * kDimY * kDimZ;

// A NIfTI-1 single file, gzip-compressed or not, as the bytes of its header and its float image.
struct NiftiFile {
    nifti_1_header header{};
    std::vector<float> values;
};

// Reads the whole file through gzread, which also passes plain uncompressed files through, in 64
// KiB chunks. It copies the first sizeof(header) bytes into the header and treats everything from
// vox_offset to the end as floats. It throws when the file cannot be opened or is shorter than a
// header.
NiftiFile readNifti(const std::filesystem::path& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (file == nullptr) throw std::runtime_error("cannot open " + path.string());
    std::string bytes;
    char buffer[1 << 16];
    // gzread returns 0 at the end and a negative value on error, and either one ends the loop.
    for (int got; (got = gzread(file, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    gzclose(file);
    NiftiFile nifti;
    if (bytes.size() < sizeof nifti.header) throw std::runtime_error("short " + path.string());
    std::memcpy(&nifti.header, bytes.data(), sizeof nifti.header);
    // vox_offset is a float field in the NIfTI-1 header, so it is cast before it is used as a byte
    // index.
    const auto offset = static_cast<std::size_t>(nifti.header.vox_offset);
    // The integer division drops any trailing bytes that do not make up a whole float.
    nifti.values.resize((bytes.size() - offset) / sizeof(float));
    std::memcpy(nifti.values.data(), bytes.data() + offset, nifti.values.size() * sizeof(float));
    return nifti;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Compares bytes, not float values, so a NaN matches only the identical NaN pattern and −0 differs
// from +0; a size other than count also fails.
bool sameBits(const std::vector<float>& a, const float* b, std::size_t count) {
    return a.size() == count && std::memcmp(a.data(), b, count * sizeof(float)) == 0;
}

// One generated data set and one run of the host over it, shared by the checks below.
class ComparisonEndToEnd : public ::testing::Test {
  protected:
    // Runs once before every test of the suite: it writes the demo run and both designs, snapshots
    // the run's bytes, then runs the real host once with all nine switches. Every test only
    // inspects what this one run left behind.
    static void SetUpTestSuite() {
        folder = new sdm::test::TempDir;
        demo::DemoOptions options;
        options.dimX = kDimX;
        options.dimY = kDimY;
        options.dimZ = kDimZ;
        options.volumes = kVolumes;
        options.rawDrift = true;
        files = demo::writeDemoData(options, folder->path(), "demo");
        // The snapshot is taken before the host starts, so RunOnDiskIsUntouched can compare the
        // file against it afterwards.
        runBefore = new std::string(fileText(files.run));

        // The host path and every file path are wrapped in single quotes for the shell, so folders
        // with spaces survive.
        std::string command = std::string("'") + TANDREL_QUORVIS_PATH + "'";
        // The seven map switches and the two residual switches are all set to 1.
        for (const char* name : {"tSNR1", "tSNR2", "tSNR3", "R2adj1", "R2adj2", "R2adj3", "Fmap",
                                 "residuals1", "residuals2"}) {
            command += std::string(" --set ") + name + "=1";
        }
        // The task design becomes model 1 and the full design model 2; this is the order in which
        // expected() passes them to analyseVoxels.
        command += " --set 'sdmfile1=" + files.taskModel.string() + "'";
        command += " --set 'sdmfile2=" + files.fullModel.string() + "'";
        command += " --task start '" + files.run.string() + "'";
        // Standard output goes to log.txt, which is parsed for the log pane's lines, and standard
        // error goes to messages.txt, which is shown when the exit status is not 0.
        command += " > '" + (folder->path() / "log.txt").string() + "' 2> '" +
                   (folder->path() / "messages.txt").string() + "'";
        // A failing host does not stop the suite here; every test still runs, and the first test
        // reports the status.
        exitStatus = std::system(command.c_str());
    }

    static void TearDownTestSuite() {
        delete runBefore;
        delete folder;
    }

    // The comparison of the same designs on the same run, computed here.
    static ComparisonResult expected() {
        // Recomputes the comparison in-process from the same files the host read, so the saved
        // maps can be compared bit for bit.
        const NiftiFile run = readNifti(files.run);
        sdm::DesignMatrix task(files.taskModel.string()), full(files.fullModel.string());
        task.addConstantIfMissing();
        full.addConstantIfMissing();
        std::vector<const float*> volumes;
        // Each pointer points into run.values, which lives until analyseVoxels returns.
        for (int t = 0; t < kVolumes; ++t) volumes.push_back(run.values.data() + t * kVoxels);
        return analyseVoxels(setupModel(task), setupModel(full), kDimX, kDimY, kDimZ, kVolumes,
                             volumes.data(), contract::kIntensityFloor, true, true);
    }

    static std::filesystem::path output(const std::string& name) { return folder->path() / name; }

    // These are static members set up once and shared by every test; the folder and the snapshot
    // are heap objects created in SetUpTestSuite.
    static inline sdm::test::TempDir* folder = nullptr;
    static inline demo::DemoFiles files;
    static inline std::string* runBefore = nullptr;
    // The value stays −1 if the host was never run.
    static inline int exitStatus = -1;
};

TEST_F(ComparisonEndToEnd, HostSucceedsAndTheLogHasEveryLineInOrder) {
    EXPECT_EQ(exitStatus, 0) << fileText(output("messages.txt"));
    std::vector<std::string> lines;
    std::istringstream log(fileText(output("log.txt")));
    // Only lines starting with "Tandrel>" are kept; the exact count and order then matter,
    // including the repeated "Start comparing models".
    for (std::string line; std::getline(log, line);) {
        // The log pane's lines; the host's summary of the saved files follows them.
        if (line.starts_with("Tandrel>")) lines.push_back(line);
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Tandrel>  Running...", "Tandrel>  Start comparing models",
                                        "Tandrel>  FMR size: 20 x 16 x 8 x 120",
                                        "Tandrel>  Start comparing models",
                                        "Tandrel>  Saving Residuals of confounds of demo_task.sdm",
                                        "Tandrel>  Saving Residuals of confounds of demo_full.sdm",
                                        "Tandrel>  Saving Maps...", "Tandrel>  Plugin finished!"}));
}

TEST_F(ComparisonEndToEnd, EveryMapIsSavedUnderItsNameWithItsTypeThresholdsAndValues) {
    const ComparisonResult result = expected();
    const numerics::Volume tSNRDiff = result.tSNR2 - result.tSNR1;
    const numerics::Volume r2adjDiff = result.R2adj2 - result.R2adj1;
    // The F map's upper threshold is derived from the expected F volume, as the host derives it
    // from its own.
    const float fUpper = fMapUpperThreshold(result.F);
    // This keeps the fixed lower threshold of 2 below the upper one, so the F map's expected range
    // is a real interval.
    ASSERT_GT(fUpper, 2.0f);
    const struct {
        const char* name;
        const numerics::Volume* volume;
        float lower, upper;
        short intent;
        float df1, df2;
    } maps[] = {
        {"demo_task_tSNR_residuals.map", &result.tSNR1, 5.0f, 100.0f, 0, 0, 0},
        {"demo_full_tSNR_residuals.map", &result.tSNR2, 5.0f, 100.0f, 0, 0, 0},
        {"demo_full_tSNR_diff_demo_task.map", &tSNRDiff, 1.0f, 20.0f, 0, 0, 0},
        {"demo_task_R2adj.map", &result.R2adj1, 0.1f, 0.5f, 0, 0, 0},
        {"demo_full_R2adj.map", &result.R2adj2, 0.1f, 0.5f, 0, 0, 0},
        {"demo_full_R2adj_diff_demo_task.map", &r2adjDiff, 0.05f, 0.5f, 0, 0, 0},
        // Task and constant against task, six motion series, drift and constant: 2 and 9.
        {"demo_full_Fval_diff_demo_task.map", &result.F, 2.0f, fUpper, NIFTI_INTENT_FTEST, 7,
         kVolumes - 9},
    };
    for (const auto& map : maps) {
        SCOPED_TRACE(map.name);
        ASSERT_TRUE(std::filesystem::exists(output(map.name)));
        const NiftiFile saved = readNifti(output(map.name));
        EXPECT_EQ(saved.header.dim[0], 3);
        EXPECT_EQ(saved.header.dim[1], kDimX);
        EXPECT_EQ(saved.header.dim[2], kDimY);
        EXPECT_EQ(saved.header.dim[3], kDimZ);
        EXPECT_EQ(saved.header.datatype, DT_FLOAT32);
        // Exact equality is intended, since the host stores the very float values listed here.
        EXPECT_EQ(saved.header.cal_min, map.lower);
        EXPECT_EQ(saved.header.cal_max, map.upper);
        EXPECT_EQ(saved.header.intent_code, map.intent);
        // Degrees of freedom are only checked on the F map; for the other maps they are not part
        // of the expectation.
        if (map.intent == NIFTI_INTENT_FTEST) {
            EXPECT_EQ(saved.header.intent_p1, map.df1);
            EXPECT_EQ(saved.header.intent_p2, map.df2);
        }
        EXPECT_TRUE(sameBits(saved.values, map.volume->data, kVoxels));
    }
}

TEST_F(ComparisonEndToEnd, EachResidualRunHoldsItsModelsCleanedCoursesAndTheDataElsewhere) {
    const ComparisonResult result = expected();
    const NiftiFile run = readNifti(files.run);
    const struct {
        const char* name;
        const KeptResiduals* kept;
    } runs[] = {{"demo_bold_min_confounds_of_demo_task", &result.keptResiduals1},
                {"demo_bold_min_confounds_of_demo_full", &result.keptResiduals2}};
    // With no analysed voxel, each residual run would equal the input data and the check below
    // would prove nothing.
    ASSERT_GT(result.analysedVoxels.size(), 0u);
    for (const auto& saved : runs) {
        SCOPED_TRACE(saved.name);
        const std::string stcName = std::string(saved.name) + ".stc";
        // The saved .fmr must name its own .stc file.
        EXPECT_NE(fileText(output(std::string(saved.name) + ".fmr")).find(stcName),
                  std::string::npos);
        // Starts from the raw data, because voxels that were not analysed keep their original
        // courses.
        std::vector<float> expectedValues = run.values;
        for (std::size_t v = 0; v < result.analysedVoxels.size(); ++v) {
            for (int t = 0; t < kVolumes; ++t) {
                // v indexes the kept courses, and analysedVoxels[v] gives that course's voxel in
                // each volume.
                expectedValues[t * kVoxels + result.analysedVoxels[v]] =
                    test::keptValue(*saved.kept, v, t);
            }
        }
        const NiftiFile stc = readNifti(output(stcName));
        EXPECT_EQ(stc.header.dim[4], kVolumes);
        EXPECT_TRUE(sameBits(stc.values, expectedValues.data(), expectedValues.size()));
    }
}

TEST_F(ComparisonEndToEnd, RunOnDiskIsUntouched) {
    // The run must be byte-identical to the snapshot taken before the host ran.
    EXPECT_TRUE(fileText(files.run) == *runBefore);
    EXPECT_FALSE(std::filesystem::exists(output("demo_bold.fmr")));
}

}  // namespace
}  // namespace plugin
