// The participant and group levels on a small preprocessed dataset, each run compared through the
// real plug-in in a process of its own: the derivative tree and its names, the summary rows, a
// second call that changes no byte, the same bytes with one process or two and with two jobs
// sharing the output folder, and a broken run that fails only itself.

#include "host/bids/participant_level.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nifti1_io.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <sstream>

#include "host/bids/group_level.h"
#include "host/bids/output_files.h"
#include "tests/bids/bids_fixture.h"
#include "tests/host/host_test_support.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Every file of a folder with its bytes and time stamp, by relative path.
using Snapshot = std::map<std::string, std::pair<std::string, fs::file_time_type>>;

// Keyed by the generic path relative to the root, so two output folders can be compared file by
// file.
Snapshot snapshot(const fs::path& root) {
    Snapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), root).generic_string()] = {*readExisting(entry.path()),
                                                                    entry.last_write_time()};
    }
    return files;
}

// Writes the fixture study under "study" and keeps its BOLD files in the fixture's order, so a
// test can damage a chosen run.
class ParticipantLevelTest : public testing::Test {
  protected:
    void SetUp() override { bolds = bids_test::writeFixtureDataset(dataset()); }

    fs::path dataset() const { return fs::path(folder.root()) / "study"; }

    // The output folder is named under the temporary root, so calling settings again with the same
    // name locates it again. Each call also gets fresh fixture designs, with an FDR q of 0.05 and
    // the report turned on.
    ParticipantSettings settings(const std::string& output, int processes = 1) const {
        ParticipantSettings settings;
        settings.query.bidsDir = dataset();
        settings.query.derivativesDir = dataset() / "derivatives" / "fmriprep";
        settings.comparison.outputDir = fs::path(folder.root()) / output;
        settings.comparison.pluginPath = TANDREL_PATH;
        settings.comparison.designs = bids_test::fixtureDesigns();
        settings.comparison.fdrQ = 0.05;
        settings.comparison.report = true;
        settings.processes = processes;
        return settings;
    }

    // Keeps what the level wrote to its log in `log` for the assertions that follow.
    LevelResult participant(const ParticipantSettings& settings) {
        std::ostringstream log;
        const LevelResult result = runParticipantLevel(settings, log, false);
        this->log = log.str();
        return result;
    }

    host_test::TempFolder folder;
    std::vector<fs::path> bolds;
    std::string log;
};

TEST_F(ParticipantLevelTest, WritesTheDerivativeTreeUnderBidsNames) {
    const LevelResult result = participant(settings("out", 2));
    EXPECT_EQ(result.runs, 8u);
    EXPECT_EQ(result.failed, 0u) << log;
    // Per-run files under sub/[ses]/func: tsnr and r2adj maps for each of the two models, the
    // FDR-thresholded F map and seven comparison maps. That is 12 maps, each as .nii.gz and .json,
    // plus the two designs, summary.tsv, stats.json and report.html.
    const std::regex perRun(
        "sub-0[1-3]/(ses-[12]/)?func/sub-0[1-3](_ses-[12])?_task-blocks_run-[12]_space-"
        "MNI152NLin2009cAsym_((desc-model[12]_stat-(tsnr|r2adj)|desc-fdr_stat-F|"
        "stat-(dtsnr|dr2adj|F|z|p|daic|dbic))_statmap\\.(nii\\.gz|json)|desc-model[12]_design\\."
        "sdm|"
        "summary\\.tsv|stats\\.json|report\\.html)");
    // The only other files allowed are the dataset description, summary.json, .bidsignore and one
    // log per run.
    const std::regex datasetLevel(
        "dataset_description\\.json|summary\\.json|\\.bidsignore|logs/sub-0[1-3](_ses-[12])?_"
        "task-blocks_run-[12]_space-MNI152NLin2009cAsym_log\\.txt");
    std::size_t perRunFiles = 0;
    for (const auto& [path, file] : snapshot(settings("out").comparison.outputDir)) {
        const bool runFile = std::regex_match(path, perRun);
        EXPECT_TRUE(runFile || std::regex_match(path, datasetLevel)) << path;
        // The bool adds 0 or 1.
        perRunFiles += runFile;
    }
    // 12 maps x 2 files + 2 designs + 3 single files = 29 per run, and 8 x 29 = 232 in all.
    EXPECT_EQ(perRunFiles, 8u * (12 * 2 + 2 + 1 + 1 + 1));

    const fs::path func = settings("out").comparison.outputDir / "sub-02" / "ses-2" / "func";
    // The 0 reads the header only, which is enough for the intent code and the x size (12, the
    // fixture's dimX).
    nifti_image* fmap = nifti_image_read(
        (func / "sub-02_ses-2_task-blocks_run-1_space-MNI152NLin2009cAsym_stat-F_statmap.nii.gz")
            .string()
            .c_str(),
        0);
    ASSERT_NE(fmap, nullptr);
    EXPECT_EQ(fmap->intent_code, NIFTI_INTENT_FTEST);
    EXPECT_EQ(fmap->nx, 12);
    nifti_image_free(fmap);
    // The sidecar names its statistic and its source BOLD file, given relative to the derivatives
    // root.
    const auto sidecar = readExisting(func /
                                      "sub-02_ses-2_task-blocks_run-1_space-MNI152NLin2009cAsym_"
                                      "desc-model1_stat-tsnr_statmap.json");
    ASSERT_TRUE(sidecar);
    EXPECT_THAT(*sidecar, HasSubstr("\"Statistic\": \"tsnr\""));
    EXPECT_THAT(
        *sidecar,
        HasSubstr(
            "sub-02/ses-2/func/"
            "sub-02_ses-2_task-blocks_run-1_space-MNI152NLin2009cAsym_desc-preproc_bold.nii.gz"));

    // The demo's story in every run: model 2 takes out motion and drift, so it wins.
    const std::vector<SummaryRow> rows = collectSummaries(settings("out").comparison.outputDir);
    ASSERT_EQ(rows.size(), 8u);
    // The rows come back in name order, so the first sub-02 session-1 run is third.
    EXPECT_EQ(rows[2].at("ses"), "1");
    for (const SummaryRow& row : rows) {
        EXPECT_GT(std::stod(row.at("median_tsnr_model2")), std::stod(row.at("median_tsnr_model1")));
        EXPECT_GT(std::stod(row.at("share_dtsnr_positive")), 0.5);
        EXPECT_GT(std::stoi(row.at("analysed_voxels")), 100);
        // n_volumes is the cell the fixture's design maker set from its 40-volume demo runs.
        EXPECT_EQ(row.at("n_volumes"), "40");
        EXPECT_EQ(row.at("nested"), "true");
        EXPECT_GT(std::stod(row.at("share_fdr_significant")), 0.1);
        EXPECT_GT(std::stod(row.at("share_dbic_negative")), 0.1);
        EXPECT_GT(std::stod(row.at("effective_df")), 5.0);
        EXPECT_NE(row.at("rho"), "n/a");
    }
}

// Runs the participant level with two processes, then again with one, with a group level after
// each. The snapshot includes time stamps, so equality means no file was rewritten and the process
// count changed no byte.
TEST_F(ParticipantLevelTest, ASecondCallAndAnotherProcessCountChangeNoByte) {
    participant(settings("out", 2));
    std::ostringstream groupLog;
    runGroupLevel(settings("out").comparison.outputDir, groupLog);
    const Snapshot first = snapshot(settings("out").comparison.outputDir);
    EXPECT_EQ(participant(settings("out", 1)).failed, 0u);
    runGroupLevel(settings("out").comparison.outputDir, groupLog);
    EXPECT_TRUE(first == snapshot(settings("out").comparison.outputDir));
}

// "single" is one job over every participant. "shared" is two forked jobs running together on the
// same folder, with labels 01 and 03 in one and 02 in the other. Each child exits 1 if any of its
// runs failed.
TEST_F(ParticipantLevelTest, TwoJobsSharingTheOutputFolderGiveWhatOneJobGives) {
    participant(settings("single"));
    std::vector<pid_t> jobs;
    for (const std::vector<std::string>& labels :
         {std::vector<std::string>{"01", "03"}, std::vector<std::string>{"02"}}) {
        ParticipantSettings job = settings("shared");
        job.query.participants = labels;
        const pid_t child = fork();
        if (child == 0) {
            std::ostringstream quiet;
            _exit(runParticipantLevel(job, quiet, false).failed == 0 ? 0 : 1);
        }
        jobs.push_back(child);
    }
    for (const pid_t job : jobs) {
        int status = 0;
        waitpid(job, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ostringstream groupLog;
    runGroupLevel(settings("single").comparison.outputDir, groupLog);
    runGroupLevel(settings("shared").comparison.outputDir, groupLog);
    Snapshot single = snapshot(settings("single").comparison.outputDir);
    Snapshot shared = snapshot(settings("shared").comparison.outputDir);
    // Equal sizes are checked first, because indexing `shared` with a path it lacks would insert
    // an empty entry.
    ASSERT_EQ(single.size(), shared.size());
    for (const auto& [path, file] : single) {
        // The logs name the folder they were written in; everything else is the same.
        if (path.rfind("logs/", 0) == 0) continue;
        // Only bytes are compared: the two folders were written separately, so their time stamps
        // differ.
        EXPECT_TRUE(file.first == shared[path].first) << path;
    }
}

TEST_F(ParticipantLevelTest, ABrokenRunFailsOnlyItselfAndIsNamed) {
    // The fourth BOLD file, sub-02 session 1 run 2, now holds text that cannot be read as an
    // image.
    host_test::writeFile(bolds[3].string(), "not a NIfTI file");
    const LevelResult result = participant(settings("out", 2));
    EXPECT_EQ(result.failed, 1u);
    EXPECT_THAT(log,
                HasSubstr("sub-02_ses-1_task-blocks_run-2_space-MNI152NLin2009cAsym: FAILED: "));
    const fs::path output = settings("out").comparison.outputDir;
    std::ostringstream groupLog;
    runGroupLevel(output, groupLog);
    EXPECT_EQ(collectSummaries(output).size(), 7u);
    // One header line and then one row per failure: the run's prefix, its BOLD file relative to
    // the derivatives, and the error.
    const std::string failures = *readExisting(output / "group" / "failures.tsv");
    EXPECT_THAT(failures,
                testing::StartsWith("run\tbold\terror\n"
                                    "sub-02_ses-1_task-blocks_run-2_space-MNI152NLin2009cAsym\t"
                                    "sub-02/ses-1/func/"));
    // Two newlines mean the header and exactly one failure.
    EXPECT_EQ(std::count(failures.begin(), failures.end(), '\n'), 2);
    EXPECT_THAT(groupLog.str(), HasSubstr("7 runs, 1 failed"));
}

TEST_F(ParticipantLevelTest, TheGroupLevelAveragesMapsInTheSharedSpaceAndReportsTheRuns) {
    participant(settings("out", 2));
    const fs::path output = settings("out").comparison.outputDir;
    std::ostringstream groupLog;
    runGroupLevel(output, groupLog);
    EXPECT_THAT(groupLog.str(), HasSubstr("3 group maps"));
    // The mean, voxel by voxel, of the runs' maps as nifti_clib reads them.
    std::vector<std::vector<float>> runs;
    for (const auto& entry : fs::recursive_directory_iterator(output)) {
        const std::string name = entry.path().filename().string();
        if (name.find("_stat-dtsnr_statmap.nii.gz") == std::string::npos ||
            name.rfind("sub-", 0) != 0) {
            continue;
        }
        nifti_image* image = nifti_image_read(entry.path().string().c_str(), 1);
        ASSERT_NE(image, nullptr);
        const auto* values = static_cast<const float*>(image->data);
        runs.emplace_back(values, values + image->nvox);
        nifti_image_free(image);
    }
    ASSERT_EQ(runs.size(), 8u);
    nifti_image* mean = nifti_image_read(
        (output / "group" / "space-MNI152NLin2009cAsym_desc-mean_stat-dtsnr_statmap.nii.gz")
            .string()
            .c_str(),
        1);
    ASSERT_NE(mean, nullptr);
    ASSERT_EQ(mean->nvox, runs[0].size());
    // Every 37th voxel is checked against the plain mean of the eight runs.
    for (std::size_t i = 0; i < mean->nvox; i += 37) {
        double sum = 0.0;
        for (const auto& run : runs) sum += run[i];
        EXPECT_NEAR(static_cast<const float*>(mean->data)[i], sum / 8.0, 1e-4) << i;
    }
    nifti_image_free(mean);

    const std::string report = *readExisting(output / "group" / "report.html");
    for (const char* section :
         {"id=\"strips\"", "id=\"ranking\"", "id=\"sanity\"", "id=\"failures\"", "id=\"maps\""}) {
        EXPECT_THAT(report, HasSubstr(section));
    }
    // The ranking sentence counts runs where model 2's median tSNR is higher.
    EXPECT_THAT(report, HasSubstr("Model 2 has the higher median tSNR in <b>8 of 8</b> runs"));
    // The sanity table flags the one run the fixture gave a mean FD of 0.7 mm, above the 0.5 mm
    // limit.
    EXPECT_THAT(report, HasSubstr("<td>sub-03_task-blocks_run-2_space-MNI152NLin2009cAsym</td>"
                                  "<td>mean FD 0.7 mm &gt; 0.5 mm</td>"));
    // No "http" anywhere means the report refers to nothing outside the file.
    EXPECT_THAT(report, testing::Not(HasSubstr("http")));
}

// Only sub-03's two runs run. The log counts them, and no output folder is made for the other
// participants.
TEST_F(ParticipantLevelTest, ParticipantLabelsSelectExactlyTheirRuns) {
    ParticipantSettings only = settings("out");
    only.query.participants = {"03"};
    EXPECT_EQ(participant(only).runs, 2u);
    const fs::path output = only.comparison.outputDir;
    EXPECT_TRUE(fs::exists(output / "sub-03"));
    EXPECT_FALSE(fs::exists(output / "sub-01"));
    EXPECT_FALSE(fs::exists(output / "sub-02"));
    EXPECT_THAT(log, HasSubstr("2 runs of 1 participant"));
}

}  // namespace
}  // namespace host::bids
