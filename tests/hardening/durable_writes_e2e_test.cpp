// Writes that survive what the bad-input table cannot show: a power loss right after a rename
// (the folder must be synced too) and a leftover temporary file of a killed process that had the
// same process id (as process 1 of every container has).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hardening/child_process.h"
#include "tests/hardening/comparison_inputs.h"
#include "tests/sdm/sdm_files.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;

class DurableWrites : public ::testing::Test {
  protected:
    void SetUp() override { writeComparisonInputs(folder.path(), 4, 4, 4, 16); }

    static std::vector<std::string> comparison() {
        return {TANDREL_QUORVIS_PATH,
                "compare",
                "run.nii.gz",
                "task.sdm",
                "full.sdm",
                "--maps",
                "R2adj1",
                "--residuals",
                "1"};
    }

    sdm::test::TempDir folder;
};

constexpr const char* kStrace = "/usr/bin/strace";

// After every rename the folder holding the new name is opened and synced, before anything else
// is renamed: three renames here (a map, a run and its document).
TEST_F(DurableWrites, TheFolderIsSyncedAfterEveryRename) {
    if (!fs::exists(kStrace))
        GTEST_SKIP() << "strace is not installed, so the system calls cannot be seen";
    const std::string trace = (folder.path() / "trace.txt").string();
    // LeakSanitizer cannot run under ptrace; a sanitizer build checks for leaks elsewhere.
    std::vector<std::string> command{kStrace, "-E", "ASAN_OPTIONS=detect_leaks=0",
                                     "-f",    "-e", "trace=rename,renameat,renameat2,openat,fsync",
                                     "-o",    trace};
    const std::vector<std::string> compare = comparison();
    command.insert(command.end(), compare.begin(), compare.end());
    const ChildResult result = runChild(command, folder.path().string());
    ASSERT_EQ(result.status, 0) << result.err;

    const std::regex folderOpened(R"(openat\(.*O_DIRECTORY.*\) = (\d+))");
    const std::regex synced(R"(fsync\((\d+)\) += 0)");
    std::ifstream in(trace);
    std::set<std::string> folders;
    int renames = 0, unsynced = 0;
    for (std::string line; std::getline(in, line);) {
        std::smatch match;
        if (line.find("rename") != std::string::npos && line.find(".tmp-") != std::string::npos) {
            ++renames;
            EXPECT_EQ(unsynced, 0) << "a rename before the folder of the last one was synced";
            unsynced = 1;
        } else if (std::regex_search(line, match, folderOpened)) {
            folders.insert(match[1]);
        } else if (std::regex_search(line, match, synced) && folders.count(match[1]) != 0) {
            unsynced = 0;
        }
    }
    EXPECT_EQ(renames, 3);
    EXPECT_EQ(unsynced, 0) << "the last rename's folder was not synced";
}

// The shell's process id becomes quorvis's with exec, so its leftovers are named as quorvis's own
// temporary files would be.
TEST_F(DurableWrites, LeftoverTemporaryFilesOfTheSameProcessIdArePassedBy) {
    std::string script =
        "for n in 1 2 3 4 5 6 7 8; do for f in run_min_confounds_of_task.stc "
        "run_min_confounds_of_task.fmr task_R2adj.map; do echo leftover > "
        ".$f.tmp-$$-$n; done; done; exec \"$0\" \"$@\"";
    std::vector<std::string> command{"/bin/sh", "-c", script};
    const std::vector<std::string> compare = comparison();
    command.insert(command.end(), compare.begin(), compare.end());
    const ChildResult result = runChild(command, folder.path().string());
    EXPECT_EQ(result.status, 0) << result.err;
    for (const char* output :
         {"task_R2adj.map", "run_min_confounds_of_task.fmr", "run_min_confounds_of_task.stc"}) {
        EXPECT_TRUE(fs::is_regular_file(folder.path() / output)) << output;
    }
}

}  // namespace
}  // namespace hardening
