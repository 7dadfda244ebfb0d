/*
 * Derives a display orientation from a run's voxel-to-world transform and uses it to copy stored
 * voxels onto the display grid. voxelToWorld takes the sform rows when sformCode is positive and
 * otherwise builds the matrix from the quaternion. displayOrientation asks nifti_clib for each
 * stored axis's direction and turns the answers into a permutation with flips. reoriented then
 * walks display order and gathers each value from its stored index. Codes that don't form a
 * permutation fall back to the stored layout with anatomical false.
 */
#include "host/preview/display_orientation.h"

#include <nifti1_io.h>

#include <stdexcept>
#include <string>

namespace host::preview {
namespace {

mat44 voxelToWorld(const Geometry& g) {
    mat44 m{};
    if (g.sformCode > 0) {
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 4; ++column) m.m[row][column] = g.srow[row][column];
        }
        // Value initialisation leaves the bottom row zero; setting m[3][3] completes the affine
        // matrix.
        m.m[3][3] = 1.0f;
        return m;
    }
    return nifti_quatern_to_mat44(g.quatern[0], g.quatern[1], g.quatern[2], g.qoffset[0],
                                  g.qoffset[1], g.qoffset[2], g.voxelSize[0], g.voxelSize[1],
                                  g.voxelSize[2], g.qfac);
}

}  // namespace

DisplayOrientation displayOrientation(const Geometry& geometry) {
    DisplayOrientation orientation;
    if (geometry.sformCode <= 0 && geometry.qformCode <= 0) return orientation;
    // nifti_clib names, for each stored axis, the anatomical direction it runs in (the closest
    // one on an oblique grid); a degenerate transform gets no codes.
    int codes[3] = {0, 0, 0};
    nifti_mat44_to_orientation(voxelToWorld(geometry), &codes[0], &codes[1], &codes[2]);
    bool seen[3] = {false, false, false};
    for (int stored = 0; stored < 3; ++stored) {
        // L2R = 1, R2L = 2, P2A = 3, A2P = 4, I2S = 5, S2I = 6.
        if (codes[stored] < NIFTI_L2R || codes[stored] > NIFTI_S2I) return DisplayOrientation{};
        // Codes pair up per display axis: 1 and 2 give axis 0, 3 and 4 give 1, 5 and 6 give 2. For
        // example code 4 (A2P) gives (4 - 1) / 2 = 1, and (4 - 1) % 2 = 1 marks it reversed.
        const int display = (codes[stored] - 1) / 2;
        // Two stored axes landing on one display axis form no permutation, so the whole result
        // reverts to the default.
        if (seen[display]) return DisplayOrientation{};
        seen[display] = true;
        orientation.storedAxis[display] = stored;
        // Display x runs from the subject's left to right, as L2R does.
        orientation.reversed[display] = (codes[stored] - 1) % 2 == 1;
    }
    orientation.anatomical = true;
    return orientation;
}

std::array<int, 3> displayDims(const std::array<int, 3>& dims,
                               const DisplayOrientation& orientation) {
    return {dims[orientation.storedAxis[0]], dims[orientation.storedAxis[1]],
            dims[orientation.storedAxis[2]]};
}

DisplayVolume reoriented(std::span<const float> values, const std::array<int, 3>& dims,
                         const DisplayOrientation& orientation) {
    const std::size_t count = static_cast<std::size_t>(dims[0]) * dims[1] * dims[2];
    if (values.size() != count) {
        throw std::invalid_argument("display: expected " + std::to_string(count) +
                                    " values for the grid, found " + std::to_string(values.size()));
    }
    DisplayVolume volume{displayDims(dims, orientation), std::vector<float>(count)};
    const std::size_t strides[3] = {1, static_cast<std::size_t>(dims[0]),
                                    static_cast<std::size_t>(dims[0]) * dims[1]};
    std::size_t to = 0;
    int at[3] = {0, 0, 0};
    for (at[2] = 0; at[2] < volume.dims[2]; ++at[2]) {
        for (at[1] = 0; at[1] < volume.dims[1]; ++at[1]) {
            for (at[0] = 0; at[0] < volume.dims[0]; ++at[0]) {
                std::size_t from = 0;
                for (int d = 0; d < 3; ++d) {
                    // A reversed display axis is read from the far end of its stored axis;
                    // volume.dims[d] is that stored axis's size, so i stays within it.
                    const int i = orientation.reversed[d] ? volume.dims[d] - 1 - at[d] : at[d];
                    from += static_cast<std::size_t>(i) * strides[orientation.storedAxis[d]];
                }
                volume.values[to++] = values[from];
            }
        }
    }
    return volume;
}

}  // namespace host::preview
