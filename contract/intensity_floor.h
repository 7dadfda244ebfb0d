#pragma once
// Which voxels a comparison analyses: those whose time course stays above a fixed intensity. The
// plug-in fits only them; the host applies the same rule when it describes the maps, whose other
// voxels hold 0.

namespace contract {

// A voxel is analysed when the smallest value of its time course exceeds this. The smallest value
// is taken from volume 0 on, replaced by every later value that is smaller: a NaN in volume 0
// therefore fails the test, a NaN later on is passed over.
inline constexpr float kIntensityFloor = 100.0f;

}  // namespace contract
