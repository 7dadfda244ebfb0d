/*
 * Carries out the run file checks, each failing through fail(), which throws RunReadError with the
 * path in front. checkRunHeader reads the header's size field in both byte orders to tell NIfTI-2
 * from NIfTI-1 and which order the file uses. It then fixes the header's order before reading dim,
 * datatype and vox_offset, passing the shape to checkRunShape and the offset to
 * checkedImageOffset. checkFileCanHold compares the file's size on disk with what the header
 * claims, and the gzip magic decides whether a plain or a compressed bound applies.
 */
#include "host/run/run_header_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "host/run/nifti_io.h"
#include "platform/native_path.h"

namespace host {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw RunReadError(path + ": " + reason);
}

// False when the file cannot be opened or holds fewer than two bytes.
bool isGzip(const std::string& path) {
    std::ifstream file(platform::nativePath(path), std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == '\x1f' && magic[1] == '\x8b';
}

// `dim` as the header states it: rank, then the sizes along x, y, z, time and beyond.
void checkRunShape(const std::string& path, const std::int16_t (&dim)[8]) {
    const int rank = dim[0];
    if (rank < 0 || rank > 7) {
        fail(path, "not a NIfTI-1 file: its header gives " + std::to_string(rank) +
                       " dimensions, NIfTI-1 allows at most 7");
    }
    if (rank < 4) {
        fail(path, "holds a " + std::to_string(rank) +
                       "D image; a run needs 4 dimensions (x, y, z and time)");
    }
    // Every axis from 5 up to the rank must be 1; e.g. dim {5, 64, 64, 30, 200, 1} passes, while
    // {5, 64, 64, 30, 200, 3} is refused as a 5D image.
    for (int axis = 5; axis <= std::min(rank, 7); ++axis) {
        if (dim[axis] != 1) {
            fail(path, "holds a " + std::to_string(rank) + "D image; a run has 4 dimensions");
        }
    }
    for (int axis = 1; axis <= 3; ++axis) {
        if (dim[axis] < 1) {
            fail(path, "has an invalid size " + std::to_string(dim[axis]) + " along axis " +
                           std::to_string(axis));
        }
    }
    if (dim[4] < 1) {
        fail(path, "holds no volumes (its time dimension is " + std::to_string(dim[4]) + ")");
    }
    constexpr auto kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max());
    // The products are taken in 64 bits: three int16 sizes multiply to less than 2^45, and a
    // fourth keeps the product below 2^60, so nothing overflows. E.g. 512 x 512 x 256 gives
    // 67108864 voxels and passes, but 40 volumes of it make 2684354560 values and are refused.
    const std::int64_t voxels = std::int64_t{dim[1]} * dim[2] * dim[3];
    const std::string size =
        std::to_string(dim[1]) + " x " + std::to_string(dim[2]) + " x " + std::to_string(dim[3]);
    if (voxels > kLimit) {
        fail(path, size + " voxels are more than the 2147483647 a volume of the host can hold");
    }
    if (voxels * dim[4] > kLimit) {
        fail(path, size + " voxels x " + std::to_string(dim[4]) +
                       " volumes are more than the 2147483647 values a run of the host can hold");
    }
}

// The byte at which the image starts, from the header's vox_offset.
std::int64_t checkedImageOffset(const std::string& path, float voxOffset) {
    constexpr float kFirst = 352.0f;
    constexpr float kBeyondLast = 0x1p31f;
    // Written as a negated test so that NaN, for which every comparison is false, is refused too;
    // 0x1p31f is 2^31, the first value refused, and 352.5 fails the whole-number test.
    if (!(voxOffset >= kFirst && voxOffset < kBeyondLast && std::floor(voxOffset) == voxOffset)) {
        const auto value = static_cast<double>(voxOffset);
        char shown[32];
        // Whole values below 1e15 print without exponent or fraction, e.g. 100000; others, such as
        // 352.5, infinity or NaN, print with up to nine significant digits, enough to tell any two
        // floats apart.
        if (std::floor(value) == value && std::fabs(value) < 1e15) {
            std::snprintf(shown, sizeof shown, "%.0f", value);
        } else {
            std::snprintf(shown, sizeof shown, "%.9g", value);
        }
        fail(path, std::string("has an invalid image offset (vox_offset) of ") + shown +
                       ": the image of a single NIfTI-1 file starts at a whole byte from 352 to "
                       "2147483647");
    }
    // The cast is exact, since the value is a whole number below 2^31.
    return static_cast<std::int64_t>(voxOffset);
}

}  // namespace

void checkRunFileKind(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code unknown;  // a path that cannot be looked at is reported when it is opened
    const fs::file_type type = fs::status(platform::nativePath(path), unknown).type();
    if (type == fs::file_type::directory) fail(path, "is a folder, not a NIfTI file");
    // Regular files, links (status follows them to their target) and paths whose status could not
    // be found all pass.
    const char* kind = type == fs::file_type::fifo        ? "a named pipe"
                       : type == fs::file_type::character ? "a device"
                       : type == fs::file_type::block     ? "a device"
                       : type == fs::file_type::socket    ? "a socket"
                                                          : nullptr;
    if (kind != nullptr) fail(path, std::string("is ") + kind + ", not a regular file");
}

CheckedRunHeader checkRunHeader(const std::string& path, NiftiHeaderBytes& header,
                                std::size_t got) {
    if (got < static_cast<std::size_t>(nifti1::kHeaderSize)) {
        fail(path, "not a NIfTI-1 file: it holds " + std::to_string(got) +
                       " bytes, a NIfTI-1 header needs 348");
    }
    header.setSwapped(false);
    // A NIfTI-1 header holds 348 here in one of the two byte orders, so reading the field both
    // ways shows which order the file uses.
    const auto size = header.at<std::int32_t>(nifti1::kSizeofHdr);
    header.setSwapped(true);
    const auto swappedSize = header.at<std::int32_t>(nifti1::kSizeofHdr);
    if (size == nifti1::kNifti2HeaderSize || swappedSize == nifti1::kNifti2HeaderSize) {
        fail(path, "is a NIfTI-2 file; the host reads NIfTI-1");
    }
    if (size != nifti1::kHeaderSize && swappedSize != nifti1::kHeaderSize) {
        fail(path, "not a NIfTI-1 file: no NIfTI-1 header at its start");
    }
    if (std::memcmp(header.data() + nifti1::kMagic, "n+1", 4) != 0) {
        fail(path, "is not a single-file NIfTI-1 image (its magic is not \"n+1\")");
    }
    // Swapped exactly when the size read in the machine's order is not 348; every field read after
    // this uses that order.
    header.setSwapped(size != nifti1::kHeaderSize);

    CheckedRunHeader checked;
    checked.swapped = header.swapped();
    for (int axis = 0; axis < 8; ++axis) {
        checked.dim[axis] = header.at<std::int16_t>(nifti1::kDim + 2 * axis);
    }
    checkRunShape(path, checked.dim);
    const auto datatype = header.at<std::int16_t>(nifti1::kDatatype);
    checked.type = findNiftiDataType(datatype);
    if (checked.type == nullptr) {
        fail(path, "not a NIfTI-1 file: its data type code " + std::to_string(datatype) +
                       " is none that NIfTI-1 defines for voxels");
    }
    checked.imageOffset = checkedImageOffset(path, header.at<float>(nifti1::kVoxOffset));
    // This test comes after the offset check, so a file with both faults is refused for its
    // offset.
    if (checked.type->convert == nullptr) {
        fail(path, std::string("stores its values as ") + checked.type->name +
                       ", which the host cannot convert to floats");
    }
    return checked;
}

void checkFileCanHold(const std::string& path, std::uintmax_t imageBytes, std::uintmax_t offset) {
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(platform::nativePath(path), error);
    // When the size cannot be found the test is skipped and reading the file reports the problem.
    if (error) return;
    const std::string promise = "is truncated: its header promises " + std::to_string(imageBytes) +
                                " bytes of image data after byte " + std::to_string(offset);
    if (isGzip(path)) {
        constexpr std::uintmax_t kLargestExpansion = 1032;
        // E.g. a 1000-byte gzip file may claim at most 1032000 bytes of offset and image together.
        if (offset + imageBytes > fileBytes * kLargestExpansion) {
            fail(path, promise + ", more than its " + std::to_string(fileBytes) +
                           " compressed bytes can hold");
        }
    } else if (offset + imageBytes > fileBytes) {
        // The count held is clamped at 0 when the file ends before the offset; e.g. 1000 bytes
        // with offset 352 report 648.
        fail(path,
             promise + ", it holds " + std::to_string(fileBytes > offset ? fileBytes - offset : 0));
    }
}

}  // namespace host
