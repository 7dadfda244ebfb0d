/*
 * Tests of the demo data writer. `writeDemoData` must name its six files in the folder after the
 * prefix, write identical bytes for the same seed and different bytes for another seed, and refuse
 * a blocked folder or a bad prefix with exact messages. The last test runs the `make_demo_data`
 * program through the shell, checks the paths it prints, checks that its run equals the library's
 * for the same settings, and checks its error for too few volumes.
 */
#include "demo/demo_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>

namespace demo {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty string rather
// than an error.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemoFilesTest : public testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test so tests keep apart, and removed first so files left by an
        // earlier run cannot add to the six-file count.
        folder_ = fs::path(testing::TempDir()) /
                  ("demo_files_" +
                   std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        // 16 × 16 × 8 voxels over 20 volumes: the command-line test passes these same numbers, so
        // its library call writes the same run as the program.
        options_.dimX = 16;
        options_.dimY = 16;
        options_.dimZ = 8;
        options_.volumes = 20;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    DemoOptions options_;
};

TEST_F(DemoFilesTest, SameSeedSameBytesOtherSeedOtherBytes) {
    const DemoFiles first = writeDemoData(options_, folder_ / "a", "demo");
    EXPECT_EQ(first.run, folder_ / "a" / "demo_bold.nii.gz");
    EXPECT_EQ(first.taskModel, folder_ / "a" / "demo_task.sdm");
    EXPECT_EQ(first.fullModel, folder_ / "a" / "demo_full.sdm");
    EXPECT_EQ(first.events, folder_ / "a" / "demo_events.tsv");
    EXPECT_EQ(first.confounds, folder_ / "a" / "demo_desc-confounds_timeseries.tsv");
    EXPECT_EQ(first.sidecar, folder_ / "a" / "demo_bold.json");
    // Same options and seed as `first` in another folder; the seed changes only afterwards, so
    // `other` differs from `first` in the seed alone.
    const DemoFiles again = writeDemoData(options_, folder_ / "b", "demo");
    options_.seed = 2;
    const DemoFiles other = writeDemoData(options_, folder_ / "c", "demo");
    EXPECT_EQ(contents(first.run), contents(again.run));
    EXPECT_EQ(contents(first.taskModel), contents(again.taskModel));
    EXPECT_EQ(contents(first.fullModel), contents(again.fullModel));
    EXPECT_EQ(contents(first.confounds), contents(again.confounds));
    EXPECT_NE(contents(first.run), contents(other.run));
    EXPECT_NE(contents(first.fullModel), contents(other.fullModel));
    // Exactly six entries, so the writer leaves nothing else in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "a"), fs::directory_iterator()), 6);
}

TEST_F(DemoFilesTest, ErrorsNameWhatIsWrong) {
    fs::create_directories(folder_);
    // A plain file where a folder is needed, so creating `file/out` beneath it fails with
    // not_a_directory.
    std::ofstream(folder_ / "file") << "in the way";
    const fs::path blocked = folder_ / "file" / "out";
    try {
        writeDemoData(options_, blocked, "demo");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot create folder " + blocked.string() + ": " +
                      std::make_error_code(std::errc::not_a_directory).message());
    }
    // Empty, and with either kind of slash: each is refused with invalid_argument quoting the
    // prefix as given.
    for (const char* prefix : {"", "a/b", "a\\b"}) {
        SCOPED_TRACE(prefix);
        try {
            writeDemoData(options_, folder_, prefix);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()), "the file prefix must be a plain name, found \"" +
                                                     std::string(prefix) + "\"");
        }
    }
}

// The command line that `make demo` runs: its options reach the files, its errors the user.
TEST_F(DemoFilesTest, CommandLineWritesTheNamedFiles) {
    // Standard output goes to a log beside `folder_`, not inside it; TearDown removes only
    // `folder_`, hence the removal at the end.
    const std::string command = std::string(MAKE_DEMO_DATA_PATH) + " --out " + folder_.string() +
                                " --dims 16 16 8 --volumes 20 --seed 3 --prefix small >" +
                                (folder_.string() + ".log");
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(contents(folder_.string() + ".log"),
              "run:     " + (folder_ / "small_bold.nii.gz").string() + "\n" +
                  "model 1: " + (folder_ / "small_task.sdm").string() + "\n" +
                  "model 2: " + (folder_ / "small_full.sdm").string() + "\n" +
                  "events:  " + (folder_ / "small_events.tsv").string() + "\n" +
                  "confounds: " + (folder_ / "small_desc-confounds_timeseries.tsv").string() +
                  "\n" + "sidecar: " + (folder_ / "small_bold.json").string() + "\n");
    // Seed 3 together with the fixture's dimensions and volume count matches the command line, so
    // the two runs must be equal byte for byte.
    options_.seed = 3;
    const DemoFiles same = writeDemoData(options_, folder_ / "library", "small");
    EXPECT_EQ(contents(folder_ / "small_bold.nii.gz"), contents(same.run));

    // Five volumes is below the allowed range of 10 to 100000; this time standard error overwrites
    // the same log.
    const std::string bad = std::string(MAKE_DEMO_DATA_PATH) + " --out " + folder_.string() +
                            " --volumes 5 2>" + (folder_.string() + ".log");
    EXPECT_NE(std::system(bad.c_str()), 0);
    EXPECT_EQ(contents(folder_.string() + ".log"),
              "make_demo_data: volumes must be between 10 and 100000, found 5\n");
    fs::remove(folder_.string() + ".log");
}

}  // namespace
}  // namespace demo
