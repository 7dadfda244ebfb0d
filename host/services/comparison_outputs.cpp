/*
 * Lists the files a comparison will write, using the dialog's switches and design paths. It
 * refuses the list when any of those files is the same file as a source the run was read from.
 */
#include "host/services/comparison_outputs.h"

#include <array>
#include <cstddef>
#include <utility>

#include "contract/dialog_parameters.h"
#include "contract/plugin_outputs.h"
#include "host/files/atomic_file.h"
#include "host/files/input_guard.h"

namespace host {

std::vector<std::string> comparisonOutputs(const DialogParameters& parameters,
                                           const FmrDocument& document, bool previews) {
    // A missing design parameter counts as an empty path.
    const std::string sdm[2] = {parameters.text(contract::kModelParameters[0]).value_or(""),
                                parameters.text(contract::kModelParameters[1]).value_or("")};
    std::array<bool, contract::kPluginMaps> maps{};
    for (std::size_t m = 0; m < contract::kPluginMaps; ++m) {
        maps[m] = parameters.integer(contract::kPluginMapNames[m].switchName) != 0;
    }
    const std::array<bool, 2> residuals = {parameters.integer(contract::kResidualSwitches[0]) != 0,
                                           parameters.integer(contract::kResidualSwitches[1]) != 0};
    std::vector<std::string> outputs;
    for (std::string& path :
         contract::comparisonOutputPaths(maps, residuals, sdm[0], sdm[1], document.path())) {
        // Each map path is followed at once by its picture, so "a.map" gives "a.map" and then
        // "a.map.png". The flag is read before the move empties path.
        const bool map = path.ends_with(".map");
        outputs.push_back(std::move(path));
        if (previews && map) outputs.push_back(outputs.back() + ".png");
    }
    return outputs;
}

void refuseOutputsOverRunSources(const std::vector<std::string>& outputs,
                                 const FmrDocument& document) {
    std::vector<std::string> sources;
    for (const std::string& source : document.sources()) {
        // Skipping the document's own path leaves only the other files it was read from, such as
        // its time courses.
        if (source != document.path()) sources.push_back(source);
    }
    for (const std::string& output : outputs) {
        // The first output that matches any source throws, so no later output is checked.
        if (const std::string* source = sameFileAmong(output, sources)) {
            throw WriteError(output + ", an output of this comparison, would overwrite " + *source +
                             ", a file the run was read from; nothing was saved");
        }
    }
}

}  // namespace host
