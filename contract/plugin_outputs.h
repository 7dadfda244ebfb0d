#pragma once
// The files a comparison saves, named by the plug-in after the two design paths and known to the
// host by the same rules: single-model maps beside their design, comparison maps beside model 2's
// design, residual runs beside the run. The table is the one place these names are written; the
// host learns from it which map is which and which model a map belongs to.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace contract {

// The maps, in the order the plug-in saves them.
enum class PluginMap { tSNR1, tSNR2, tSNR3, R2adj1, R2adj2, R2adj3, F };
inline constexpr std::size_t kPluginMaps = 7;

struct PluginMapName {
    const char* switchName;  // the dialog switch that asks for the map
    int model;               // the model the map belongs to: 1 or 2; 0 for a comparison of both
    // What follows the design's path without extension: a single-model map is that design's path
    // with the suffix and ".map"; a comparison map is model 2's path with the suffix, model 1's
    // file name without extension and ".map".
    const char* suffix;
};

inline constexpr std::array<PluginMapName, kPluginMaps> kPluginMapNames = {{
    {"tSNR1", 1, "_tSNR_residuals"},
    {"tSNR2", 2, "_tSNR_residuals"},
    {"tSNR3", 0, "_tSNR_diff_"},
    {"R2adj1", 1, "_R2adj"},
    {"R2adj2", 2, "_R2adj"},
    {"R2adj3", 0, "_R2adj_diff_"},
    {"Fmap", 0, "_Fval_diff_"},
}};

inline constexpr const PluginMapName& pluginMapName(PluginMap map) {
    return kPluginMapNames[static_cast<std::size_t>(map)];
}

// The path of `map` for the designs at `sdm1` (model 1) and `sdm2` (model 2).
std::string pluginMapPath(PluginMap map, const std::string& sdm1, const std::string& sdm2);

// The paths of every map for the designs at `sdm1` and `sdm2`, in the table's order.
std::array<std::string, kPluginMaps> pluginMapPaths(const std::string& sdm1,
                                                    const std::string& sdm2);

// The dialog switches that ask for model 1's and model 2's residual run.
inline constexpr std::array<const char*, 2> kResidualSwitches = {"residuals1", "residuals2"};

// What the plug-in inserts before the run's extension when it saves the run cleaned of the
// design at `sdm`: "_min_confounds_of_" and the design's file name without extension.
std::string residualRunSuffix(const std::string& sdm);

// The new run holding the courses cleaned of the design at `sdm`: `fmrPath` with
// residualRunSuffix inserted before its extension.
std::string residualRunPath(const std::string& sdm, const std::string& fmrPath);

// Every file a comparison of `sdm1` and `sdm2` on the document at `fmrPath` saves: the maps marked
// in `maps` (in the table's order), then for each model marked in `residuals` its residual run and
// the time courses (.stc) the host saves beside it.
std::vector<std::string> comparisonOutputPaths(const std::array<bool, kPluginMaps>& maps,
                                               const std::array<bool, 2>& residuals,
                                               const std::string& sdm1, const std::string& sdm2,
                                               const std::string& fmrPath);

}  // namespace contract
