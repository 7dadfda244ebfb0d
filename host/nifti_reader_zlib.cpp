// Reading runs where nifti_clib is not available (the Windows build, which has zlib only): the
// NIfTI-1 header is decoded here field by field, the image is read through zlib, which reads an
// uncompressed file as it is. Checks, conversions and messages are those of the reader over
// nifti_clib, and so is the decoding of the header's geometry (a voxel size of 0 counts as 1, an
// orientation is taken only when its code is positive), so a run reads the same on every system.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "host/nifti_data_type.h"
#include "host/nifti_io.h"
#include "host/run_header_checks.h"
#include "platform/native_path.h"

namespace host {
namespace {

// These are the values of the header's first field, sizeof_hdr, for NIfTI-1 and NIfTI-2;
// readHeader compares them against that field in both byte orders.
constexpr std::int32_t kNifti1HeaderSize = 348;
constexpr std::int32_t kNifti2HeaderSize = 540;

// The reader holds its gzFile in a unique_ptr with this closer, so the file is closed when the
// reader goes away, including when fail throws.
struct GzCloser {
    void operator()(gzFile_s* file) const noexcept { gzclose(file); }
};
using GzHandle = std::unique_ptr<gzFile_s, GzCloser>;

// The 348 header bytes, read in the file's byte order.
class RawHeader {
  public:
    unsigned char* data() { return bytes_.data(); }

    // Copies sizeof(T) bytes at `offset` and reverses them when the header is swapped. For
    // example, a sizeof_hdr of 348 stored big-endian, with bytes 00 00 01 5C, reads back as 348 on
    // a little-endian machine. `offset` plus sizeof(T) must stay within the 348 bytes.
    template <typename T>
    T at(std::size_t offset) const {
        std::array<unsigned char, sizeof(T)> raw;
        std::memcpy(raw.data(), bytes_.data() + offset, sizeof(T));
        if (swapped_) std::reverse(raw.begin(), raw.end());
        return std::bit_cast<T>(raw);
    }
    void setSwapped(bool swapped) { swapped_ = swapped; }
    bool swapped() const { return swapped_; }

  private:
    // The bytes start zeroed; readHeader decodes them only after gzread has filled all 348.
    std::array<unsigned char, kNifti1HeaderSize> bytes_{};
    bool swapped_ = false;
};

// What the reader needs from the header, decoded.
struct Header {
    bool swapped;  // stored in the other byte order
    std::int16_t dim[8];
    const NiftiDataType* type;
    float pixdim[8];
    // The byte where the image starts, taken from vox_offset after checkedImageOffset has
    // validated it.
    std::int64_t dataOffset;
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
    // Only quatern and qoffset go through this; srow values are copied as they are, but are used
    // only when sform_code is positive.
    return std::isfinite(value) ? value : 0.0f;
}

class RunReader {
  public:
    explicit RunReader(const std::string& path) : path_(path) {}

    // Decodes and checks only the header, without reading any image bytes.
    RunShape readShape() {
        open();
        const Header header = readHeader();
        return RunShape{checkedGeometry(header), header.dim[4]};
    }

    // The order matters: the geometry checks and the file-length check both happen before
    // allocateFloats takes memory for `count` floats.
    TimeCourses read() {
        open();
        const Header header = readHeader();
        const Geometry geometry = checkedGeometry(header);
        const std::int32_t nrOfVolumes = header.dim[4];
        const std::size_t count = geometry.voxelCount() * static_cast<std::size_t>(nrOfVolumes);
        checkFileCanHold(path_, count * header.type->bytes,
                         static_cast<std::uintmax_t>(header.dataOffset));
        FloatBlock values = allocateFloats(count);
        readImage(header, values.get(), count);
        return TimeCourses(geometry, nrOfVolumes, std::move(values));
    }

  private:
    void open() {
        checkRunFileKind(path_);
        // errno is cleared so that strerror reports what this open left behind, not an earlier
        // error.
        errno = 0;
#if defined(_WIN32)
        // On Windows the path goes through nativePath to gzopen_w, which takes a wide-character
        // file name.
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
        RawHeader raw;
        // gzread returns -1 on a zlib error and a short count at the end of the data. An
        // uncompressed file is read as it is.
        const int got = gzread(file_.get(), raw.data(), kNifti1HeaderSize);
        if (got < 0) fail("not a NIfTI-1 file: it cannot be read as gzip data");
        if (got < kNifti1HeaderSize) {
            fail("not a NIfTI-1 file: it holds " + std::to_string(got) +
                 " bytes, a NIfTI-1 header needs 348");
        }
        // The size is read first in machine order and then with swapping forced, so both byte
        // orders get compared. A big-endian 348 read unswapped on a little-endian machine gives
        // 1543569408.
        const auto size = raw.at<std::int32_t>(0);
        raw.setSwapped(true);
        const auto swappedSize = raw.at<std::int32_t>(0);
        if (size == kNifti2HeaderSize || swappedSize == kNifti2HeaderSize) {
            fail("is a NIfTI-2 file; the host reads NIfTI-1");
        }
        if (size != kNifti1HeaderSize && swappedSize != kNifti1HeaderSize) {
            fail("not a NIfTI-1 file: no NIfTI-1 header at its start");
        }
        // The magic is at byte 344. The comparison covers four bytes, so the terminating NUL must
        // follow "n+1".
        if (std::memcmp(raw.data() + 344, "n+1", 4) != 0) {
            fail("is not a single-file NIfTI-1 image (its magic is not \"n+1\")");
        }
        // The header counts as swapped exactly when its unswapped size is not 348.
        raw.setSwapped(size != kNifti1HeaderSize);
        return decoded(raw);
    }

    Header decoded(const RawHeader& raw) const {
        Header header{};
        header.swapped = raw.swapped();
        // dim[0..7] are int16 values starting at byte 40, and datatype is at byte 70. The rank is
        // checked before dim[1] is judged, and dim[1] is tested only for a rank of 1 or more.
        for (int axis = 0; axis < 8; ++axis) header.dim[axis] = raw.at<std::int16_t>(40 + 2 * axis);
        header.type = findNiftiDataType(raw.at<std::int16_t>(70));
        checkNiftiRank(path_, header.dim[0]);
        if (header.dim[0] >= 1 && header.dim[1] < 1) {
            fail("has an invalid size " + std::to_string(header.dim[1]) + " along axis 1");
        }
        if (header.type == nullptr) {
            fail("not a NIfTI-1 file: its data type code " +
                 std::to_string(raw.at<std::int16_t>(70)) +
                 " is none that NIfTI-1 defines for voxels");
        }
        for (int axis = 0; axis < 8; ++axis) {
            const float size = raw.at<float>(76 + 4 * axis);
            // pixdim[0] is kept raw because its sign gives qfac. Any other size that is 0 or not
            // finite becomes 1, so a zero repetition time reads as 1.
            header.pixdim[axis] = axis == 0 || (std::isfinite(size) && size != 0.0f) ? size : 1.0f;
        }
        header.dataOffset = checkedImageOffset(path_, raw.at<float>(108));
        // scl_slope is at byte 112 and scl_inter at byte 116.
        header.scaling = scalingOf(raw.at<float>(112), raw.at<float>(116));
        // xyzt_units is at byte 123; only its low six bits, the space and time unit codes, are
        // kept.
        header.xyztUnits = static_cast<std::uint8_t>(raw.at<std::uint8_t>(123) & 0x3f);
        // qform_code is at byte 252 and sform_code at byte 254. A negative code is clamped to 0,
        // so later checks treat it as no orientation.
        header.qformCode = std::max<std::int16_t>(raw.at<std::int16_t>(252), 0);
        header.sformCode = std::max<std::int16_t>(raw.at<std::int16_t>(254), 0);
        for (int i = 0; i < 3; ++i) {
            // quatern_b..d start at byte 256, qoffset_x..z at 268, and srow_x, y, z at 280, each
            // row 16 bytes long.
            header.quatern[i] = finiteOr0(raw.at<float>(256 + 4 * i));
            header.qoffset[i] = finiteOr0(raw.at<float>(268 + 4 * i));
            for (int column = 0; column < 4; ++column) {
                header.srow[i][column] = raw.at<float>(280 + 16 * i + 4 * column);
            }
        }
        return header;
    }

    Geometry checkedGeometry(const Header& header) const {
        // checkRunShape rejects bad sizes and oversized runs before the data type's conversion is
        // checked.
        checkRunShape(path_, header.dim);
        if (header.type->convert == nullptr) {
            fail(std::string("stores its values as ") + header.type->name +
                 ", which the host cannot convert to floats");
        }

        Geometry geometry;
        for (int axis = 0; axis < 3; ++axis) {
            geometry.dim[axis] = header.dim[axis + 1];
            geometry.voxelSize[axis] = header.pixdim[axis + 1];
        }
        geometry.repetitionTime = header.pixdim[4];
        geometry.xyztUnits = header.xyztUnits;
        geometry.qformCode = header.qformCode;
        if (header.qformCode > 0) {
            std::copy_n(header.quatern, 3, geometry.quatern);
            std::copy_n(header.qoffset, 3, geometry.qoffset);
            // qfac is set only when qform_code is positive: -1 when pixdim[0] is negative,
            // otherwise 1.
            geometry.qfac = header.pixdim[0] < 0.0f ? -1.0f : 1.0f;
        }
        geometry.sformCode = header.sformCode;
        if (header.sformCode > 0) std::copy_n(&header.srow[0][0], 12, &geometry.srow[0][0]);
        return geometry;
    }

    // Reads `count` values into `out`, converting and byte-swapping chunk by chunk; a float run
    // in the machine's byte order without scaling is read straight into `out`.
    void readImage(const Header& header, float* out, std::size_t count) {
        // An offset beyond what z_off_t can hold fails here, before the cast could wrap it, and
        // gets the same message as a failed seek.
        if (header.dataOffset > std::numeric_limits<z_off_t>::max() ||
            gzseek(file_.get(), static_cast<z_off_t>(header.dataOffset), SEEK_SET) < 0) {
            fail("is truncated: its image data should start at byte " +
                 std::to_string(header.dataOffset));
        }
        const std::size_t total = count * header.type->bytes;
        // readAsFloats calls this callback for each piece of the image. `before` counts the image
        // bytes already read, so a short read can report how many bytes the file held in all.
        readAsFloats(*header.type, header.swapped, header.scaling, out, count,
                     [&](unsigned char* target, std::size_t bytes, std::size_t before) {
                         readExactly(target, bytes, before, total, header.dataOffset);
                     });
    }

    void readExactly(unsigned char* target, std::size_t bytes, std::size_t before,
                     std::size_t total, std::int64_t offset) {
        const int got = gzread(file_.get(), target, static_cast<unsigned>(bytes));
        // A negative count means zlib failed to inflate; a short count means the data ended early.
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

// Each call builds a new reader, which opens the file again from its start.
TimeCourses readNiftiRun(const std::string& path) {
    return RunReader(path).read();
}

RunShape readNiftiRunShape(const std::string& path) {
    return RunReader(path).readShape();
}

}  // namespace host
