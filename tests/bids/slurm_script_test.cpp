// The sbatch script run as SLURM runs it, with a stand-in sbatch that records its arguments and
// a stand-in quorvis that prints its own: each array task runs its chunk of participants, the
// first task submits the group level after the whole array, and arguments with spaces and quotes
// arrive intact.

#include "host/bids/slurm_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/host/host_test_support.h"
#include "tests/host/process_runner.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

class SlurmScriptTest : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(folder.path("bin"));
        // Prints each argument on a line of its own.
        writeProgram("bin/quorvis-stand-in", "#!/bin/bash\nprintf '[%s]\\n' \"$@\"\n");
        writeProgram("bin/sbatch", "#!/bin/bash\nprintf '[%s]\\n' \"$@\" > sbatch.args\necho 78\n");
        request.participants = {"01", "02", "03"};
        request.chunk = 2;
        request.participantCommand = {folder.path("bin/quorvis-stand-in"), "bids", "/data/my study",
                                      "/data/it's out", "participant"};
        request.groupCommand = {folder.path("bin/quorvis-stand-in"), "bids", "/data/my study",
                                "/data/it's out", "group"};
        request.logFolder = folder.path("logs");
        request.cpusPerTask = 2;
        host_test::writeFile(folder.path("job.sbatch"), slurmScript(request));
    }

    void writeProgram(const std::string& name, const std::string& text) {
        host_test::writeFile(folder.path(name), text);
        fs::permissions(folder.path(name), fs::perms::owner_all);
    }

    host_test::ProcessResult task(const std::string& index) {
        return host_test::runProcess(
            {"/usr/bin/env", "SLURM_ARRAY_TASK_ID=" + index, "SLURM_ARRAY_JOB_ID=77",
             "PATH=" + folder.path("bin") + ":/usr/bin:/bin", "bash", "job.sbatch"},
            folder.root());
    }

    host_test::TempFolder folder;
    SlurmRequest request;
};

TEST_F(SlurmScriptTest, DeclaresTheArrayAndItsLogs) {
    const std::string script = host_test::readFile(folder.path("job.sbatch"));
    EXPECT_THAT(script, HasSubstr("#SBATCH --array=0-1\n"));
    EXPECT_THAT(script, HasSubstr("#SBATCH --cpus-per-task=2\n"));
    EXPECT_THAT(script,
                HasSubstr("#SBATCH --output=" + folder.path("logs") + "/participant_%A_%a.log\n"));
}

TEST_F(SlurmScriptTest, EachTaskRunsItsChunkAndTheFirstSubmitsTheGroupLevel) {
    const host_test::ProcessResult second = task("1");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              "[bids]\n[/data/my study]\n[/data/it's out]\n[participant]\n"
              "[--participant-label]\n[03]\n");
    EXPECT_FALSE(fs::exists(folder.path("sbatch.args")));

    const host_test::ProcessResult first = task("0");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("[--participant-label]\n[01]\n[02]\n"));
    const std::string sbatch = host_test::readFile(folder.path("sbatch.args"));
    EXPECT_THAT(sbatch, HasSubstr("[--dependency=afterany:77]\n"));
    EXPECT_THAT(sbatch, HasSubstr("[--output=" + folder.path("logs") + "/group_%j.log]\n"));
    // The wrapped command, run by a shell as sbatch runs it, gives the group level's arguments.
    const std::size_t wrap = sbatch.find("[--wrap=");
    ASSERT_NE(wrap, std::string::npos);
    const std::string command = sbatch.substr(wrap + 8, sbatch.rfind(']') - wrap - 8);
    const host_test::ProcessResult group =
        host_test::runProcess({"/bin/bash", "-c", command}, folder.root());
    EXPECT_EQ(group.out, "[bids]\n[/data/my study]\n[/data/it's out]\n[group]\n");
}

TEST_F(SlurmScriptTest, RefusesWhatSbatchCannotCarry) {
    request.logFolder = "/data/my logs";
    EXPECT_THROW(slurmScript(request), SlurmError);
    request.logFolder = "/data/logs";
    request.participants = {"01", "0'2"};
    EXPECT_THROW(slurmScript(request), SlurmError);
    const host_test::ProcessResult outside =
        host_test::runProcess({"/bin/bash", "job.sbatch"}, folder.root());
    EXPECT_EQ(outside.status, 2);
    EXPECT_THAT(outside.err, HasSubstr("submit this script with sbatch"));
}

}  // namespace
}  // namespace host::bids
