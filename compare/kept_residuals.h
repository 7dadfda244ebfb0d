#pragma once
// One model's confound-cleaned time courses of the analysed voxels, kept for the residual run.
//
// They are laid out for the hand-over to the host, which keeps a run as one array per volume:
// voxels come in groups of kGroupVoxels (in the order of the analysed-voxel list), and each group
// holds one row of kGroupVoxels values per volume. Writing volume t into the host then walks the
// host's array t in increasing voxel order and each group's row t from start to end. Groups are
// stored in chunks of a few megabytes, so keeping hundreds of thousands of courses takes a few
// hundred allocations, never one per voxel, and growing never copies what is already kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace compare {

class KeptResiduals {
  public:
    // Voxels per group: the voxel engine fills a group from one tile.
    static constexpr std::int32_t kGroupVoxels = 64;

    KeptResiduals() = default;  // no volumes: for a result without kept residuals
    explicit KeptResiduals(std::int32_t nrOfVolumes);

    std::size_t size() const { return voxels_; }
    std::int32_t nrOfVolumes() const { return volumes_; }
    std::size_t groupCount() const { return (voxels_ + kGroupVoxels - 1) / kGroupVoxels; }

    // Appends `voxels` (1 to kGroupVoxels) courses as a new group: rows[t * stride + l] is the
    // value of voxel l at volume t. The courses kept so far must fill whole groups.
    void appendGroup(const float* rows, std::ptrdiff_t stride, std::int32_t voxels);
    // Appends one voxel's course of nrOfVolumes() values.
    void append(const float* course);

    // Group g: nrOfVolumes() rows of kGroupVoxels values; the lanes past size() are unused.
    float* group(std::size_t g) {
        return chunks_[g / groupsPerChunk_].get() + (g % groupsPerChunk_) * groupFloats();
    }
    const float* group(std::size_t g) const {
        return chunks_[g / groupsPerChunk_].get() + (g % groupsPerChunk_) * groupFloats();
    }

  private:
    std::size_t groupFloats() const { return static_cast<std::size_t>(volumes_) * kGroupVoxels; }
    float* newGroup();

    std::int32_t volumes_ = 0;
    std::size_t groupsPerChunk_ = 1;
    std::size_t voxels_ = 0;
    std::vector<std::unique_ptr<float[]>> chunks_;
};

}  // namespace compare
