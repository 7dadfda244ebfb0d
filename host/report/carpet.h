#pragma once
// Carpet plots: the time courses of many voxels as rows of a picture, one column per volume, so
// that motion, drift and spikes show as vertical bands and a model's cleaning as their absence.

#include <cstddef>
#include <span>
#include <vector>

#include "host/preview/canvas.h"
#include "host/report/report_inputs.h"
#include "host/run/time_courses.h"

namespace host::report {

// Rows plotted at most.
inline constexpr std::size_t kCarpetRows = 400;

// A fixed subsample of the analysed voxels (every k-th in storage order, at most kCarpetRows),
// ordered by their mean, brightest first. Ties keep storage order.
std::vector<std::size_t> carpetVoxels(std::span<const std::uint8_t> analysed,
                                      std::span<const float> meanImage);

// The carpet of `voxels` in `run` as it is now, in percent of each voxel's mean in the data.
Carpet carpetOf(const TimeCourses& run, const std::vector<std::size_t>& voxels,
                std::span<const float> meanImage);

// The value at which the carpet's grey scale saturates: the 98th percentile of |value|.
float carpetRange(const Carpet& carpet);

// The picture: 0 mid grey, +range white, -range black; each volume at least one pixel wide.
preview::Canvas carpetImage(const Carpet& carpet, float range);

}  // namespace host::report
