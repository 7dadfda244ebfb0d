#pragma once
// What a comparison holds besides the host's run, known before any voxel is fitted: the five
// statistic volumes and, per residual switch that is on, one cleaned time course of every analysed
// voxel. The kept residuals dominate (for 191,175 voxels × 600 volumes, 443 MB per model), so a
// run that cannot hold them is told at once, in those terms, instead of failing halfway with
// "std::bad_alloc".

#include <cstdint>
#include <string>
#include <vector>

namespace compare {

struct MemoryNeed {
    std::string what;  // e.g. "the kept residuals of model 2"
    std::uint64_t bytes;
    std::int64_t voxels;
    std::int32_t volumes;  // 1 for a volume of statistics
};

std::vector<MemoryNeed> comparisonNeeds(std::int64_t voxelCount, std::int64_t analysedVoxels,
                                        std::int32_t nrOfVolumes, bool keepResiduals1,
                                        bool keepResiduals2);

// "the kept residuals of model 2: 1.3 GB for 191175 voxels x 600 volumes".
std::string describe(const MemoryNeed& need);

// Asks for every need's memory at once, one block each, and gives it back; throws
// std::runtime_error ("Not enough memory for ...") naming the first need that cannot be had.
void checkMemoryNeeds(const std::vector<MemoryNeed>& needs);

// The text for a std::bad_alloc that happened all the same: what the comparison holds, in full.
std::string outOfMemoryMessage(const std::vector<MemoryNeed>& needs);

}  // namespace compare
