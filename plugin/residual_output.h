#pragma once
// A model's confound-cleaned time courses leave the plug-in as a new run: the host saves the
// current FMR under a new name while its time courses hold the cleaned values, then gets its own
// data back, so the open document and any later comparison still see the data as read.

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "compare/kept_residuals.h"

namespace plugin {

using compare::KeptResiduals;

// Lends the host's run to one residual save after another and gives the run its data back once,
// when the hand-over ends, however it ends.
//
// The first save exchanges its kept residuals with the host's values at the analysed voxels,
// volume by volume, so each of the host's volume arrays is walked in increasing voxel order; its
// kept residuals then hold the run's own values. A later save only copies its kept residuals over
// the previous model's, which nobody needs any more. At the end the run's own values are copied
// back from the first block, so no second copy of the run is ever made. The kept residuals given
// to the first save are used up: afterwards they hold the run's values.
class ResidualHandOver {
  public:
    ResidualHandOver(float* const* timeCourses, std::int32_t nrOfVolumes,
                     const std::vector<std::int32_t>& analysedVoxels);
    ResidualHandOver(const ResidualHandOver&) = delete;
    ResidualHandOver& operator=(const ResidualHandOver&) = delete;
    // Restores the host's run.
    ~ResidualHandOver();

    // Saves `residuals` as the run fmrPath with "_min_confounds_of_" and the design's file name
    // (without extension) inserted before its extension; the time-course file is named after the
    // new run. At the analysed voxels the saved run holds the kept residuals, at every other
    // voxel the data.
    void save(const std::string& sdmPath, const std::string& fmrPath, KeptResiduals& residuals,
              std::ostream& log);

  private:
    void exchange(KeptResiduals& residuals) noexcept;
    void lend(const KeptResiduals& residuals) noexcept;
    void restore() noexcept;

    float* const* timeCourses_;
    std::int32_t volumes_;
    const std::vector<std::int32_t>& analysedVoxels_;
    const KeptResiduals* original_ = nullptr;  // holds the run's own values once lent
};

}  // namespace plugin
