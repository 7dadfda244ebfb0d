#include "compare/memory_need.h"

#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>

namespace compare {
namespace {

// A kept time course is a vector of its own: its floats, the vector and the allocator's header.
constexpr std::uint64_t kPerVectorOverhead = 32;

std::string sizeText(std::uint64_t bytes) {
    char text[32];
    if (bytes >= (std::uint64_t{1} << 30)) {
        std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(bytes) / (1u << 30));
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1u << 20));
    }
    return text;
}

}  // namespace

std::vector<MemoryNeed> comparisonNeeds(std::int64_t voxelCount, std::int64_t analysedVoxels,
                                        std::int32_t nrOfVolumes, bool keepResiduals1,
                                        bool keepResiduals2) {
    std::vector<MemoryNeed> needs{{"the five statistic volumes",
                                   5 * static_cast<std::uint64_t>(voxelCount) * sizeof(float),
                                   voxelCount, 1}};
    const std::uint64_t perVoxel = std::uint64_t{sizeof(float)} * nrOfVolumes + kPerVectorOverhead;
    const auto analysed = static_cast<std::uint64_t>(analysedVoxels);
    if (keepResiduals1) {
        needs.push_back(
            {"the kept residuals of model 1", analysed * perVoxel, analysedVoxels, nrOfVolumes});
    }
    if (keepResiduals2) {
        needs.push_back(
            {"the kept residuals of model 2", analysed * perVoxel, analysedVoxels, nrOfVolumes});
    }
    return needs;
}

std::string describe(const MemoryNeed& need) {
    std::string text =
        need.what + ": " + sizeText(need.bytes) + " for " + std::to_string(need.voxels) + " voxels";
    if (need.volumes > 1) text += " x " + std::to_string(need.volumes) + " volumes";
    return text;
}

void checkMemoryNeeds(const std::vector<MemoryNeed>& needs) {
    // All at once, as the comparison will hold them. Beyond what the address space or the
    // system's commit limit allows, this fails at once; the blocks are never touched, so they cost
    // no memory.
    std::vector<std::unique_ptr<char[]>> probes;
    probes.reserve(needs.size());
    for (const MemoryNeed& need : needs) {
        probes.emplace_back(new (std::nothrow) char[need.bytes]);
        if (probes.back() == nullptr) {
            throw std::runtime_error("Not enough memory for " + describe(need));
        }
    }
}

std::string outOfMemoryMessage(const std::vector<MemoryNeed>& needs) {
    std::string text = "Not enough memory for the comparison, which holds besides the run ";
    for (std::size_t k = 0; k < needs.size(); ++k)
        text += (k == 0 ? "" : "; ") + describe(needs[k]);
    return text;
}

}  // namespace compare
