// Writing NIfTI-1 single files: the 348-byte header, four zero bytes (no extensions), then the
// float32 voxels, x fastest. The header is laid out field by field at the offsets the NIfTI-1
// format fixes, so writing needs no library.

#include <bit>

#include "host/run/nifti_io.h"

namespace host {

static_assert(std::endian::native == std::endian::little,
              "the header is written in the machine's byte order and read back as little-endian");

NiftiHeaderBytes niftiHeader(const Geometry& geometry, int rank, std::int32_t nrOfVolumes,
                             const ImageLabels& labels) {
    using namespace nifti1;
    constexpr std::int16_t kFloat32 = 16;
    NiftiHeaderBytes header;
    header.put<std::int32_t>(kSizeofHdr, kHeaderSize);
    header.put<char>(kRegular, 'r');
    header.put<std::int16_t>(kDim, static_cast<std::int16_t>(rank));
    for (int axis = 0; axis < 3; ++axis) {
        header.put<std::int16_t>(kDim + 2 * (axis + 1),
                                 static_cast<std::int16_t>(geometry.dim[axis]));
    }
    header.put<std::int16_t>(kDim + 2 * 4, static_cast<std::int16_t>(rank == 4 ? nrOfVolumes : 1));
    for (int axis = 5; axis <= 7; ++axis) header.put<std::int16_t>(kDim + 2 * axis, 1);
    header.put<float>(kIntentP1, labels.intentP1);
    header.put<float>(kIntentP2, labels.intentP2);
    header.put<std::int16_t>(kIntentCode, labels.intentCode);
    header.put<std::int16_t>(kDatatype, kFloat32);
    header.put<std::int16_t>(kBitpix, 32);
    header.put<float>(kPixdim, geometry.qfac);
    for (int axis = 0; axis < 3; ++axis) {
        header.put<float>(kPixdim + 4 * (axis + 1), geometry.voxelSize[axis]);
    }
    header.put<float>(kPixdim + 4 * 4, rank == 4 ? geometry.repetitionTime : 0.0f);
    header.put<float>(kVoxOffset, static_cast<float>(kImageOffset));
    header.put<float>(kSclSlope, 1.0f);  // the values are stored as they are
    header.put<float>(kSclInter, 0.0f);
    // A map has no time axis, so it keeps the space unit only.
    header.put<std::uint8_t>(kXyztUnits, rank == 4
                                             ? geometry.xyztUnits
                                             : static_cast<std::uint8_t>(geometry.xyztUnits & 7));
    header.put<float>(kCalMax, labels.calMax);
    header.put<float>(kCalMin, labels.calMin);
    header.put<std::int16_t>(kQformCode, geometry.qformCode);
    header.put<std::int16_t>(kSformCode, geometry.sformCode);
    for (int i = 0; i < 3; ++i) {
        header.put<float>(kQuatern + 4 * i, geometry.quatern[i]);
        header.put<float>(kQoffset + 4 * i, geometry.qoffset[i]);
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            header.put<float>(kSrow + 16 * row + 4 * column, geometry.srow[row][column]);
        }
    }
    header.putText(kMagic, "n+1", 4);
    return header;
}

void writeNiftiVolume(AtomicFile& file, const Geometry& geometry, const float* values,
                      const ImageLabels& labels) {
    file.write(niftiHeader(geometry, 3, 1, labels).data(), nifti1::kImageOffset);
    file.write(values, geometry.voxelCount() * sizeof(float));
}

void writeNiftiRun(AtomicFile& file, const TimeCourses& run) {
    file.write(niftiHeader(run.geometry(), 4, run.nrOfVolumes(), ImageLabels{}).data(),
               nifti1::kImageOffset);
    // Volumes that follow each other in memory (the host keeps a run in one block) go out in one
    // write, which is large enough to bypass the page cache.
    const std::size_t voxels = run.voxelsPerVolume();
    for (std::int32_t first = 0; first < run.nrOfVolumes();) {
        std::int32_t end = first + 1;
        while (end < run.nrOfVolumes() && run.volumes()[end] == run.volumes()[end - 1] + voxels) {
            ++end;
        }
        file.write(run.volumes()[first],
                   static_cast<std::size_t>(end - first) * voxels * sizeof(float));
        first = end;
    }
}

}  // namespace host
