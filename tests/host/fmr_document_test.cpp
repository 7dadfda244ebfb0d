/*
 * Tests how a run file becomes an FMR document and how that document is saved. documentPathFor
 * maps a .nii or .nii.gz run, with the extension matched in any case, to a .fmr path beside it. It
 * keeps a .fmr path as given, and it refuses other kinds of file and paths longer than the
 * header's 303 characters. openDocument reads the run into an FmrDocument. fillHeader writes only
 * the path, the sizes and the data type. saveCopy writes the time courses held in memory to a .stc
 * file beside a text .fmr file, and the failures tested here leave neither file behind.
 */
#include "host/document/fmr_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/files/atomic_file.h"
#include "host/run/nifti_io.h"
#include "tests/host/host_test_support.h"

namespace host {
namespace {

using host_test::Image;
using host_test::TempFolder;
using testing::ElementsAre;

TEST(DocumentPath, FollowsTheRunFile) {
    EXPECT_EQ(documentPathFor("dir/run1.nii.gz"), "dir/run1.fmr");
    EXPECT_EQ(documentPathFor("dir/run1.nii"), "dir/run1.fmr");
    EXPECT_EQ(documentPathFor("Run.NII.GZ"), "Run.fmr");
    EXPECT_EQ(documentPathFor("dir/run1_copy.fmr"), "dir/run1_copy.fmr");
    // 299 characters plus ".fmr" make 303, the longest path the header holds; 300 plus ".fmr" make
    // 304 and are refused below.
    const std::string longest(299, 'a');
    EXPECT_EQ(documentPathFor(longest + ".nii.gz"), longest + ".fmr");
}

TEST(DocumentPath, RefusesOtherFilesAndPathsTheHeaderCannotHold) {
    try {
        documentPathFor("dir/run1.img");
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_STREQ(error.what(),
                     "dir/run1.img: unknown kind of run; expected a .nii, .nii.gz or .fmr file");
    }
    const std::string tooLong(300, 'a');
    try {
        documentPathFor(tooLong + ".nii");
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_EQ(error.what(), tooLong + ".nii: the run's document path " + tooLong +
                                    ".fmr has 304 characters; an FMR header holds at most 303");
    }
}

// A run of 3 x 2 x 2 voxels and 4 int16 volumes with scaling and the test geometry.
class OpenRun : public testing::Test {
  protected:
    void SetUp() override {
        Image image = host_test::makeImage({3, 2, 2, 4}, DT_INT16);
        host_test::setTestGeometry(*image);
        // With slope 0.5 the stored values 200 + i read back halved, so value 1 of volume 0
        // becomes 201 * 0.5 = 100.5, which the save test checks.
        image->scl_slope = 0.5f;
        for (std::size_t i = 0; i < image->nvox; ++i) {
            static_cast<std::int16_t*>(image->data)[i] = static_cast<std::int16_t>(200 + i);
        }
        host_test::writeImage(*image, folder.path("run1.nii.gz"));
    }

    TempFolder folder;
};

TEST(OpenDocument, RefusesADeviceGivenAsDocument) {
    // /dev/zero has no line end: reading it as a document would never finish.
    TempFolder folder;
    const std::string link = folder.path("endless.fmr");
    // The link gives a device a name ending in .fmr, so the regular-file check must look at the
    // target, not at the name.
    std::filesystem::create_symlink("/dev/zero", link);
    try {
        openDocument(link);
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_EQ(error.what(), link + ": is not a regular file");
    }
}

TEST_F(OpenRun, HeaderNamesTheDocumentAndItsSizeAndNothingElse) {
    const FmrDocument document = openDocument(folder.path("run1.nii.gz"));
    FMRHeader header;
    // The header is filled with 0xAB first, so any field that fillHeader leaves alone differs from
    // the zeroed expected header and fails the memcmp.
    std::memset(&header, 0xAB, sizeof header);
    document.fillHeader(header);

    FMRHeader expected{};
    std::strcpy(expected.FilePath, folder.path("run1.fmr").c_str());
    expected.NrOfVolumes = 4;
    expected.DimX = 3;
    expected.DimY = 2;
    expected.DimZ = 2;
    expected.DataType = 2;
    EXPECT_EQ(std::memcmp(&header, &expected, sizeof header), 0);
}

TEST_F(OpenRun, SavedCopyHoldsTheTimeCoursesAsTheyAreInMemory) {
    FmrDocument document = openDocument(folder.path("run1.nii.gz"));
    // The change is made only in memory; the copy must carry it, which shows that saveCopy writes
    // the in-memory values, not the .nii.gz file.
    document.run().volumes()[2][5] = -42.25f;
    document.saveCopy(folder.path("run1_clean.fmr"), "run1_clean");

    // Saving a copy does not rename the document, and no run1.fmr is written: only the copy's two
    // files appear beside the run.
    EXPECT_EQ(document.path(), folder.path("run1.fmr"));
    EXPECT_THAT(folder.fileNames(), ElementsAre("run1.nii.gz", "run1_clean.fmr", "run1_clean.stc"));
    EXPECT_EQ(host_test::readFile(folder.path("run1_clean.fmr")),
              "FileVersion: 1\nSTCFile: run1_clean.stc\nNrOfVolumes: 4\nDimX: 3\nDimY: 2\n"
              "DimZ: 2\n");

    const FmrDocument copy = openDocument(folder.path("run1_clean.fmr"));
    EXPECT_EQ(copy.path(), folder.path("run1_clean.fmr"));
    ASSERT_EQ(copy.run().nrOfVolumes(), 4);
    for (int t = 0; t < 4; ++t) {
        // Each volume holds 12 floats, one per voxel of the 3 x 2 x 2 run.
        EXPECT_EQ(
            std::memcmp(copy.run().volumes()[t], document.run().volumes()[t], 12 * sizeof(float)),
            0)
            << "volume " << t;
    }
    EXPECT_EQ(copy.run().volumes()[2][5], -42.25f);
    EXPECT_EQ(copy.run().volumes()[0][1], 100.5f);
    const Geometry& a = copy.run().geometry();
    const Geometry& b = document.run().geometry();
    // The reopened copy's geometry matches the document's byte for byte, although the .fmr text
    // holds only sizes.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(OpenRun, ACopyThatCannotBeSavedLeavesNothingBehind) {
    const FmrDocument document = openDocument(folder.path("run1.nii.gz"));
    try {
        document.saveCopy(folder.path("missing/run1_clean.fmr"), "run1_clean");
        FAIL() << "no error";
    } catch (const WriteError& error) {
        // The error names the .stc path, so the time courses are written before the .fmr text.
        EXPECT_EQ(error.what(), "cannot write " + folder.path("missing/run1_clean.stc") +
                                    ": No such file or directory");
    }
    try {
        // A time-course name with path parts is refused with invalid_argument rather than written
        // outside the folder.
        document.saveCopy(folder.path("run1_clean.fmr"), "../elsewhere");
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(),
                     "the time-course name \"../elsewhere\" is not a plain file name");
    }
    // After both failures, only the run file remains in the folder.
    EXPECT_THAT(folder.fileNames(), ElementsAre("run1.nii.gz"));
}

}  // namespace
}  // namespace host
