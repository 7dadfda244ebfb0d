/*
 * Tests reading NIfTI-1 runs into TimeCourses and writing them back. Fixtures are written with
 * nifti_clib through the host_test helpers and are then damaged byte by byte where needed. The
 * header offsets used for patching are those of the NIfTI-1 header: dim[0] at byte 40, datatype at
 * 70, vox_offset at 108 and magic at 344. The image starts at byte 352. Parameterised suites cover
 * each stored voxel type with its scaling, and each malformed header or file with the exact
 * message it must produce. Further tests cover compressed runs in several gzip members, a broken
 * checksum, truncation, oversized claims and an overlong file name.
 */
#include "host/run/nifti_io.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "tests/host/host_test_support.h"

namespace host {
namespace {

using host_test::Image;
using host_test::makeImage;
using host_test::TempFolder;

// Writes the values converted to T into the image's buffer. The caller must give no more values
// than the image holds.
template <typename T>
void fillAs(nifti_image& image, const std::vector<double>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        static_cast<T*>(image.data)[i] = static_cast<T>(values[i]);
    }
}

// Picks the C++ type matching the NIfTI data type code. A code without a case here fails the test
// instead of leaving the buffer unfilled.
void fill(nifti_image& image, const std::vector<double>& values) {
    switch (image.datatype) {
        case DT_UINT8:
            return fillAs<std::uint8_t>(image, values);
        case DT_INT8:
            return fillAs<std::int8_t>(image, values);
        case DT_INT16:
            return fillAs<std::int16_t>(image, values);
        case DT_UINT16:
            return fillAs<std::uint16_t>(image, values);
        case DT_INT32:
            return fillAs<std::int32_t>(image, values);
        case DT_FLOAT32:
            return fillAs<float>(image, values);
        case DT_FLOAT64:
            return fillAs<double>(image, values);
    }
    FAIL() << "no filler for data type " << image.datatype;
}

// One stored data type with its scl_slope and scl_inter. name also names the generated test.
struct ConversionCase {
    const char* name;
    int datatype;
    float slope;
    float inter;
    std::vector<double> stored;  // 2 x 2 x 1 voxels x 2 volumes
};

// Lets gtest print a case by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const ConversionCase& c) {
    return out << c.name;
}

class StoredTypes : public testing::TestWithParam<ConversionCase> {};

// The image is 2 x 2 x 1 voxels, so each volume has 4 voxels: value i lands in volume i / 4 at
// voxel i % 4. For example, value 5 lands in volume 1, voxel 1.
TEST_P(StoredTypes, BecomeFloatsWithTheirScaling) {
    const ConversionCase& c = GetParam();
    TempFolder folder;
    Image image = makeImage({2, 2, 1, 2}, c.datatype);
    fill(*image, c.stored);
    image->scl_slope = c.slope;
    image->scl_inter = c.inter;
    host_test::writeImage(*image, folder.path("run.nii"));

    const TimeCourses run = readNiftiRun(folder.path("run.nii"));
    ASSERT_EQ(run.nrOfVolumes(), 2);
    ASSERT_EQ(run.voxelsPerVolume(), 4u);
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
        // A slope of 0 means the stored values are the values.
        const double value = c.slope == 0.0f ? c.stored[i] : c.stored[i] * c.slope + c.inter;
        EXPECT_EQ(run.volumes()[i / 4][i % 4], static_cast<float>(value)) << "value " << i;
    }
}

// Values include each type's extremes and negatives. The case names are used as test names, so
// they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    NiftiReader, StoredTypes,
    testing::Values(
        ConversionCase{"uint8_scaled", DT_UINT8, 0.5f, 10.0f, {0, 1, 2, 255, 128, 7, 9, 100}},
        ConversionCase{"int8_negated", DT_INT8, -1.0f, 0.0f, {-128, -1, 0, 1, 127, 5, -5, 64}},
        ConversionCase{
            "int16_plain", DT_INT16, 0.0f, 0.0f, {-32768, -1, 0, 1, 32767, 12, -300, 1000}},
        ConversionCase{
            "int16_scaled", DT_INT16, 2.5f, -100.0f, {-32768, -1, 0, 1, 32767, 12, -300, 1000}},
        ConversionCase{"uint16_identity", DT_UINT16, 1.0f, 0.0f, {0, 1, 65535, 40000, 3, 4, 5, 6}},
        ConversionCase{"int32_scaled",
                       DT_INT32,
                       0.001f,
                       0.0f,
                       {2000000000, -2000000000, 123456789, 1, 0, -7, 16777217, 3}},
        ConversionCase{"float64_plain",
                       DT_FLOAT64,
                       0.0f,
                       0.0f,
                       {1e-3, 3.14159265358979, 1e20, -2.5, 0.1, 1e-40, 123456789.0, -0.0}},
        ConversionCase{"float32_scaled_in_place",
                       DT_FLOAT32,
                       2.0f,
                       1.0f,
                       {0.5, -0.25, 1000.125, 3, 0, 1e-3, -1e6, 7}},
        ConversionCase{
            "float32_plain", DT_FLOAT32, 0.0f, 0.0f, {0.5, -0.25, 1000.125, 3, 0, 1e-3, -1e6, 7}}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// 3 x 2 x 2 voxels and 4 volumes gives 48 values, 100 + i. Volume t, voxel v is therefore 100 + t
// * 12 + v. The geometry expectations are the values setTestGeometry puts in the header.
TEST(NiftiReader, ReadsCompressedRunsAndTakesOverTheirGeometry) {
    TempFolder folder;
    Image image = makeImage({3, 2, 2, 4}, DT_FLOAT32);
    host_test::setTestGeometry(*image);
    for (std::size_t i = 0; i < image->nvox; ++i) static_cast<float*>(image->data)[i] = 100.0f + i;
    host_test::writeImage(*image, folder.path("run.nii.gz"));

    const TimeCourses run = readNiftiRun(folder.path("run.nii.gz"));
    ASSERT_EQ(run.nrOfVolumes(), 4);
    for (int t = 0; t < 4; ++t) {
        for (int v = 0; v < 12; ++v) EXPECT_EQ(run.volumes()[t][v], 100.0f + (t * 12 + v));
    }
    const Geometry& g = run.geometry();
    EXPECT_THAT(g.dim, testing::ElementsAre(3, 2, 2));
    EXPECT_THAT(g.voxelSize, testing::ElementsAre(2.0f, 3.0f, 4.0f));
    EXPECT_EQ(g.repetitionTime, 1.5f);
    EXPECT_EQ(g.xyztUnits, NIFTI_UNITS_MM | NIFTI_UNITS_SEC);
    EXPECT_EQ(g.qformCode, NIFTI_XFORM_SCANNER_ANAT);
    EXPECT_THAT(g.quatern, testing::ElementsAre(0.0f, 0.6f, 0.8f));
    EXPECT_THAT(g.qoffset, testing::ElementsAre(-90.0f, 126.0f, -72.0f));
    EXPECT_EQ(g.qfac, -1.0f);
    EXPECT_EQ(g.sformCode, NIFTI_XFORM_MNI_152);
    EXPECT_THAT(g.srow[0], testing::ElementsAre(-2.0f, 0.1f, 0.0f, 90.0f));
    EXPECT_THAT(g.srow[2], testing::ElementsAre(0.3f, 0.0f, 4.0f, -72.0f));
}

// Builds the same run in the other byte order. nifti_clib's swap_nifti_header turns the header
// fields around, and the loop from byte 352 swaps each pair of bytes, reversing every int16 voxel.
// Both files must then read to identical geometry and values.
TEST(NiftiReader, ReadsRunsStoredInTheOtherByteOrder) {
    TempFolder folder;
    Image image = makeImage({3, 2, 2, 2}, DT_INT16);
    host_test::setTestGeometry(*image);
    image->scl_slope = 0.25f;
    image->scl_inter = 3.0f;
    for (std::size_t i = 0; i < image->nvox; ++i) {
        static_cast<std::int16_t*>(image->data)[i] = static_cast<std::int16_t>(i * 1000 - 9000);
    }
    host_test::writeImage(*image, folder.path("native.nii"));
    std::string bytes = host_test::readFile(folder.path("native.nii"));
    nifti_1_header header;
    std::memcpy(&header, bytes.data(), sizeof header);
    swap_nifti_header(&header, 1);
    std::memcpy(bytes.data(), &header, sizeof header);
    for (std::size_t at = 352; at + 1 < bytes.size(); at += 2) std::swap(bytes[at], bytes[at + 1]);
    host_test::writeFile(folder.path("swapped.nii"), bytes);

    const TimeCourses native = readNiftiRun(folder.path("native.nii"));
    const TimeCourses swapped = readNiftiRun(folder.path("swapped.nii"));
    EXPECT_EQ(std::memcmp(&native.geometry(), &swapped.geometry(), sizeof(Geometry)), 0);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(std::memcmp(native.volumes()[t], swapped.volumes()[t], 12 * sizeof(float)), 0);
    }
    // Value 12 is the first voxel of volume 1: 12 * 1000 - 9000 = 3000, scaled to 3000 * 0.25 + 3
    // = 753.
    EXPECT_EQ(swapped.volumes()[1][0], 3000 * 0.25f + 3.0f);
}

// Writes a run through writeNiftiRun into an AtomicFile and reads the result with nifti_clib,
// comparing it with the source. The copy is stored as float32 whatever the source type, keeps the
// 1.5 repetition time and both transform codes, and reproduces the qform and sform matrices
// exactly.
TEST(NiftiWriter, RunReadsBackWithNiftiClibUnchanged) {
    TempFolder folder;
    Image image = makeImage({3, 2, 2, 4}, DT_INT16);
    host_test::setTestGeometry(*image);
    for (std::size_t i = 0; i < image->nvox; ++i) static_cast<std::int16_t*>(image->data)[i] = i;
    host_test::writeImage(*image, folder.path("source.nii"));
    const TimeCourses run = readNiftiRun(folder.path("source.nii"));

    AtomicFile file(folder.path("copy.stc"));
    writeNiftiRun(file, run);
    // The file only appears at its path after commit, so it must come before reading it back.
    file.commit();

    const Image source = host_test::readImage(folder.path("source.nii"));
    const Image copy = host_test::readImage(folder.path("copy.stc"));
    EXPECT_EQ(copy->ndim, 4);
    EXPECT_EQ(copy->nt, 4);
    EXPECT_EQ(copy->datatype, DT_FLOAT32);
    EXPECT_EQ(copy->dt, 1.5f);
    EXPECT_EQ(copy->qform_code, NIFTI_XFORM_SCANNER_ANAT);
    EXPECT_EQ(copy->sform_code, NIFTI_XFORM_MNI_152);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(copy->qto_xyz.m[row][column], source->qto_xyz.m[row][column]);
            EXPECT_EQ(copy->sto_xyz.m[row][column], source->sto_xyz.m[row][column]);
        }
    }
    // The 48 source values 0 to 47 are exact in float, so exact equality holds.
    for (std::size_t i = 0; i < copy->nvox; ++i) {
        EXPECT_EQ(static_cast<float*>(copy->data)[i], static_cast<float>(i));
    }
}

// Writes a valid run of 2 x 2 x 2 voxels and 3 int16 volumes, then changes `size` bytes at
// `offset` of the file to `bytes`.
void writePatchedRun(const std::string& path, std::size_t offset, const void* bytes,
                     std::size_t size) {
    // 2 x 2 x 2 voxels x 3 int16 volumes gives 48 bytes of image after the 352-byte prefix, 400
    // bytes in all. The cases below use these sizes.
    Image image = makeImage({2, 2, 2, 3}, DT_INT16);
    host_test::writeImage(*image, path);
    std::string content = host_test::readFile(path);
    std::memcpy(content.data() + offset, bytes, size);
    host_test::writeFile(path, content);
}

// Returns a file maker that writes the valid run and overwrites consecutive values of type T
// starting at offset. For example, patched<std::int16_t>(40, {5, 2, 2, 2, 3, 2}) rewrites dim[0]
// to dim[5].
template <typename T>
std::function<void(const std::string&)> patched(std::size_t offset, std::vector<T> values) {
    return [=](const std::string& path) {
        writePatchedRun(path, offset, values.data(), values.size() * sizeof(T));
    };
}

// `make`, then `value` at `offset` of the file it made: a header with two faults.
template <typename T>
std::function<void(const std::string&)> alsoPatched(std::function<void(const std::string&)> make,
                                                    std::size_t offset, T value) {
    // Runs make first, then overwrites one more value in the file it made.
    return [=](const std::string& path) {
        make(path);
        std::string content = host_test::readFile(path);
        std::memcpy(content.data() + offset, &value, sizeof value);
        host_test::writeFile(path, content);
    };
}

// make writes the file under test, and reason is the message expected after the path.
struct BadRunCase {
    const char* name;
    std::function<void(const std::string&)> make;  // creates the file at the path
    std::string reason;                            // the message after "<path>: "
};

std::ostream& operator<<(std::ostream& out, const BadRunCase& c) {
    return out << c.name;
}

class BadRuns : public testing::TestWithParam<BadRunCase> {};

// Every refusal must be a RunReadError whose message starts with the path; any other exception
// escapes and fails the test.
TEST_P(BadRuns, AreRefusedWithTheirReason) {
    const BadRunCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.path("run.nii");
    c.make(path);
    try {
        readNiftiRun(path);
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_EQ(error.what(), path + ": " + c.reason);
    }
}

// The offsets patched here are, by the NIfTI-1 layout, 0 for sizeof_hdr, 40 to 54 for dim[0] to
// dim[7], 70 for datatype, 72 for bitpix, 108 for vox_offset and 344 for magic. 540 at offset 0 is
// the header size of NIfTI-2.
INSTANTIATE_TEST_SUITE_P(
    NiftiReader, BadRuns,
    testing::Values(
        BadRunCase{"missing", [](const std::string&) {}, "cannot open: No such file or directory"},
        BadRunCase{"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
                   "is a folder, not a NIfTI file"},
        BadRunCase{"text", [](const std::string& p) { host_test::writeFile(p, "hello\n"); },
                   "not a NIfTI-1 file: it holds 6 bytes, a NIfTI-1 header needs 348"},
        BadRunCase{"garbage",
                   [](const std::string& p) { host_test::writeFile(p, std::string(400, 'x')); },
                   "not a NIfTI-1 file: no NIfTI-1 header at its start"},
        BadRunCase{"nifti2", patched<std::int32_t>(0, {540}),
                   "is a NIfTI-2 file; the host reads NIfTI-1"},
        BadRunCase{"two_file_header", patched<char>(344, {'n', 'i', '1'}),
                   "is not a single-file NIfTI-1 image (its magic is not \"n+1\")"},
        BadRunCase{"three_d", patched<std::int16_t>(40, {3}),
                   "holds a 3D image; a run needs 4 dimensions (x, y, z and time)"},
        // A header with a second fault is refused for what matters most: it is not a run.
        BadRunCase{"three_d_without_voxels_along_x", patched<std::int16_t>(40, {3, 0}),
                   "holds a 3D image; a run needs 4 dimensions (x, y, z and time)"},
        BadRunCase{"three_d_of_undefined_type",
                   alsoPatched(patched<std::int16_t>(40, {3}), 70, std::int16_t{9999}),
                   "holds a 3D image; a run needs 4 dimensions (x, y, z and time)"},
        BadRunCase{"three_d_with_offset_inside_header",
                   alsoPatched(patched<std::int16_t>(40, {3}), 108, 351.0f),
                   "holds a 3D image; a run needs 4 dimensions (x, y, z and time)"},
        BadRunCase{"rank_beyond_nifti", patched<std::int16_t>(40, {9}),
                   "not a NIfTI-1 file: its header gives 9 dimensions, NIfTI-1 allows at most 7"},
        BadRunCase{"first_size_zero", patched<std::int16_t>(42, {0}),
                   "has an invalid size 0 along axis 1"},
        BadRunCase{"no_voxels_along_y", patched<std::int16_t>(44, {0}),
                   "has an invalid size 0 along axis 2"},
        BadRunCase{"data_type_undefined", patched<std::int16_t>(70, {9999}),
                   "not a NIfTI-1 file: its data type code 9999 is none that NIfTI-1 defines for "
                   "voxels"},
        // Codes NIfTI-1 names, but not for voxels.
        BadRunCase{"data_type_unknown", patched<std::int16_t>(70, {0}),
                   "not a NIfTI-1 file: its data type code 0 is none that NIfTI-1 defines for "
                   "voxels"},
        BadRunCase{"data_type_bits", patched<std::int16_t>(70, {DT_BINARY, 1}),
                   "not a NIfTI-1 file: its data type code 1 is none that NIfTI-1 defines for "
                   "voxels"},
        BadRunCase{"five_d", patched<std::int16_t>(40, {5, 2, 2, 2, 3, 2}),
                   "holds a 5D image; a run has 4 dimensions"},
        BadRunCase{"no_volumes", patched<std::int16_t>(48, {0}),
                   "holds no volumes (its time dimension is 0)"},
        BadRunCase{"rgb", patched<std::int16_t>(70, {DT_RGB24, 24}),
                   "stores its values as RGB24, which the host cannot convert to floats"},
        BadRunCase{"complex_values", patched<std::int16_t>(70, {DT_COMPLEX64, 64}),
                   "stores its values as COMPLEX64, which the host cannot convert to floats"},
        BadRunCase{"volume_too_large", patched<std::int16_t>(42, {2000, 2000, 1000, 1}),
                   "2000 x 2000 x 1000 voxels are more than the 2147483647 a volume of the host "
                   "can hold"},
        BadRunCase{"run_too_large", patched<std::int16_t>(42, {1000, 1000, 100, 30}),
                   "1000 x 1000 x 100 voxels x 30 volumes are more than the 2147483647 values a "
                   "run of the host can hold"},
        // An offset inside the header would read header and extension bytes as voxels.
        BadRunCase{"offset_inside_header", patched<float>(108, {351.0f}),
                   "has an invalid image offset (vox_offset) of 351: the image of a single NIfTI-1 "
                   "file starts at a whole byte from 352 to 2147483647"},
        BadRunCase{"offset_not_a_number", patched<float>(108, {std::nanf("")}),
                   "has an invalid image offset (vox_offset) of nan: the image of a single NIfTI-1 "
                   "file starts at a whole byte from 352 to 2147483647"},
        BadRunCase{"offset_beyond_32_bits", patched<float>(108, {0x1p31f}),
                   "has an invalid image offset (vox_offset) of 2147483648: the image of a single "
                   "NIfTI-1 file starts at a whole byte from 352 to 2147483647"},
        BadRunCase{"offset_past_the_end", patched<float>(108, {400.0f}),
                   "is truncated: its header promises 48 bytes of image data after byte 400, it "
                   "holds 0"},
        BadRunCase{"truncated",
                   [](const std::string& p) {
                       // Writes the valid run unchanged, then cuts it to 372 bytes, leaving 20 of
                       // the 48 image bytes.
                       writePatchedRun(p, 0, "", 0);
                       // 352 + 20 leaves exactly 20 image bytes, the number the message reports.
                       std::filesystem::resize_file(p, 352 + 20);
                   },
                   "is truncated: its header promises 48 bytes of image data after byte 352, it "
                   "holds 20"},
        // Refused on the file's length before the 4 GB are allocated.
        BadRunCase{"claims_gigabytes", patched<std::int16_t>(42, {32767, 32767, 2, 1}),
                   "is truncated: its header promises 4294705156 bytes of image data after byte "
                   "352, it holds 48"}),
    [](const testing::TestParamInfo<BadRunCase>& info) { return info.param.name; });

// The offsets the host reads and writes the header at are those of nifti_clib's header record.
TEST(NiftiHeader, FieldOffsetsAreThoseOfTheNifti1Header) {
    // The host's own offset constants must match nifti_clib's struct member by member, so any
    // drift between the two layouts shows up here.
    EXPECT_EQ(nifti1::kSizeofHdr, offsetof(nifti_1_header, sizeof_hdr));
    EXPECT_EQ(nifti1::kRegular, offsetof(nifti_1_header, regular));
    EXPECT_EQ(nifti1::kDim, offsetof(nifti_1_header, dim));
    EXPECT_EQ(nifti1::kIntentP1, offsetof(nifti_1_header, intent_p1));
    EXPECT_EQ(nifti1::kIntentP2, offsetof(nifti_1_header, intent_p2));
    EXPECT_EQ(nifti1::kIntentCode, offsetof(nifti_1_header, intent_code));
    EXPECT_EQ(nifti1::kDatatype, offsetof(nifti_1_header, datatype));
    EXPECT_EQ(nifti1::kBitpix, offsetof(nifti_1_header, bitpix));
    EXPECT_EQ(nifti1::kPixdim, offsetof(nifti_1_header, pixdim));
    EXPECT_EQ(nifti1::kVoxOffset, offsetof(nifti_1_header, vox_offset));
    EXPECT_EQ(nifti1::kSclSlope, offsetof(nifti_1_header, scl_slope));
    EXPECT_EQ(nifti1::kSclInter, offsetof(nifti_1_header, scl_inter));
    EXPECT_EQ(nifti1::kXyztUnits, offsetof(nifti_1_header, xyzt_units));
    EXPECT_EQ(nifti1::kCalMax, offsetof(nifti_1_header, cal_max));
    EXPECT_EQ(nifti1::kCalMin, offsetof(nifti_1_header, cal_min));
    EXPECT_EQ(nifti1::kDescrip, offsetof(nifti_1_header, descrip));
    EXPECT_EQ(nifti1::kDescripSize, sizeof(nifti_1_header::descrip));
    EXPECT_EQ(nifti1::kQformCode, offsetof(nifti_1_header, qform_code));
    EXPECT_EQ(nifti1::kSformCode, offsetof(nifti_1_header, sform_code));
    EXPECT_EQ(nifti1::kQuatern, offsetof(nifti_1_header, quatern_b));
    EXPECT_EQ(nifti1::kQoffset, offsetof(nifti_1_header, qoffset_x));
    EXPECT_EQ(nifti1::kSrow, offsetof(nifti_1_header, srow_x));
    EXPECT_EQ(nifti1::kMagic, offsetof(nifti_1_header, magic));
    EXPECT_EQ(static_cast<std::size_t>(nifti1::kHeaderSize), sizeof(nifti_1_header));
}

// 8 x 8 x 8 x 4 float32 values give 8192 image bytes. Cutting the compressed file in half leaves
// an unknown number of them, so only the message's start is checked.
TEST(NiftiReader, RefusesATruncatedCompressedRun) {
    TempFolder folder;
    Image image = makeImage({8, 8, 8, 4}, DT_FLOAT32);
    for (std::size_t i = 0; i < image->nvox; ++i) static_cast<float*>(image->data)[i] = i * 0.37f;
    host_test::writeImage(*image, folder.path("run.nii.gz"));
    const std::string bytes = host_test::readFile(folder.path("run.nii.gz"));
    host_test::writeFile(folder.path("run.nii.gz"), bytes.substr(0, bytes.size() / 2));

    try {
        readNiftiRun(folder.path("run.nii.gz"));
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_THAT(error.what(),
                    testing::StartsWith(folder.path("run.nii.gz") +
                                        ": is truncated: its header promises 8192 bytes of image "
                                        "data after byte 352, it holds "));
    }
}

// Writes `bytes` as gzip members, one per part between the given split points.
void writeGzipMembers(const std::string& path, const std::string& bytes,
                      const std::vector<std::size_t>& splits) {
    // The first member creates the file and later ones append. Each gzopen and gzclose pair makes
    // one complete gzip member, and level 1 keeps it fast.
    std::size_t from = 0;
    bool first = true;
    for (std::size_t to : splits) {
        gzFile file = gzopen(path.c_str(), first ? "wb1" : "ab1");
        gzwrite(file, bytes.data() + from, static_cast<unsigned>(to - from));
        gzclose(file);
        from = to;
        first = false;
    }
}

// A run larger than the chunks the reader inflates at a time, stored in two gzip members split
// at an odd byte inside the image, with bytes after the last member that are no gzip member (gzip
// tools ignore them): every value arrives where it belongs.
TEST(NiftiReader, ReadsARunOfSeveralGzipMembersAcrossManyChunks) {
    // 64 x 64 x 40 voxels x 42 volumes gives 6881280 int16 values, about 13.7 MB, so the reader
    // must inflate in many chunks. Multiplying by 7919 and truncating to 16 bits makes
    // neighbouring values differ, so a misplaced chunk shows.
    TempFolder folder;
    Image image = makeImage({64, 64, 40, 42}, DT_INT16);
    auto* values = static_cast<std::int16_t*>(image->data);
    for (std::size_t i = 0; i < image->nvox; ++i) values[i] = static_cast<std::int16_t>(i * 7919);
    host_test::writeImage(*image, folder.path("plain.nii"));
    const std::string bytes = host_test::readFile(folder.path("plain.nii")) + "trailing";
    const std::string path = folder.path("run.nii.gz");
    // The first split at byte 5,000,001 is odd and lies well past the 352-byte prefix, so one
    // int16 value straddles the two members. The second split takes the file up to its real end,
    // without "trailing".
    writeGzipMembers(path, bytes.substr(0, bytes.size() - 8), {5'000'001, bytes.size() - 8});
    // The raw text appended after the last member is no gzip member and must not become part of
    // the run.
    std::ofstream(path, std::ios::app | std::ios::binary) << "trailing";

    const TimeCourses run = readNiftiRun(path);
    ASSERT_EQ(run.nrOfVolumes(), 42);
    const float* read = run.volumes()[0];
    for (std::size_t i = 0; i < image->nvox; ++i) {
        // ASSERT stops at the first wrong value instead of reporting millions.
        ASSERT_EQ(read[i], static_cast<float>(values[i])) << "value " << i;
    }
}

// Compressed data whose checksum does not match is refused, not read as it is. (The run is
// larger than what an inflater reads ahead for the header, so the fault shows in the image.)
TEST(NiftiReader, RefusesACompressedRunWithAWrongChecksum) {
    // 32 x 32 x 8 x 4 float32 values give 131072 image bytes.
    TempFolder folder;
    Image image = makeImage({32, 32, 8, 4}, DT_FLOAT32);
    for (std::size_t i = 0; i < image->nvox; ++i) static_cast<float*>(image->data)[i] = i * 0.37f;
    host_test::writeImage(*image, folder.path("run.nii.gz"));
    std::string bytes = host_test::readFile(folder.path("run.nii.gz"));
    // A gzip file ends with a 4-byte CRC-32 and then the 4-byte uncompressed length, so byte size
    // - 8 is the first CRC byte. XOR with 0x55 changes it whatever it held.
    bytes[bytes.size() - 8] = static_cast<char>(bytes[bytes.size() - 8] ^ 0x55);  // the CRC-32
    host_test::writeFile(folder.path("run.nii.gz"), bytes);
    try {
        readNiftiRun(folder.path("run.nii.gz"));
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_EQ(error.what(),
                  folder.path("run.nii.gz") + ": is damaged: its compressed data cannot be read");
    }
}

// Deflate expands at most 1032-fold, so a compressed file of a few hundred bytes cannot hold the
// gigabytes its header claims; the run is refused before they are allocated.
TEST(NiftiReader, RefusesACompressedRunTooShortForItsClaimBeforeAllocating) {
    // The dims 32767 x 32767 x 2 with 1 volume claim 2147352578 int16 values, which is 4294705156
    // bytes. The message reports the actual size of the compressed file.
    TempFolder folder;
    writePatchedRun(folder.path("plain.nii"), 42,
                    std::vector<std::int16_t>{32767, 32767, 2, 1}.data(), 8);
    const std::string bytes = host_test::readFile(folder.path("plain.nii"));
    const std::string path = folder.path("run.nii.gz");
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    gzclose(file);
    try {
        readNiftiRun(path);
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_EQ(error.what(), path +
                                    ": is truncated: its header promises 4294705156 bytes of "
                                    "image data after byte 352, more than its " +
                                    std::to_string(std::filesystem::file_size(path)) +
                                    " compressed bytes can hold");
    }
}

// A file name longer than the file system allows is a run that cannot be opened, reported like
// any other; found by fuzzing, where it escaped as a file-system exception.
TEST(NiftiReader, RefusesAFileNameTooLongForTheFileSystem) {
    // 300 characters plus ".nii" goes past the usual 255-byte name limit of file systems. The
    // reason text is the system's.
    TempFolder folder;
    const std::string path = folder.path(std::string(300, 'r') + ".nii");
    try {
        readNiftiRun(path);
        FAIL() << "no error";
    } catch (const RunReadError& error) {
        EXPECT_EQ(error.what(), path + ": cannot open: File name too long");
    }
}

}  // namespace
}  // namespace host
