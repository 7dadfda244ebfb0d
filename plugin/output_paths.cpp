#include "plugin/output_paths.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "contract/plugin_outputs.h"
#include "platform/native_path.h"

namespace plugin {

void checkOutputsSpareInputs(const OutputSwitches& switches, const std::string& sdmPath1,
                             const std::string& sdmPath2, const std::string& fmrPath,
                             bool withFMap) {
    std::array<bool, contract::kPluginMaps> maps{};
    for (std::size_t m = 0; m < contract::kPluginMaps; ++m) {
        const auto map = static_cast<contract::PluginMap>(m);
        maps[m] = selects(switches, map) && (map != contract::PluginMap::F || withFMap);
    }
    const std::vector<std::string> outputs = contract::comparisonOutputPaths(
        maps, {switches.residuals1, switches.residuals2}, sdmPath1, sdmPath2, fmrPath);
    // Two designs of one name (in one folder, or in two for the residual runs) would have model
    // 2's outputs replace model 1's. One design given for both models writes the same outputs
    // twice, which loses nothing.
    std::error_code unreadable;
    const bool oneDesign = std::filesystem::equivalent(platform::nativePath(sdmPath1),
                                                       platform::nativePath(sdmPath2), unreadable);
    for (std::size_t i = 0; i < outputs.size() && !oneDesign; ++i) {
        const std::filesystem::path one = platform::nativePath(outputs[i]).lexically_normal();
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (one == platform::nativePath(outputs[j]).lexically_normal()) {
                throw std::runtime_error(outputs[j] +
                                         " would be saved for both models, the one replacing the "
                                         "other: the designs need different file names; nothing "
                                         "was saved");
            }
        }
    }
    const std::pair<const char*, const std::string*> inputs[] = {
        {"the design of model 1", &sdmPath1},
        {"the design of model 2", &sdmPath2},
        {"the current FMR", &fmrPath}};
    for (const std::string& output : outputs) {
        for (const auto& [role, input] : inputs) {
            // Only files that exist can be the same; an output not yet on disk replaces nothing.
            std::error_code unknown;
            if (std::filesystem::equivalent(platform::nativePath(output),
                                            platform::nativePath(*input), unknown)) {
                throw std::runtime_error(output +
                                         ", an output of this comparison, would overwrite " + role +
                                         " (" + *input + "); nothing was saved");
            }
        }
    }
}

}  // namespace plugin
