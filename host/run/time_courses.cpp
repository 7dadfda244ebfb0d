/*
 * Allocates the float block a run lives in, builds one pointer per volume into that block, and
 * averages the volumes into a mean image.
 */
#include "host/run/time_courses.h"

#include <new>
#include <utility>

namespace host {

FloatBlock allocateFloats(std::size_t count) {
    if (count > SIZE_MAX / sizeof(float)) throw std::bad_alloc();
    // One extra float keeps the block valid when count is 0.
    void* block = std::malloc((count + 1) * sizeof(float));
    if (block == nullptr) throw std::bad_alloc();
    return FloatBlock(static_cast<float*>(block));
}

TimeCourses::TimeCourses(Geometry geometry, std::int32_t nrOfVolumes, FloatBlock values)
    : geometry_(std::move(geometry)), values_(std::move(values)) {
    const std::size_t voxels = geometry_.voxelCount();
    volumes_.reserve(static_cast<std::size_t>(nrOfVolumes));
    for (std::int32_t t = 0; t < nrOfVolumes; ++t) {
        // Volume t begins t times the voxel count into the block, so with 1000 voxels volume 2
        // starts at float 2000; each pointer points into the block that values_ owns.
        volumes_.push_back(values_.get() + static_cast<std::size_t>(t) * voxels);
    }
}

std::vector<float> meanImage(const TimeCourses& run) {
    std::vector<double> sums(run.voxelsPerVolume(), 0.0);
    for (std::int32_t t = 0; t < run.nrOfVolumes(); ++t) {
        const float* volume = run.volumes()[t];
        for (std::size_t i = 0; i < sums.size(); ++i) sums[i] += volume[i];
    }
    std::vector<float> mean(sums.size(), 0.0f);
    // With no volumes, the division is skipped and the image comes back all zeros.
    if (run.nrOfVolumes() == 0) return mean;
    for (std::size_t i = 0; i < sums.size(); ++i) {
        mean[i] = static_cast<float>(sums[i] / run.nrOfVolumes());
    }
    return mean;
}

}  // namespace host
