// Reading runs: the header is decoded by nifti_clib; the file's bytes (plain, or gzip-compressed
// and inflated with ISA-L) are read here, so that a short file is an error and not silently
// zero-padded, and the image is inflated on a second thread while this one converts it into the
// run's memory.

#include <nifti1_io.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/run/nifti_data_type.h"
#include "host/run/nifti_header.h"
#include "host/run/nifti_io.h"
#include "host/run/read_ahead.h"
#include "host/run/run_file_stream.h"
#include "host/run/run_header_checks.h"

namespace host {
namespace {

// Bytes of the image handed from the inflating thread to the converting one at a time.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;

struct ImageFreer {
    void operator()(nifti_image* image) const noexcept { nifti_image_free(image); }
};
using ImageHandle = std::unique_ptr<nifti_image, ImageFreer>;

// The decoded header, with the checked fields as the file states them (nifti_clib turns a size
// of 0 into 1, which would hide a run without volumes).
struct Header {
    ImageHandle image;
    CheckedRunHeader checked;
};

class RunReader {
  public:
    explicit RunReader(const std::string& path) : path_(path) {}

    RunShape readShape() {
        open();
        const Header header = readHeader();
        return RunShape{geometryOf(*header.image, header.checked.dim), header.checked.dim[4]};
    }

    TimeCourses read() {
        open();
        const Header header = readHeader();
        const Geometry geometry = geometryOf(*header.image, header.checked.dim);
        const std::int32_t nrOfVolumes = header.checked.dim[4];
        const std::size_t count = geometry.voxelCount() * static_cast<std::size_t>(nrOfVolumes);
        checkFileCanHold(path_, count * header.checked.type->bytes,
                         static_cast<std::uintmax_t>(header.checked.imageOffset));
        FloatBlock values = allocateFloats(count);
        readImage(*header.image, values.get(), count);
        return TimeCourses(geometry, nrOfVolumes, std::move(values));
    }

  private:
    void open() {
        nifti_set_debug_level(0);  // the library would print its own complaints on stderr
        checkRunFileKind(path_);
        openStream();
    }

    [[noreturn]] void fail(const std::string& reason) const {
        throw RunReadError(path_ + ": " + reason);
    }

    void openStream() {
        errno = 0;
        file_ = RunFileStream::open(path_);
        if (!file_) fail(std::string("cannot open: ") + std::strerror(errno));
        position_ = 0;
    }

    // Reads what the stream holds up to `bytes`; a damaged stream is reported in `damaged`'s
    // words for compressed data.
    std::size_t readSome(unsigned char* target, std::size_t bytes, const std::string& damaged) {
        try {
            const std::size_t got = file_->read(target, bytes);
            position_ += got;
            return got;
        } catch (const StreamDataError& error) {
            fail(file_->compressed() ? damaged : error.what());
        }
    }

    Header readHeader() {
        NiftiHeaderBytes raw;
        const std::size_t got = readSome(raw.data(), nifti1::kHeaderSize,
                                         "not a NIfTI-1 file: it cannot be read as gzip data");
        // nifti_clib complains on stderr, whatever its debug level, about a rank outside 1 to 7,
        // a first size below 1 (for any rank) and an undefined data type, and would silently move
        // an offset inside the header to the header's end, so the host checks first, in its own
        // words.
        Header decoded{nullptr, checkRunHeader(path_, raw, got)};
        nifti_1_header header;
        static_assert(sizeof header == nifti1::kHeaderSize);
        std::memcpy(&header, raw.data(), sizeof header);
        decoded.image.reset(nifti_convert_nhdr2nim(header, path_.c_str()));
        if (!decoded.image) fail("not a NIfTI-1 file: its header is invalid");
        return decoded;
    }

    // The geometry of the decoded header, with the sizes as the file states them.
    static Geometry geometryOf(const nifti_image& image, const std::int16_t (&dim)[8]) {
        Geometry geometry;
        for (int axis = 0; axis < 3; ++axis) geometry.dim[axis] = dim[axis + 1];
        geometry.voxelSize[0] = image.dx;
        geometry.voxelSize[1] = image.dy;
        geometry.voxelSize[2] = image.dz;
        geometry.repetitionTime = image.dt;
        geometry.xyztUnits = static_cast<std::uint8_t>(image.xyz_units | image.time_units);
        geometry.qformCode = static_cast<std::int16_t>(image.qform_code);
        if (image.qform_code > 0) {
            geometry.quatern[0] = image.quatern_b;
            geometry.quatern[1] = image.quatern_c;
            geometry.quatern[2] = image.quatern_d;
            geometry.qoffset[0] = image.qoffset_x;
            geometry.qoffset[1] = image.qoffset_y;
            geometry.qoffset[2] = image.qoffset_z;
        }
        geometry.qfac = image.qfac < 0.0f ? -1.0f : 1.0f;
        geometry.sformCode = static_cast<std::int16_t>(image.sform_code);
        if (image.sform_code > 0) {
            for (int row = 0; row < 3; ++row) {
                for (int column = 0; column < 4; ++column) {
                    geometry.srow[row][column] = image.sto_xyz.m[row][column];
                }
            }
        }
        return geometry;
    }

    // Moves to the byte `offset` of the data (from the start again when it lies behind).
    void skipTo(std::int64_t offset) {
        const auto target = static_cast<std::uint64_t>(std::max<std::int64_t>(offset, 0));
        if (target < position_) openStream();
        std::vector<unsigned char> skipped(std::min<std::uint64_t>(target - position_, 1 << 16));
        while (position_ < target) {
            const std::size_t want = std::min<std::uint64_t>(target - position_, skipped.size());
            if (readSome(skipped.data(), want, "is damaged: its compressed data cannot be read") <
                want) {
                fail("is truncated: its image data should start at byte " + std::to_string(offset));
            }
        }
    }

    // Reads `count` values into `out`: the second thread inflates chunk after chunk while this
    // one byte-swaps and converts them into `out`.
    void readImage(const nifti_image& image, float* out, std::size_t count) {
        skipTo(image.iname_offset);
        const NiftiDataType& type = *findNiftiDataType(image.datatype);
        const bool swapped = image.byteorder != nifti_short_order();
        const Scaling scaling = scalingOf(image.scl_slope, image.scl_inter);
        const std::size_t total = count * type.bytes;
        ReadAhead ahead(*file_, total, kChunkBytes / type.bytes * type.bytes);
        for (std::size_t done = 0; done < total;) {
            std::span<unsigned char> chunk;
            try {
                chunk = ahead.next();
            } catch (const StreamDataError& error) {
                fail(file_->compressed() ? "is damaged: its compressed data cannot be read"
                                         : error.what());
            }
            storeAsFloats(type, swapped, scaling, chunk.data(), chunk.size() / type.bytes,
                          out + done / type.bytes);
            done += chunk.size();
            if (done < total && chunk.size() < kChunkBytes / type.bytes * type.bytes) {
                fail("is truncated: its header promises " + std::to_string(total) +
                     " bytes of image data after byte " + std::to_string(image.iname_offset) +
                     ", it holds " + std::to_string(done));
            }
        }
    }

    const std::string& path_;
    std::unique_ptr<RunFileStream> file_;
    std::uint64_t position_ = 0;  // bytes of the data read so far
};

}  // namespace

TimeCourses readNiftiRun(const std::string& path) {
    return RunReader(path).read();
}

RunShape readNiftiRunShape(const std::string& path) {
    return RunReader(path).readShape();
}

}  // namespace host
