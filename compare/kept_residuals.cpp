/*
 * Keeps time courses in groups of kGroupVoxels lanes, each group holding one row per volume, and
 * packs groupsPerChunk_ groups into each chunk. A new chunk is allocated only when the group count
 * reaches a multiple of groupsPerChunk_, so kept groups never move. For example, 200 volumes give
 * 4 MiB / (4 · 64 · 200) = 81 groups per chunk.
 */
#include "compare/kept_residuals.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace compare {
namespace {

// About this many bytes per chunk: few allocations, and the unused tail of the last chunk stays
// small beside a run's residuals.
constexpr std::size_t kChunkBytes = std::size_t{4} << 20;

}  // namespace

// max(volumes_, 1) keeps the divisor above zero for a run of no volumes, and the outer max keeps
// at least one group per chunk when a single group exceeds kChunkBytes.
KeptResiduals::KeptResiduals(std::int32_t nrOfVolumes)
    : volumes_(std::max(nrOfVolumes, 0)),
      groupsPerChunk_(std::max<std::size_t>(
          1, kChunkBytes / (sizeof(float) * kGroupVoxels *
                            static_cast<std::size_t>(std::max(volumes_, 1))))) {}

float* KeptResiduals::newGroup() {
    const std::size_t g = groupCount();
    // A multiple of groupsPerChunk_ means every existing chunk is full. The floats are left
    // uninitialised, so unused lanes hold arbitrary values.
    if (g % groupsPerChunk_ == 0) {
        chunks_.push_back(std::make_unique_for_overwrite<float[]>(groupsPerChunk_ * groupFloats()));
    }
    return group(g);
}

void KeptResiduals::appendGroup(const float* rows, std::ptrdiff_t stride, std::int32_t voxels) {
    // The kept voxels must end on a group boundary, so the new group starts at lane 0; appendGroup
    // after an append that left a group partly filled throws.
    if (voxels < 1 || voxels > kGroupVoxels || voxels_ % kGroupVoxels != 0) {
        throw std::logic_error("kept residuals: a group of " + std::to_string(voxels) +
                               " voxels after " + std::to_string(voxels_));
    }
    float* group = newGroup();
    for (std::int32_t t = 0; t < volumes_; ++t) {
        std::memcpy(group + static_cast<std::size_t>(t) * kGroupVoxels, rows + t * stride,
                    sizeof(float) * static_cast<std::size_t>(voxels));
    }
    voxels_ += static_cast<std::size_t>(voxels);
}

void KeptResiduals::append(const float* course) {
    // Voxel n goes to lane n % 64 of group n / 64; lane 0 starts a new group, so append can follow
    // whole groups.
    const std::size_t lane = voxels_ % kGroupVoxels;
    float* group = lane == 0 ? newGroup() : this->group(voxels_ / kGroupVoxels);
    for (std::int32_t t = 0; t < volumes_; ++t) {
        group[static_cast<std::size_t>(t) * kGroupVoxels + lane] = course[t];
    }
    ++voxels_;
}

}  // namespace compare
