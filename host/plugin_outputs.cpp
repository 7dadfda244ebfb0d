/*
 * Builds the plug-in's output names by concatenation: each design path loses its extension;
 * single-model maps extend their own design's base, and comparison maps extend model 2's base with
 * a suffix ending in model 1's bare file name.
 */
#include "host/plugin_outputs.h"

#include "sdm/path_names.h"

namespace host {

std::array<std::string, kPluginMaps> pluginMapPaths(const std::string& sdm1,
                                                    const std::string& sdm2) {
    const std::string base1 = sdm::stripExtension(sdm1);
    const std::string base2 = sdm::stripExtension(sdm2);
    const std::string name1 = sdm::fileName(base1);
    return {base1 + "_tSNR_residuals.map",
            base2 + "_tSNR_residuals.map",
            base2 + "_tSNR_diff_" + name1 + ".map",
            base1 + "_R2adj.map",
            base2 + "_R2adj.map",
            base2 + "_R2adj_diff_" + name1 + ".map",
            base2 + "_Fval_diff_" + name1 + ".map"};
}

std::string residualRunSuffix(const std::string& sdm) {
    // fileName runs before stripExtension, so no directory part of the design path enters the
    // suffix.
    return "_min_confounds_of_" + sdm::stripExtension(sdm::fileName(sdm));
}

}  // namespace host
