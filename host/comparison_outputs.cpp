/*
 * Works out every file a comparison will write from the dialog's switches, the two SDM names and
 * the current document's path, and rejects that list when any entry is the same file as one the
 * run was read from. The rejection throws before anything is written, so its message can say
 * nothing was saved.
 */
#include "host/comparison_outputs.h"

#include <cstddef>
#include <utility>

#include "host/atomic_file.h"
#include "host/input_guard.h"
#include "host/plugin_outputs.h"
#include "sdm/path_names.h"

namespace host {

std::vector<std::string> comparisonOutputs(const DialogParameters& parameters,
                                           const FmrDocument& document, bool previews) {
    // maps[k] is paired with kMapSwitches[k], so this order must match the order of the paths
    // pluginMapPaths returns.
    constexpr const char* kMapSwitches[kPluginMaps] = {"tSNR1",  "tSNR2",  "tSNR3", "R2adj1",
                                                       "R2adj2", "R2adj3", "Fmap"};
    const std::string sdm1 = parameters.text("sdmfile1").value_or("");
    const std::string sdm2 = parameters.text("sdmfile2").value_or("");
    std::vector<std::string> outputs;
    const auto maps = pluginMapPaths(sdm1, sdm2);
    for (std::size_t k = 0; k < kPluginMaps; ++k) {
        if (parameters.integer(kMapSwitches[k]) == 0) continue;
        outputs.push_back(maps[k]);
        if (previews) outputs.push_back(maps[k] + ".png");
    }
    for (const auto& [toggle, sdm] :
         {std::pair{"residuals1", &sdm1}, std::pair{"residuals2", &sdm2}}) {
        if (parameters.integer(toggle) == 0) continue;
        // Each enabled residual run is named from the document's path with a suffix made from its
        // own SDM. Its .stc companion shares that run's stem.
        const std::string run =
            sdm::insertBeforeExtension(document.path(), residualRunSuffix(*sdm));
        outputs.push_back(run);
        outputs.push_back(sdm::stripExtension(run) + ".stc");
    }
    return outputs;
}

void refuseOutputsOverRunSources(const std::vector<std::string>& outputs,
                                 const FmrDocument& document) {
    std::vector<std::string> sources;
    for (const std::string& source : document.sources()) {
        // The document's own path is left out of the sources, so an output that is the document
        // itself is not refused here.
        if (source != document.path()) sources.push_back(source);
    }
    for (const std::string& output : outputs) {
        if (const std::string* source = sameFileAmong(output, sources)) {
            throw WriteError(output + ", an output of this comparison, would overwrite " + *source +
                             ", a file the run was read from; nothing was saved");
        }
    }
}

}  // namespace host
