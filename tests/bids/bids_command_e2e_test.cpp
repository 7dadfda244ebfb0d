// `quorvis bids` as a user runs it, on a study written by make_demo_data: designs built from each
// run's events, confounds and sidecar; selection by label and filter file; a broken confounds
// table that fails only its run; a second call that changes nothing; and the usage errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "host/bids/group_level.h"
#include "host/bids/output_files.h"
#include "tests/host/host_test_support.h"
#include "tests/host/process_runner.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;
using host_test::ProcessResult;
using testing::HasSubstr;

// Each test gets a fresh temporary folder holding a demo study named "study", and every command
// runs with that folder as its working directory, so relative arguments such as "study", "out" and
// "filter.json" resolve inside it.
class BidsCommandTest : public testing::Test {
  protected:
    void SetUp() override {
        // The study has 12 x 12 x 6 voxels and 50 volumes per run. The ASSERT stops the test here
        // with the generator's stderr if writing the study fails, so no later step runs on a
        // partial dataset.
        const ProcessResult made =
            host_test::runProcess({MAKE_DEMO_DATA_PATH, "--bids-dataset", "--out", "study",
                                   "--dims", "12", "12", "6", "--volumes", "50"},
                                  folder.root());
        ASSERT_EQ(made.status, 0) << made.err;
    }

    // Taken by value so the prefix can be inserted in place. Each case then lists only the
    // BIDS-app arguments (dataset, output, level, options), and the executable, the plug-in option
    // and the "bids" subcommand come first.
    ProcessResult bids(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {QUORVIS_PATH, "--plugin", TANDREL_PATH, "bids"});
        return host_test::runProcess(arguments, folder.root());
    }

    // Reads the summary rows back from an output folder as "sub/ses/run" keys. A run without a
    // session shows "n/a" in place of the session label, as in "01/n/a/1". ElementsAre also checks
    // the order the rows come back in.
    std::vector<std::string> outputRuns(const std::string& output) {
        std::vector<std::string> runs;
        for (const SummaryRow& row : collectSummaries(folder.path(output))) {
            runs.push_back(row.at("sub") + "/" + row.at("ses") + "/" + row.at("run"));
        }
        return runs;
    }

    host_test::TempFolder folder;
};

TEST_F(BidsCommandTest, LabelsAndTheFilterFileSelectExactlyWhatTheySay) {
    // Labels are accepted with and without "sub-". The filter keeps only session 2, run 1. Of
    // sub-02 and sub-03, only sub-02 has sessions, so exactly one run, "02/2/1", is left.
    host_test::writeFile(folder.path("filter.json"), R"({"bold": {"session": "2", "run": 1}})");
    ProcessResult result = bids({"study", "out", "participant", "--participant-label", "sub-02",
                                 "03", "--bids-filter-file", "filter.json"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(outputRuns("out"), testing::ElementsAre("02/2/1"));
    // A separate output folder keeps these rows apart from the first call's. Subjects 01 and 03
    // have no sessions and two runs each, which gives four rows.
    result = bids(
        {"study", "labels", "participant", "--participant-label", "01", "sub-03", "--no-stats"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(outputRuns("labels"),
                testing::ElementsAre("01/n/a/1", "01/n/a/2", "03/n/a/1", "03/n/a/2"));
}

TEST_F(BidsCommandTest, ABrokenConfoundsTableFailsOnlyItsRunAndASecondCallChangesNothing) {
    // The confounds table of one run, sub-02 session 1 run 2. It belongs to no other run.
    const fs::path confounds = fs::path(folder.root()) /
                               "study/derivatives/fmriprep/sub-02/ses-1/func/"
                               "sub-02_ses-1_task-blocks_run-2_desc-confounds_timeseries.tsv";
    std::string text = host_test::readFile(confounds.string());
    // The 7 replaced characters are exactly "trans_x", so the tab after it stays and the table
    // keeps its column count. Only that header name changes.
    text.replace(text.find("trans_x\t"), 7, "trans_q");  // model 2's motion lacks a column
    host_test::writeFile(confounds.string(), text);

    // Exit status 1 means the level finished but some run failed. The last test shows that usage
    // errors give 2 instead.
    ProcessResult result = bids({"study", "out", "participant", "--nprocs", "2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("sub-02_ses-1_task-blocks_run-2_space-MNI152NLin2009cAsym: "
                                      "FAILED: "));
    EXPECT_THAT(result.err, HasSubstr("desc-confounds_timeseries.tsv"));
    EXPECT_THAT(result.out, HasSubstr("7 of 8 runs compared"));
    // The group level still succeeds with one failure. It counts only the 7 summaries that were
    // written and lists the failed run in failures.tsv.
    ASSERT_EQ(bids({"study", "out", "group"}).status, 0);
    EXPECT_EQ(outputRuns("out").size(), 7u);
    EXPECT_THAT(*readExisting(folder.path("out/group/failures.tsv")),
                HasSubstr("sub-02_ses-1_task-blocks_run-2_space-MNI152NLin2009cAsym\t"));

    // Every output file's bytes and modification time, by full path, taken before the repeated
    // calls.
    std::map<std::string, std::pair<std::string, fs::file_time_type>> before;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path("out"))) {
        if (entry.is_regular_file()) {
            before[entry.path().string()] = {*readExisting(entry.path()), entry.last_write_time()};
        }
    }
    // The broken run fails again, so the participant level still returns 1. The files of the runs
    // that did succeed must stay untouched.
    EXPECT_EQ(bids({"study", "out", "participant"}).status, 1);
    EXPECT_EQ(bids({"study", "out", "group"}).status, 0);
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.path("out"))) {
        if (!entry.is_regular_file()) continue;
        ++files;
        // A file that appeared since the snapshot is added to `before` here with empty bytes and a
        // default time, so the check below fails for it. A file that disappeared leaves `before`
        // larger than the count checked after the loop.
        const auto& [bytes, stamp] = before[entry.path().string()];
        EXPECT_TRUE(bytes == *readExisting(entry.path()) && stamp == entry.last_write_time())
            << entry.path();
    }
    EXPECT_EQ(files, before.size());
}

TEST_F(BidsCommandTest, TheClusterScriptRunsTheSameSelectionAndModels) {
    // With --slurm-array the command prints a job script instead of comparing. --chunk 2 packs two
    // participants per array task: 01, 02 and 03 become the tasks '01 02' and '03', which gives
    // --array=0-1. --nprocs 2 becomes --cpus-per-task=2.
    host_test::writeFile(folder.path("filter.json"), R"({"bold": {"run": 2}})");
    const ProcessResult result =
        bids({"study", "out", "participant", "--task", "blocks", "--space", "MNI152NLin2009cAsym",
              "--bids-filter-file", "filter.json", "--model2", "task+motion=basic", "--no-stats",
              "--nprocs", "2", "--chunk", "2", "--slurm-array"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("#SBATCH --array=0-1\n"));
    EXPECT_THAT(result.out, HasSubstr("#SBATCH --cpus-per-task=2\n"));
    EXPECT_THAT(result.out, HasSubstr("    '01 02'\n    '03'\n"));
    // The script's command line repeats every selection and model option, with the derivatives
    // folder and the filter file as absolute paths under the test folder.
    EXPECT_THAT(result.out, HasSubstr(" participant --derivatives " + folder.root() +
                                      "/study/derivatives/fmriprep --model1 task --model2 "
                                      "task+motion=basic --nprocs 2 --no-stats --task blocks "
                                      "--space MNI152NLin2009cAsym --bids-filter-file " +
                                      folder.root() + "/filter.json --participant-label"));
    EXPECT_TRUE(fs::is_directory(folder.path("out/logs/slurm")));
}

TEST_F(BidsCommandTest, RefusesWhatItCannotDoBeforeTouchingAnything) {
    // Each case pairs a command line that must exit with status 2 with a piece of the message it
    // must print on stderr.
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"study", "out", "both"}, "LEVEL"},
        {{"study", "out", "participant", "--nprocs", "0"}, "--nprocs"},
        {{"study", "out", "participant", "--fdr-q", "1.5"}, "between 0 and 1"},
        {{"study", "out", "participant", "--participant-label", "09"}, "sub-09"},
        {{"study", "out", "participant", "--task", "rest"}, "of task \"rest\""},
        {{"study", "out", "participant", "--bids-filter-file", "none.json"}, "none.json"},
        {{"study", "out", "group", "--write-slurm", "x.sbatch"}, "participant level"},
        {{"missing", "out", "participant"}, "no such BIDS dataset folder"},
        {{"study", "empty", "group"}, "run the participant level first"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = bids(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_THAT(result.err, HasSubstr(c.message));
    }
    // Only "out" is checked here. The last case uses its own folder, "empty", as a group-level
    // output that has no participant results.
    EXPECT_FALSE(fs::exists(folder.path("out")));
}

}  // namespace
}  // namespace host::bids
