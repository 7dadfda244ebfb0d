#include "demo/nifti_run_writer.h"

#include <nifti1.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "host/files/atomic_file.h"
#include "host/run/nifti_io.h"

namespace demo {
namespace {

// The host's header of a float32 run with our geometry: isotropic voxels, axes along right,
// anterior and superior, with the centre of the grid at the origin in both transforms.
host::NiftiHeaderBytes runHeader(const RunGeometry& geometry, const std::string& description) {
    const auto size = static_cast<float>(geometry.voxelSize);
    host::Geometry grid;
    grid.dim[0] = geometry.dimX;
    grid.dim[1] = geometry.dimY;
    grid.dim[2] = geometry.dimZ;
    grid.voxelSize[0] = grid.voxelSize[1] = grid.voxelSize[2] = size;
    grid.repetitionTime = static_cast<float>(geometry.repetitionTime);
    grid.xyztUnits = NIFTI_UNITS_MM | NIFTI_UNITS_SEC;
    grid.qformCode = grid.sformCode = NIFTI_XFORM_SCANNER_ANAT;
    for (int axis = 0; axis < 3; ++axis) {
        grid.qoffset[axis] = -0.5f * static_cast<float>(grid.dim[axis] - 1) * size;
        grid.srow[axis][axis] = size;
        grid.srow[axis][3] = grid.qoffset[axis];
    }
    host::NiftiHeaderBytes header =
        host::niftiHeader(grid, 4, geometry.volumes, host::ImageLabels{});
    // The demo files have always stated no sizes beyond the rank (0, where the host writes 1);
    // kept, so that a seed gives the same files as ever.
    for (int axis = 5; axis <= 7; ++axis) {
        header.put<std::int16_t>(host::nifti1::kDim + 2 * axis, 0);
    }
    header.putText(host::nifti1::kDescrip, description.c_str(), host::nifti1::kDescripSize);
    return header;
}

// Bytes on their way into the file, through a gzip stream when the name asks for one.
class Output {
  public:
    Output(host::AtomicFile& file, bool compress) : file_(file), compress_(compress) {
        // Huffman coding alone: noisy voxel values hold few repeated strings, so searching for
        // them costs several times the time for a few percent. Window bits 15 + 16 select the
        // gzip wrapper, with a zero time stamp: the same data always give the same bytes.
        if (compress_ && deflateInit2(&stream_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                                      Z_HUFFMAN_ONLY) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~Output() {
        if (compress_) deflateEnd(&stream_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(const void* data, std::size_t size) {
        if (!compress_) return file_.write(data, size);
        const auto* bytes = static_cast<const Bytef*>(data);
        while (size > 0) {
            const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
            deflateChunk(bytes, chunk, Z_NO_FLUSH);
            bytes += chunk;
            size -= chunk;
        }
    }
    void finish() {
        if (compress_) deflateChunk(nullptr, 0, Z_FINISH);
    }

  private:
    void deflateChunk(const Bytef* data, uInt size, int flush) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = size;
        int status = Z_OK;
        do {
            stream_.next_out = buffer_.data();
            stream_.avail_out = static_cast<uInt>(buffer_.size());
            status = deflate(&stream_, flush);
            file_.write(buffer_.data(), buffer_.size() - stream_.avail_out);
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && status != Z_STREAM_END));
    }

    host::AtomicFile& file_;
    bool compress_;
    z_stream stream_{};
    std::vector<Bytef> buffer_ = std::vector<Bytef>(1 << 18);
};

}  // namespace

void writeRunNifti(const RunGeometry& geometry, std::span<const float> timeCourses,
                   const std::filesystem::path& path, const std::string& description) {
    const std::size_t volumeSize = geometry.voxelCount();
    if (geometry.dimX < 1 || geometry.dimY < 1 || geometry.dimZ < 1 || geometry.volumes < 1 ||
        timeCourses.size() != volumeSize * static_cast<std::size_t>(geometry.volumes)) {
        throw std::invalid_argument("cannot write " + path.string() + ": " +
                                    std::to_string(timeCourses.size()) +
                                    " values do not make whole volumes of the run's geometry");
    }
    const host::NiftiHeaderBytes header = runHeader(geometry, description);

    host::AtomicFile file(path.string());
    Output output(file, path.extension() == ".gz");
    output.write(header.data(), host::nifti1::kImageOffset);
    output.write(timeCourses.data(), timeCourses.size_bytes());
    output.finish();
    file.commit();
}

}  // namespace demo
