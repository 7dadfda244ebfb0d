#pragma once
// The names of the plug-in's dialog parameters, which the plug-in reads and writes through the
// host and the host holds for it. The plug-in reads every text into a buffer of
// kHostTextBufferSize bytes (host_api_table.h).

#include <array>
#include <cstddef>

#include "contract/plugin_outputs.h"

namespace contract {

// The action the dialog asks for, and the two actions there are.
inline constexpr char kTaskParameter[] = "task";
inline constexpr char kChooseSdmTask[] = "choose_sdm";
inline constexpr char kStartTask[] = "start";
// Where "choose_sdm" leaves the chosen design, and the designs of model 1 and model 2 that
// "start" compares.
inline constexpr char kChosenSdmParameter[] = "sdmfile";
inline constexpr std::array<const char*, 2> kModelParameters = {"sdmfile1", "sdmfile2"};

// Every text parameter of the dialog.
inline constexpr std::array<const char*, 4> kTextParameters = {
    kTaskParameter, kChosenSdmParameter, kModelParameters[0], kModelParameters[1]};

// The integer output switches, in the order the plug-in reads them: the maps in the order of
// kPluginMapNames, then the residual runs of model 1 and model 2.
inline constexpr std::size_t kOutputSwitchCount = kPluginMaps + kResidualSwitches.size();
inline constexpr std::array<const char*, kOutputSwitchCount> kOutputSwitches = [] {
    std::array<const char*, kOutputSwitchCount> names{};
    std::size_t k = 0;
    for (const PluginMapName& map : kPluginMapNames) names[k++] = map.switchName;
    for (const char* residuals : kResidualSwitches) names[k++] = residuals;
    return names;
}();

}  // namespace contract
