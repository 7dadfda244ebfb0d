/*
 * Lends the host's functional run to the residual saves and gives it back afterwards. The first
 * save swaps one model's kept residuals into the host's time-course arrays, so that object then
 * holds the run's own values; a second save copies the other model's residuals over them. The host
 * saves the arrays as a new FMR and STC each time, and the destructor copies the kept original
 * values back.
 */
#include "plugin/residual_output.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

#include "contract/plugin_outputs.h"
#include "platform/path_names.h"
#include "plugin/host_functions.h"
#include "plugin/log_message.h"
#include "plugin/output_paths.h"

namespace plugin {
namespace {

// Calls pair(host value, kept value) for every analysed voxel, volume by volume: the host's array
// of each volume in increasing voxel order, each group's row of that volume from start to end.
template <class Kept, class Pair>
void pairVolumeByVolume(float* const* timeCourses, std::int32_t nrOfVolumes,
                        const std::vector<std::int32_t>& analysedVoxels, Kept& kept, Pair pair) {
    constexpr std::size_t kGroup = KeptResiduals::kGroupVoxels;
    const std::size_t count = analysedVoxels.size();
    for (std::int32_t t = 0; t < nrOfVolumes; ++t) {
        float* volume = timeCourses[t];
        const std::size_t row = static_cast<std::size_t>(t) * kGroup;
        for (std::size_t first = 0; first < count; first += kGroup) {
            // Each group keeps one row of kGroup values per volume, so volume t of the group
            // begins at t × kGroup.
            auto* values = kept.group(first / kGroup) + row;
            const std::int32_t* voxel = analysedVoxels.data() + first;
            // The last group may be partial: with count voxels it has count − first lanes.
            const std::size_t lanes = std::min(kGroup, count - first);
            for (std::size_t l = 0; l < lanes; ++l) pair(volume[voxel[l]], values[l]);
        }
    }
}

}  // namespace

ResidualHandOver::ResidualHandOver(float* const* timeCourses, std::int32_t nrOfVolumes,
                                   const std::vector<std::int32_t>& analysedVoxels)
    : timeCourses_(timeCourses), volumes_(nrOfVolumes), analysedVoxels_(analysedVoxels) {}

ResidualHandOver::~ResidualHandOver() {
    restore();
}

void ResidualHandOver::save(const std::string& sdmPath, const std::string& fmrPath,
                            KeptResiduals& residuals, std::ostream& log) {
    // A mismatch would pair host voxels with wrong or missing kept values.
    if (residuals.size() != analysedVoxels_.size() || residuals.nrOfVolumes() != volumes_) {
        throw std::logic_error("residual hand-over: " + std::to_string(residuals.size()) +
                               " kept courses for " + std::to_string(analysedVoxels_.size()) +
                               " analysed voxels");
    }
    const std::string sdmName = platform::fileName(sdmPath);
    logMessage(log, ">  Saving Residuals of confounds of " + sdmName);

    const std::string newFmrPath = contract::residualRunPath(sdmPath, fmrPath);
    const std::string stcName = platform::stripExtension(platform::fileName(newFmrPath));

    // Only the first save may swap: a second swap would move the first model's residuals, not the
    // run's data, into the object restored later.
    if (original_ == nullptr) {
        exchange(residuals);
        original_ = &residuals;
    } else {
        lend(residuals);
    }
    plugin::hostApi.zvSaveFMRAndSTC(newFmrPath.c_str(), stcName.c_str());
}

void ResidualHandOver::exchange(KeptResiduals& residuals) noexcept {
    pairVolumeByVolume(timeCourses_, volumes_, analysedVoxels_, residuals,
                       [](float& host, float& kept) { std::swap(host, kept); });
}

void ResidualHandOver::lend(const KeptResiduals& residuals) noexcept {
    pairVolumeByVolume(timeCourses_, volumes_, analysedVoxels_, residuals,
                       [](float& host, const float& kept) { host = kept; });
}

void ResidualHandOver::restore() noexcept {
    if (original_ == nullptr) return;
    // Copies back from the object that the first swap filled with the run's values; a second call
    // does nothing.
    lend(*original_);
    original_ = nullptr;
}

}  // namespace plugin
