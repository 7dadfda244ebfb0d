/*
 * Writes one model's cleaned time courses out as a new run by lending them to the host. The kept
 * residuals are swapped into the host's volumes at the analysed voxels, the host saves its run
 * under a path derived from the design and run paths, and a second swap puts both sides back.
 * keptResiduals must hold one vector of nrOfVolumes values per analysed voxel, in the order of
 * analysedVoxels. After the call, the host's data and keptResiduals hold what they held before.
 */
#include "compare/residual_output.h"

#include <cstddef>
#include <utility>

#include "compare/log_message.h"
#include "compare/output_paths.h"
#include "plugin/host_api_table.h"
#include "sdm/path_names.h"

namespace compare {
namespace {

// Exchanges the kept residuals with the host's values at the analysed voxels. Applied twice it
// restores both sides, which is what makes the restore after a save cheap and allocation-free.
void swapWithHost(float* const* timeCourses, std::int32_t nrOfVolumes,
                  const std::vector<std::int32_t>& analysedVoxels,
                  std::vector<numerics::Vector>& keptResiduals) noexcept {
    for (std::size_t v = 0; v < analysedVoxels.size(); ++v) {
        const std::int32_t voxel = analysedVoxels[v];
        numerics::Vector& residual = keptResiduals[v];
        for (std::int32_t t = 0; t < nrOfVolumes; ++t) {
            // This is the sample of volume t at this voxel: the host gets the cleaned value and
            // the residual slot keeps the host's, ready for the swap back.
            std::swap(timeCourses[t][voxel], residual[t]);
        }
    }
}

// Puts the host's data back when the save ends, however it ends.
class SwapBackGuard {
  public:
    SwapBackGuard(float* const* timeCourses, std::int32_t nrOfVolumes,
                  const std::vector<std::int32_t>& analysedVoxels,
                  std::vector<numerics::Vector>& keptResiduals)
        : timeCourses_(timeCourses),
          nrOfVolumes_(nrOfVolumes),
          analysedVoxels_(analysedVoxels),
          keptResiduals_(keptResiduals) {
        swapWithHost(timeCourses_, nrOfVolumes_, analysedVoxels_, keptResiduals_);
    }
    ~SwapBackGuard() { swapWithHost(timeCourses_, nrOfVolumes_, analysedVoxels_, keptResiduals_); }
    // A copy would swap again in its own destructor, leaving the host holding the residuals.
    SwapBackGuard(const SwapBackGuard&) = delete;
    SwapBackGuard& operator=(const SwapBackGuard&) = delete;

  private:
    // The guard holds only pointers and references, so the voxel list and the residuals must
    // outlive it.
    float* const* timeCourses_;
    std::int32_t nrOfVolumes_;
    const std::vector<std::int32_t>& analysedVoxels_;
    std::vector<numerics::Vector>& keptResiduals_;
};

}  // namespace

void saveResiduals(const std::string& sdmPath, const std::string& fmrPath,
                   float* const* timeCourses, std::int32_t nrOfVolumes,
                   const std::vector<std::int32_t>& analysedVoxels,
                   std::vector<numerics::Vector>& keptResiduals, std::ostream& log) {
    const std::string sdmName = sdm::fileName(sdmPath);
    logMessage(log, ">  Saving Residuals of confounds of " + sdmName);

    // The new run's name without its extension also names the saved time-course file.
    const std::string newFmrPath = residualRunPath(sdmPath, fmrPath);
    const std::string stcName = sdm::stripExtension(sdm::fileName(newFmrPath));

    // Being a named object, the guard lasts to the end of the function, so the host holds the
    // cleaned courses for the whole save.
    const SwapBackGuard cleanedRunInHost(timeCourses, nrOfVolumes, analysedVoxels, keptResiduals);
    plugin::hostApi.zvSaveFMRAndSTC(newFmrPath.c_str(), stcName.c_str());
}

}  // namespace compare
