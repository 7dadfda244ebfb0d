#include "host/files/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host/files/temporary_files.h"
#include "tests/host/host_test_support.h"

namespace host {
namespace {

using host_test::readFile;
using host_test::TempFolder;
using testing::ElementsAre;

void writeText(AtomicFile& file, const std::string& text) {
    file.write(text.data(), text.size());
}

TEST(AtomicFile, CommitPutsTheNewFileInPlaceOfTheOld) {
    TempFolder folder;
    host_test::writeFile(folder.path("map.map"), "old");
    AtomicFile file(folder.path("map.map"));
    writeText(file, "new content");
    EXPECT_EQ(readFile(folder.path("map.map")), "old");  // nothing visible before the commit
    file.commit();
    EXPECT_EQ(readFile(folder.path("map.map")), "new content");
    EXPECT_THAT(folder.fileNames(), ElementsAre("map.map"));
}

// Large writes go past the page cache in whole blocks; the bytes around them, a header before
// and small writes after, land in order. Sizes and offsets off every block boundary, and a large
// write that starts on one.
TEST(AtomicFile, LargeWritesLandInOrderBetweenSmallOnes) {
    TempFolder folder;
    const std::size_t large = AtomicFile::kUncachedBytes + 4099;
    std::string bytes(large, '\0');
    for (std::size_t i = 0; i < large; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 24);
    for (const std::size_t head : {std::size_t{0}, std::size_t{352}}) {
        SCOPED_TRACE("head of " + std::to_string(head) + " bytes");
        const std::string path = folder.path("run.stc");
        AtomicFile file(path);
        const std::string header(head, 'h');
        writeText(file, header);
        writeText(file, bytes);
        writeText(file, "tail");
        writeText(file, bytes);
        file.commit();
        EXPECT_TRUE(readFile(path) == header + bytes + "tail" + bytes);
    }
}

TEST(AtomicFile, AWriteThatStopsHalfwayKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder folder;
    host_test::writeFile(folder.path("run.stc"), "old");
    try {
        AtomicFile file(folder.path("run.stc"));
        writeText(file, "half of it");
        throw std::runtime_error("the writer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(readFile(folder.path("run.stc")), "old");
    EXPECT_THAT(folder.fileNames(), ElementsAre("run.stc"));
}

TEST(AtomicFile, AFailedRenameIsReportedAndRemovesTheTemporary) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path("taken.map/inside"));
    AtomicFile file(folder.path("taken.map"));
    writeText(file, "content");
    try {
        file.commit();
        FAIL() << "no error";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.what(), "cannot replace " + folder.path("taken.map") + ": Is a directory");
    }
    EXPECT_THAT(folder.fileNames(), ElementsAre("taken.map"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path("taken.map/inside")));
}

// A process killed while writing leaves its temporary file; a later process with the same id
// (process 1 of every container) must pass it by, not fail on it.
TEST(AtomicFile, LeftoverTemporaryFilesOfTheSameNameArePassedBy) {
    TempFolder folder;
    std::string probe;
    {
        AtomicFile file(folder.path("map.map"));
        probe = folder.path(folder.fileNames().at(0));  // its temporary file, the only one there
    }
    const std::size_t dash = probe.rfind('-');
    const int counter = std::stoi(probe.substr(dash + 1));
    for (int next = counter + 1; next <= counter + 20; ++next) {
        host_test::writeFile(probe.substr(0, dash + 1) + std::to_string(next), "leftover");
    }
    AtomicFile file(folder.path("map.map"));
    writeText(file, "new");
    file.commit();
    EXPECT_EQ(readFile(folder.path("map.map")), "new");
    EXPECT_EQ(folder.fileNames().size(), 21u);  // the map and the leftovers, untouched
}

#if !defined(_WIN32)
// Ctrl-C, a closed terminal or a scheduler's SIGTERM in the middle of a write: the temporary file
// goes, the process still ends by the signal.
TEST(AtomicFileDeathTest, AnInterruptRemovesTheTemporaryFilesOfWritesInProgress) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        TempFolder folder;
        EXPECT_EXIT(
            {
                removeTemporaryFilesOnInterrupt();
                AtomicFile first(folder.path("a.map"));
                AtomicFile second(folder.path("b.stc"));
                writeText(second, "half of it");
                std::raise(signalNumber);
            },
            testing::KilledBySignal(signalNumber), "");
        EXPECT_TRUE(folder.fileNames().empty()) << signalNumber;
    }
}
#endif

TEST(AtomicFile, AFolderThatDoesNotExistIsReported) {
    TempFolder folder;
    try {
        AtomicFile file(folder.path("missing/map.map"));
        FAIL() << "no error";
    } catch (const WriteError& error) {
        EXPECT_EQ(error.what(),
                  "cannot write " + folder.path("missing/map.map") + ": No such file or directory");
    }
    EXPECT_TRUE(folder.fileNames().empty());
}

}  // namespace
}  // namespace host
