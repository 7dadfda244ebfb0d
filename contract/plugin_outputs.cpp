/*
 * Builds the paths of every file a model comparison saves from the two design paths and the run's
 * path, following the header's kPluginMapNames table. pluginMapPath resolves one map, and
 * pluginMapPaths and comparisonOutputPaths walk the enum by index, so the enum's values 0 to 6
 * must match the table's rows.
 */
#include "contract/plugin_outputs.h"

#include "platform/path_names.h"

namespace contract {

std::string pluginMapPath(PluginMap map, const std::string& sdm1, const std::string& sdm2) {
    const PluginMapName& name = pluginMapName(map);
    // A model 1 map sits beside the model 1 design: tSNR1 for /a/task.sdm is
    // /a/task_tSNR_residuals.map.
    if (name.model == 1) return platform::stripExtension(sdm1) + name.suffix + ".map";
    // Model 2 maps and comparison maps (model 0) sit beside the model 2 design, and a comparison
    // map also carries model 1's file name: tSNR3 for /a/task.sdm and /b/full.sdm is
    // /b/full_tSNR_diff_task.map.
    return platform::stripExtension(sdm2) + name.suffix +
           (name.model == 0 ? platform::fileName(platform::stripExtension(sdm1)) : "") + ".map";
}

std::array<std::string, kPluginMaps> pluginMapPaths(const std::string& sdm1,
                                                    const std::string& sdm2) {
    std::array<std::string, kPluginMaps> paths;
    for (std::size_t m = 0; m < kPluginMaps; ++m) {
        paths[m] = pluginMapPath(static_cast<PluginMap>(m), sdm1, sdm2);
    }
    return paths;
}

std::string residualRunSuffix(const std::string& sdm) {
    return "_min_confounds_of_" + platform::stripExtension(platform::fileName(sdm));
}

std::string residualRunPath(const std::string& sdm, const std::string& fmrPath) {
    return platform::insertBeforeExtension(fmrPath, residualRunSuffix(sdm));
}

std::vector<std::string> comparisonOutputPaths(const std::array<bool, kPluginMaps>& maps,
                                               const std::array<bool, 2>& residuals,
                                               const std::string& sdm1, const std::string& sdm2,
                                               const std::string& fmrPath) {
    std::vector<std::string> paths;
    for (std::size_t m = 0; m < kPluginMaps; ++m) {
        if (maps[m]) paths.push_back(pluginMapPath(static_cast<PluginMap>(m), sdm1, sdm2));
    }
    const std::string* designs[2] = {&sdm1, &sdm2};
    for (std::size_t model = 0; model < 2; ++model) {
        if (!residuals[model]) continue;
        const std::string run = residualRunPath(*designs[model], fmrPath);
        paths.push_back(run);
        // The time courses share the run's stem: /r/run_min_confounds_of_task.fmr gives
        // /r/run_min_confounds_of_task.stc.
        paths.push_back(platform::stripExtension(run) + ".stc");
    }
    return paths;
}

}  // namespace contract
