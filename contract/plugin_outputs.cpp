#include "contract/plugin_outputs.h"

#include "platform/path_names.h"

namespace contract {

std::string pluginMapPath(PluginMap map, const std::string& sdm1, const std::string& sdm2) {
    const PluginMapName& name = pluginMapName(map);
    if (name.model == 1) return platform::stripExtension(sdm1) + name.suffix + ".map";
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

}  // namespace contract
