// Reading runs where nifti_clib is not available (the Windows build, which has zlib only): the
// NIfTI-1 header is decoded here field by field, the image is read through zlib, which reads an
// uncompressed file as it is. The header's checks are those every reader makes
// (run_header_checks), conversions and messages are those of the reader over nifti_clib, and so is
// the decoding of the header's geometry (a voxel size of 0 counts as 1, an orientation is taken
// only when its code is positive), so a run reads the same on every system.

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "host/run/nifti_data_type.h"
#include "host/run/nifti_header.h"
#include "host/run/nifti_io.h"
#include "host/run/run_header_checks.h"
#include "platform/native_path.h"

namespace host {
namespace {

struct GzCloser {
    void operator()(gzFile_s* file) const noexcept { gzclose(file); }
};
using GzHandle = std::unique_ptr<gzFile_s, GzCloser>;

// What the reader needs from the header, decoded.
struct Header {
    CheckedRunHeader checked;
    float pixdim[8];
    Scaling scaling;
    std::uint8_t xyztUnits;
    std::int16_t qformCode;
    float quatern[3];
    float qoffset[3];
    std::int16_t sformCode;
    float srow[3][4];
};

// A header value that must be a number: anything else counts as 0.
float finiteOr0(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

class RunReader {
  public:
    explicit RunReader(const std::string& path) : path_(path) {}

    RunShape readShape() {
        open();
        const Header header = readHeader();
        return RunShape{geometryOf(header), header.checked.dim[4]};
    }

    TimeCourses read() {
        open();
        const Header header = readHeader();
        const Geometry geometry = geometryOf(header);
        const std::int32_t nrOfVolumes = header.checked.dim[4];
        const std::size_t count = geometry.voxelCount() * static_cast<std::size_t>(nrOfVolumes);
        checkFileCanHold(path_, count * header.checked.type->bytes,
                         static_cast<std::uintmax_t>(header.checked.imageOffset));
        FloatBlock values = allocateFloats(count);
        readImage(header, values.get(), count);
        return TimeCourses(geometry, nrOfVolumes, std::move(values));
    }

  private:
    void open() {
        checkRunFileKind(path_);
        errno = 0;
#if defined(_WIN32)
        file_.reset(gzopen_w(platform::nativePath(path_).c_str(), "rb"));
#else
        file_.reset(gzopen(path_.c_str(), "rb"));
#endif
        if (!file_) fail(std::string("cannot open: ") + std::strerror(errno));
    }

    [[noreturn]] void fail(const std::string& reason) const {
        throw RunReadError(path_ + ": " + reason);
    }

    Header readHeader() {
        NiftiHeaderBytes raw;
        const int got = gzread(file_.get(), raw.data(), nifti1::kHeaderSize);
        if (got < 0) fail("not a NIfTI-1 file: it cannot be read as gzip data");
        Header header{};
        header.checked = checkRunHeader(path_, raw, static_cast<std::size_t>(got));
        for (int axis = 0; axis < 8; ++axis) {
            const float size = raw.at<float>(nifti1::kPixdim + 4 * axis);
            header.pixdim[axis] = axis == 0 || (std::isfinite(size) && size != 0.0f) ? size : 1.0f;
        }
        header.scaling =
            scalingOf(raw.at<float>(nifti1::kSclSlope), raw.at<float>(nifti1::kSclInter));
        header.xyztUnits =
            static_cast<std::uint8_t>(raw.at<std::uint8_t>(nifti1::kXyztUnits) & 0x3f);
        header.qformCode = std::max<std::int16_t>(raw.at<std::int16_t>(nifti1::kQformCode), 0);
        header.sformCode = std::max<std::int16_t>(raw.at<std::int16_t>(nifti1::kSformCode), 0);
        for (int i = 0; i < 3; ++i) {
            header.quatern[i] = finiteOr0(raw.at<float>(nifti1::kQuatern + 4 * i));
            header.qoffset[i] = finiteOr0(raw.at<float>(nifti1::kQoffset + 4 * i));
            for (int column = 0; column < 4; ++column) {
                header.srow[i][column] = raw.at<float>(nifti1::kSrow + 16 * i + 4 * column);
            }
        }
        return header;
    }

    Geometry geometryOf(const Header& header) const {
        Geometry geometry;
        for (int axis = 0; axis < 3; ++axis) {
            geometry.dim[axis] = header.checked.dim[axis + 1];
            geometry.voxelSize[axis] = header.pixdim[axis + 1];
        }
        geometry.repetitionTime = header.pixdim[4];
        geometry.xyztUnits = header.xyztUnits;
        geometry.qformCode = header.qformCode;
        if (header.qformCode > 0) {
            std::copy_n(header.quatern, 3, geometry.quatern);
            std::copy_n(header.qoffset, 3, geometry.qoffset);
            geometry.qfac = header.pixdim[0] < 0.0f ? -1.0f : 1.0f;
        }
        geometry.sformCode = header.sformCode;
        if (header.sformCode > 0) std::copy_n(&header.srow[0][0], 12, &geometry.srow[0][0]);
        return geometry;
    }

    // Reads `count` values into `out`, converting and byte-swapping chunk by chunk; a float run
    // in the machine's byte order without scaling is read straight into `out`.
    void readImage(const Header& header, float* out, std::size_t count) {
        const std::int64_t offset = header.checked.imageOffset;
        if (offset > std::numeric_limits<z_off_t>::max() ||
            gzseek(file_.get(), static_cast<z_off_t>(offset), SEEK_SET) < 0) {
            fail("is truncated: its image data should start at byte " + std::to_string(offset));
        }
        const NiftiDataType& type = *header.checked.type;
        const std::size_t total = count * type.bytes;
        readAsFloats(type, header.checked.swapped, header.scaling, out, count,
                     [&](unsigned char* target, std::size_t bytes, std::size_t before) {
                         readExactly(target, bytes, before, total, offset);
                     });
    }

    void readExactly(unsigned char* target, std::size_t bytes, std::size_t before,
                     std::size_t total, std::int64_t offset) {
        const int got = gzread(file_.get(), target, static_cast<unsigned>(bytes));
        if (got < 0) fail("is damaged: its compressed data cannot be read");
        if (static_cast<std::size_t>(got) < bytes) {
            fail("is truncated: its header promises " + std::to_string(total) +
                 " bytes of image data after byte " + std::to_string(offset) + ", it holds " +
                 std::to_string(before + static_cast<std::size_t>(got)));
        }
    }

    const std::string& path_;
    GzHandle file_;
};

}  // namespace

TimeCourses readNiftiRun(const std::string& path) {
    return RunReader(path).read();
}

RunShape readNiftiRunShape(const std::string& path) {
    return RunReader(path).readShape();
}

}  // namespace host
