#include "host/services/comparison_outputs.h"

#include <cstddef>

#include "contract/dialog_parameters.h"
#include "host/files/atomic_file.h"
#include "host/files/input_guard.h"
#include "platform/path_names.h"

namespace host {

std::vector<std::string> comparisonOutputs(const DialogParameters& parameters,
                                           const FmrDocument& document, bool previews) {
    const std::string sdm[2] = {parameters.text(contract::kModelParameters[0]).value_or(""),
                                parameters.text(contract::kModelParameters[1]).value_or("")};
    std::vector<std::string> outputs;
    const auto maps = contract::pluginMapPaths(sdm[0], sdm[1]);
    for (std::size_t k = 0; k < contract::kPluginMaps; ++k) {
        if (parameters.integer(contract::kPluginMapNames[k].switchName) == 0) continue;
        outputs.push_back(maps[k]);
        if (previews) outputs.push_back(maps[k] + ".png");
    }
    for (std::size_t model = 0; model < 2; ++model) {
        if (parameters.integer(contract::kResidualSwitches[model]) == 0) continue;
        const std::string run = platform::insertBeforeExtension(
            document.path(), contract::residualRunSuffix(sdm[model]));
        outputs.push_back(run);
        outputs.push_back(platform::stripExtension(run) + ".stc");
    }
    return outputs;
}

void refuseOutputsOverRunSources(const std::vector<std::string>& outputs,
                                 const FmrDocument& document) {
    std::vector<std::string> sources;
    for (const std::string& source : document.sources()) {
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
