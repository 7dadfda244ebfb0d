#pragma once
// The names under which the plug-in saves a comparison's outputs, as the host needs them to tell
// which saved map or residual run is which. The plug-in forms them from the two design paths:
// single-model maps beside their design, comparison maps beside model 2's design, residual runs
// beside the run.

#include <array>
#include <cstddef>
#include <string>

namespace host {

inline constexpr std::size_t kPluginMaps = 7;

// The paths of the plug-in's maps for the designs at `sdm1` and `sdm2`, in the order of its
// switches: tSNR1, tSNR2, tSNR3, R2adj1, R2adj2, R2adj3, Fmap.
std::array<std::string, kPluginMaps> pluginMapPaths(const std::string& sdm1,
                                                    const std::string& sdm2);

// What the plug-in inserts before the run's extension when it saves the run cleaned of the
// design at `sdm`: "_min_confounds_of_" and the design's file name without extension.
std::string residualRunSuffix(const std::string& sdm);

}  // namespace host
