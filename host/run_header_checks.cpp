/*
 * Checks a run file before its image is read: its file-system kind, the NIfTI-1 rank and shape,
 * the image offset, and whether the file's size can hold the image the header promises. Each check
 * returns normally when its input passes. Otherwise it throws RunReadError through fail, whose
 * text is the path, a colon and the reason. checkFileCanHold reads the file's first two bytes to
 * tell gzip data from plain data.
 */
#include "host/run_header_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>

#include "host/nifti_io.h"
#include "platform/native_path.h"

namespace host {
namespace {

[[noreturn]] void fail(const std::string& path, const std::string& reason) {
    throw RunReadError(path + ": " + reason);
}

// True only when two bytes can be read and they are gzip's magic bytes; a file that cannot be
// opened, or is shorter, counts as plain.
bool isGzip(const std::string& path) {
    std::ifstream file(platform::nativePath(path), std::ios::binary);
    char magic[2] = {};
    return file.read(magic, 2) && magic[0] == '\x1f' && magic[1] == '\x8b';
}

}  // namespace

void checkRunFileKind(const std::string& path) {
    namespace fs = std::filesystem;
    // When the status cannot be read, the type matches none of the cases below, so this check
    // passes.
    std::error_code unknown;  // a path that cannot be looked at is reported when it is opened
    const fs::file_type type = fs::status(platform::nativePath(path), unknown).type();
    if (type == fs::file_type::directory) fail(path, "is a folder, not a NIfTI file");
    const char* kind = type == fs::file_type::fifo        ? "a named pipe"
                       : type == fs::file_type::character ? "a device"
                       : type == fs::file_type::block     ? "a device"
                       : type == fs::file_type::socket    ? "a socket"
                                                          : nullptr;
    if (kind != nullptr) fail(path, std::string("is ") + kind + ", not a regular file");
}

void checkNiftiRank(const std::string& path, std::int16_t rank) {
    if (rank < 0 || rank > 7) {
        fail(path, "not a NIfTI-1 file: its header gives " + std::to_string(rank) +
                       " dimensions, NIfTI-1 allows at most 7");
    }
}

void checkRunShape(const std::string& path, const std::int16_t (&dim)[8]) {
    const int rank = dim[0];
    if (rank < 4) {
        fail(path, "holds a " + std::to_string(rank) +
                       "D image; a run needs 4 dimensions (x, y, z and time)");
    }
    // Every axis beyond time must be 1. The min keeps the index inside dim, and a rank of exactly
    // 4 skips the loop. A 5D header with dim[5] == 1 passes.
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
    // Each factor is at most 32767, so neither this product nor its multiple by dim[4] can
    // overflow 64 bits. For example, 64 x 64 x 30 gives 122880 voxels, and 200 volumes of that
    // give 24576000 values.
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

std::int64_t checkedImageOffset(const std::string& path, float voxOffset) {
    constexpr float kFirst = 352.0f;
    constexpr float kBeyondLast = 0x1p31f;
    // The negated form also refuses NaN, for which every comparison is false. 2^31 is exact in
    // float, so the largest value accepted is 2147483520, the float just below it.
    if (!(voxOffset >= kFirst && voxOffset < kBeyondLast && std::floor(voxOffset) == voxOffset)) {
        const auto value = static_cast<double>(voxOffset);
        char shown[32];
        // Whole values under 1e15 print without a fraction, so 100 shows as 100. Others, such as
        // 351.5, NaN or infinity, print with 9 significant digits.
        if (std::floor(value) == value && std::fabs(value) < 1e15) {
            std::snprintf(shown, sizeof shown, "%.0f", value);
        } else {
            std::snprintf(shown, sizeof shown, "%.9g", value);
        }
        fail(path, std::string("has an invalid image offset (vox_offset) of ") + shown +
                       ": the image of a single NIfTI-1 file starts at a whole byte from 352 to "
                       "2147483647");
    }
    return static_cast<std::int64_t>(voxOffset);
}

void checkFileCanHold(const std::string& path, std::uintmax_t imageBytes, std::uintmax_t offset) {
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(platform::nativePath(path), error);
    if (error) return;
    const std::string promise = "is truncated: its header promises " + std::to_string(imageBytes) +
                                " bytes of image data after byte " + std::to_string(offset);
    if (isGzip(path)) {
        constexpr std::uintmax_t kLargestExpansion = 1032;
        // A gzip file of 1000 bytes may promise at most 1032000 bytes, counted from the start of
        // the data with the offset included.
        if (offset + imageBytes > fileBytes * kLargestExpansion) {
            fail(path, promise + ", more than its " + std::to_string(fileBytes) +
                           " compressed bytes can hold");
        }
    } else if (offset + imageBytes > fileBytes) {
        fail(path,
             promise + ", it holds " + std::to_string(fileBytes > offset ? fileBytes - offset : 0));
    }
}

}  // namespace host
