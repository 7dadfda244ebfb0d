#pragma once
// How a run's voxel grid is turned for display, so that every picture of a map shows the head the
// same way whatever order the scanner stored it in: axial slices from inferior to superior, each
// with the subject's left on the picture's left and anterior up (the view from above the head).
// The stored axes are only permuted and reversed, never resampled: on an oblique grid each axis
// goes to the anatomical direction it lies closest to, as a viewer without reslicing shows it.

#include <array>
#include <span>
#include <vector>

#include "host/run/geometry.h"

namespace host::preview {

struct DisplayOrientation {
    // For display axis d (0: left to right, 1: posterior to anterior, 2: inferior to superior),
    // the stored axis shown along it, and whether it runs the other way in storage.
    std::array<int, 3> storedAxis{0, 1, 2};
    std::array<bool, 3> reversed{false, false, false};
    // False when the run says nothing of its orientation (neither qform nor sform): the grid is
    // then shown as stored and the pictures carry no anatomical labels.
    bool anatomical = false;
};

// The orientation of the run's voxel-to-world transform: the sform when it is set, else the
// qform, else none (anatomical = false).
DisplayOrientation displayOrientation(const Geometry& geometry);

// A volume on the display grid: voxel x + dims[0] * (y + dims[1] * z), x to the subject's left
// ... right, y posterior ... anterior, z inferior ... superior.
struct DisplayVolume {
    std::array<int, 3> dims{0, 0, 0};
    std::vector<float> values;
};

// The display grid of `dims` (stored sizes) under `orientation`.
std::array<int, 3> displayDims(const std::array<int, 3>& dims,
                               const DisplayOrientation& orientation);

// `values` (stored order, voxel x + dims[0] * (y + dims[1] * z)) put on the display grid. Throws
// std::invalid_argument when they do not fill the grid.
DisplayVolume reoriented(std::span<const float> values, const std::array<int, 3>& dims,
                         const DisplayOrientation& orientation);

}  // namespace host::preview
