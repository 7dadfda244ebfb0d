// Derivative files that change no byte when written again, dataset files that many jobs create
// at once, and what the summary table and the progress line say.

#include "host/bids/output_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "host/bids/dataset_files.h"
#include "host/bids/progress.h"
#include "host/bids/run_metrics.h"
#include "host/bids/summary_table.h"
#include "host/files/atomic_file.h"
#include "tests/host/host_test_support.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// writeIfChanged creates the missing parent folders and returns true only when it wrote. Identical
// content is left alone along with its time stamp. Empty content still makes a real file, so
// readExisting gives "" for it and an empty optional for a path that does not exist. A second
// removeIfPresent on a file already gone does not throw.
TEST(OutputFiles, WritesOnlyWhatChangedAndLeavesTheTimeStampOfTheRest) {
    host_test::TempFolder folder;
    const fs::path path = fs::path(folder.root()) / "sub-01" / "func" / "a.tsv";
    EXPECT_TRUE(writeIfChanged(path, "one\n"));
    const auto stamp = fs::last_write_time(path);
    EXPECT_FALSE(writeIfChanged(path, "one\n"));
    EXPECT_EQ(fs::last_write_time(path), stamp);
    EXPECT_TRUE(writeIfChanged(path, ""));
    EXPECT_EQ(readExisting(path), "");
    EXPECT_FALSE(writeIfChanged(path, ""));
    EXPECT_EQ(readExisting(fs::path(folder.root()) / "none"), std::nullopt);
    removeIfPresent(path);
    removeIfPresent(path);
    EXPECT_FALSE(fs::exists(path));
}

// Eight forked children call prepareOutputDataset at the same moment on one folder. Each child
// reports only through its exit status, 0 unless it threw. _exit skips the destructors and exit
// handlers copied from the test process.
TEST(OutputFiles, JobsStartingAtOnceCreateTheDatasetFilesOnceAndAllSucceed) {
    host_test::TempFolder folder;
    const fs::path output = fs::path(folder.root()) / "out";
    std::vector<pid_t> children;
    for (int job = 0; job < 8; ++job) {
        const pid_t child = fork();
        if (child == 0) {
            try {
                prepareOutputDataset(output);
                _exit(0);
            } catch (...) {
                _exit(1);
            }
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Afterwards the description holds exactly the expected text, and no file with "draft" in its
    // name is left in the folder.
    EXPECT_EQ(readExisting(output / "dataset_description.json"), datasetDescriptionText());
    for (const auto& entry : fs::directory_iterator(output)) {
        EXPECT_THAT(entry.path().filename().string(), testing::Not(HasSubstr("draft")));
    }
}

// An existing description with other content makes prepareOutputDataset throw WriteError, and the
// file keeps its bytes.
TEST(OutputFiles, RefusesADatasetDescriptionThatSaysSomethingElse) {
    host_test::TempFolder folder;
    const fs::path output = fs::path(folder.root());
    host_test::writeFile(folder.path("dataset_description.json"), "{\"Name\": \"other\"}\n");
    try {
        prepareOutputDataset(output);
        ADD_FAILURE() << "a foreign dataset description was accepted";
    } catch (const WriteError& error) {
        EXPECT_THAT(error.what(), HasSubstr("dataset_description.json: holds something other"));
    }
    EXPECT_EQ(host_test::readFile(folder.path("dataset_description.json")),
              "{\"Name\": \"other\"}\n");
}

TEST(SummaryTable, QuantilesInterpolateAsNumpyDoes) {
    // numpy.percentile(v, [25, 50, 75]) with the default linear method.
    std::vector<float> values = {7, 1, 3, 9, 5};
    EXPECT_DOUBLE_EQ(quantile(values, 0.25), 3.0);
    EXPECT_DOUBLE_EQ(quantile(values, 0.5), 5.0);
    std::vector<float> even = {4, 1, 2, 3};
    EXPECT_DOUBLE_EQ(quantile(even, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(quantile(even, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(quantile(even, 0.75), 3.25);
    std::vector<float> none;
    EXPECT_TRUE(std::isnan(quantile(none, 0.5)));
}

// entityCells fills the entity columns, with "n/a" for an entity the name lacks, such as ses. cell
// keeps six significant digits, so 1.234567891 becomes "1.23457", and it writes NaN as "n/a". A
// column never set also reads back as "n/a", and every row has every summary column. A data line
// with fewer cells than the header throws.
TEST(SummaryTable, RowsReadBackAndMissingCellsAreNotAvailable) {
    SummaryRow row =
        entityCells(*parseBidsName("sub-01_task-a_run-2_space-T1w_desc-preproc_bold.nii.gz"));
    row["median_dtsnr"] = cell(1.234567891);
    row["share_dtsnr_positive"] = cell(std::nan(""));
    const std::string text = summaryTsv({row, row});
    const std::vector<SummaryRow> back = parseSummaryTsv(text, "t.tsv");
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].at("sub"), "01");
    EXPECT_EQ(back[1].at("ses"), "n/a");
    EXPECT_EQ(back[1].at("median_dtsnr"), "1.23457");
    EXPECT_EQ(back[1].at("share_dtsnr_positive"), "n/a");
    EXPECT_EQ(back[1].at("mean_fd"), "n/a");
    EXPECT_EQ(back[0].size(), summaryColumns().size());
    EXPECT_EQ(summaryColumnsJson().size(), summaryColumns().size());
    EXPECT_THROW(parseSummaryTsv("a\tb\n1\n", "t.tsv"), std::runtime_error);
}

// The bar is 30 characters wide: 5 of 10 fills 15. 80 seconds is written as "1 min 20 s". A bar
// with no failures and no time left omits both parts.
TEST(Progress, DrawsABarOnATerminalAndPlainLinesOtherwise) {
    EXPECT_EQ(Progress::barText(5, 10, 1, 80.0),
              "[###############---------------] 5/10 runs, 1 failed, about 1 min 20 s left");
    EXPECT_EQ(Progress::barText(10, 10, 0, 0.0), "[##############################] 10/10 runs");
    std::ostringstream plain;
    // Not a terminal: one numbered line per finished run, with "done" or "FAILED: " and the
    // reason.
    Progress lines(plain, false, 2);
    lines.finished("sub-01_task-a", true, "");
    lines.finished("sub-02_task-a", false, "bad confounds");
    lines.close();
    EXPECT_EQ(plain.str(),
              "quorvis bids: 1/2 sub-01_task-a: done\n"
              "quorvis bids: 2/2 sub-02_task-a: FAILED: bad confounds\n");
    std::ostringstream terminal;
    // On a terminal, "\r" returns to the line start so the finished run's line overwrites the bar,
    // and the bar is then drawn again below it.
    Progress bar(terminal, true, 2);
    bar.finished("sub-01_task-a", false, "bad");
    EXPECT_THAT(terminal.str(), HasSubstr("\rquorvis bids: 1/2 sub-01_task-a: FAILED: bad\n["));
    EXPECT_EQ(bar.failed(), 1u);
}

}  // namespace
}  // namespace host::bids
