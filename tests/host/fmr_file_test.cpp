/*
 * Tests the text format of FMR files. parseFmrFile reads "Key: value" lines into an FmrFile, in
 * which FileVersion and STCFile are required and the sizes are optional. formatFmrFile writes such
 * a file, stcPathOf places the time-course file relative to the document, and checkRunMatches
 * compares the sizes a document states with time courses that have been loaded. Parse errors name
 * the file and, when a line is at fault, its number counted from 1, blank lines included. The
 * local parse helper fixes the path "dir/run1.fmr" so that expected messages can quote it.
 */
#include "host/run/fmr_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace host {
namespace {

FmrFile parse(const std::string& text) {
    std::istringstream in(text);
    return parseFmrFile(in, "dir/run1.fmr");
}

TEST(FmrFile, ReadsKeysInAnyOrderWithBlankLinesAndCarriageReturns) {
    // Spaces around a value are trimmed while inner spaces are kept, \r\n line ends and blank
    // lines are accepted, and no space is needed after the colon, as in NrOfVolumes:200.
    const FmrFile document =
        parse("STCFile:  run1 copy.stc \r\n\r\nFileVersion: 1\r\nDimZ: 30\nNrOfVolumes:200\n");
    EXPECT_EQ(document.stcFile, "run1 copy.stc");
    EXPECT_EQ(document.nrOfVolumes, 200);
    EXPECT_EQ(document.dimZ, 30);
    // A size that is absent stays empty instead of taking a default.
    EXPECT_FALSE(document.dimX.has_value());
}

struct MalformedCase {
    const char* name;
    std::string text;
    std::string message;
};

// gtest prints a failing parameter through this, so a failure shows the case name instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const MalformedCase& c) {
    return out << c.name;
}

class MalformedFmr : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedFmr, IsRefusedAtItsLine) {
    try {
        parse(GetParam().text);
        FAIL() << "no error";
    } catch (const FmrFormatError& error) {
        EXPECT_EQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FmrFile, MalformedFmr,
    testing::Values(
        MalformedCase{"empty", "", "dir/run1.fmr: no \"FileVersion:\" line"},
        MalformedCase{"no_stc", "FileVersion: 1\n", "dir/run1.fmr: no \"STCFile:\" line"},
        MalformedCase{"no_colon", "FileVersion: 1\nrun1.stc\n",
                      "dir/run1.fmr: line 2: expected \"Key: value\", found \"run1.stc\""},
        MalformedCase{"unknown_key", "FileVersion: 1\nSTCfile: a.stc\n",
                      "dir/run1.fmr: line 2: unknown key \"STCfile:\"; expected one of "
                      "FileVersion, STCFile, NrOfVolumes, DimX, DimY, DimZ"},
        MalformedCase{"twice", "STCFile: a.stc\nSTCFile: b.stc\n",
                      "dir/run1.fmr: line 2: \"STCFile:\" is given a second time"},
        MalformedCase{"version", "FileVersion: 2\n",
                      "dir/run1.fmr: line 1: expected FileVersion 1, found \"2\""},
        MalformedCase{"no_stc_name", "FileVersion: 1\nSTCFile:\n",
                      "dir/run1.fmr: line 2: expected a file name after \"STCFile:\", found none"},
        MalformedCase{"size_not_number", "FileVersion: 1\n\nDimX: 64x\n",
                      "dir/run1.fmr: line 3: expected a positive integer after \"DimX:\", found "
                      "\"64x\""},
        MalformedCase{"size_zero", "NrOfVolumes: 0\n",
                      "dir/run1.fmr: line 1: expected a positive integer after \"NrOfVolumes:\", "
                      "found \"0\""},
        // File bytes are quoted short and escaped: a NUL would cut the message, a line of
        // megabytes would be the message.
        MalformedCase{"nul_in_a_line", std::string("FileVersion: 1\nab\0cd\n", 21),
                      "dir/run1.fmr: line 2: expected \"Key: value\", found \"ab\\0cd\""},
        MalformedCase{"line_of_megabytes", "FileVersion: 1\n" + std::string(20'000'000, 'x'),
                      "dir/run1.fmr: line 2: expected \"Key: value\", found \"" +
                          std::string(40, 'x') + "...\""},
        MalformedCase{"control_character_in_stc_name", "STCFile: a\x1b[2Jb.stc\n",
                      "dir/run1.fmr: line 1: the file name after \"STCFile:\" holds a control "
                      "character: \"a\\x1B[2Jb.stc\""},
        MalformedCase{"stc_name_too_long", "STCFile: " + std::string(5000, 'a') + "\n",
                      "dir/run1.fmr: line 1: expected a file name of at most 4096 bytes after "
                      "\"STCFile:\", found 5000 bytes"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// What is written reads back as written; a name that could not is refused when writing.
TEST(FmrFile, TimeCourseNamesReadBackAsWritten) {
    // One voxel and two volumes are enough time courses for formatFmrFile to write a header.
    Geometry geometry;
    geometry.dim[0] = geometry.dim[1] = geometry.dim[2] = 1;
    const TimeCourses run(geometry, 2, allocateFloats(2));
    // Spaces, Cyrillic letters, '#', '=' and a second colon read back unchanged, so the key ends
    // at the first colon.
    for (const std::string name : {"run1 copy.stc", "Прогон_1.stc", "run#1: a=b.stc"}) {
        EXPECT_EQ(parse(formatFmrFile(name, run)).stcFile, name);
    }
    // A line break would end the line early and edge whitespace would be trimmed on reading, so
    // these names could not read back as written and are refused when writing.
    for (const std::string name : {"run\n1.stc", "run\r.stc", " run.stc", "run.stc\t"}) {
        EXPECT_THROW(formatFmrFile(name, run), std::invalid_argument) << name;
    }
}

TEST(FmrFile, TimeCoursesLieBesideTheDocumentUnlessNamedAbsolutely) {
    // A relative name is joined to the document's folder, with '/' or '\\' separators; a document
    // with no folder gives the name alone; POSIX and drive-letter absolute names are kept as they
    // are.
    EXPECT_EQ(stcPathOf("dir/run1.fmr", "run1.stc"), "dir/run1.stc");
    EXPECT_EQ(stcPathOf("D:\\exp\\run1.fmr", "run1.stc"), "D:\\exp\\run1.stc");
    EXPECT_EQ(stcPathOf("run1.fmr", "run1.stc"), "run1.stc");
    EXPECT_EQ(stcPathOf("dir/run1.fmr", "/data/run1.nii.gz"), "/data/run1.nii.gz");
    EXPECT_EQ(stcPathOf("dir/run1.fmr", "C:/data/run1.stc"), "C:/data/run1.stc");
}

TEST(FmrFile, TimeCoursesOfAnotherSizeAreRefused) {
    Geometry geometry;
    geometry.dim[0] = 4;
    geometry.dim[1] = 4;
    geometry.dim[2] = 2;
    // 4 x 4 x 2 = 32 voxels times 3 volumes need 96 floats.
    const TimeCourses run(geometry, 3, allocateFloats(96));
    FmrFile document = parse("FileVersion: 1\nSTCFile: run1.stc\nNrOfVolumes: 3\nDimX: 4\n");
    // DimY and DimZ are not stated, and only stated values are compared, so this call passes.
    checkRunMatches(document, run, "dir/run1.fmr");
    // A stated count of 200 against the 3 volumes held must be refused with both numbers.
    document.nrOfVolumes = 200;
    try {
        checkRunMatches(document, run, "dir/run1.fmr");
        FAIL() << "no error";
    } catch (const FmrFormatError& error) {
        EXPECT_STREQ(error.what(), "dir/run1.fmr: states NrOfVolumes: 200, but run1.stc holds 3");
    }
}

}  // namespace
}  // namespace host
