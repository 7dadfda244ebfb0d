/*
 * Reads the nine dialog switches into the struct by walking a table of member pointers in the
 * contract's order, and answers map queries through that same table.
 */
#include "plugin/output_switches.h"

#include <iterator>

#include "contract/dialog_parameters.h"
#include "plugin/host_functions.h"

namespace plugin {
namespace {

// Each switch's member, in the order of contract::kOutputSwitches: the maps first.
constexpr bool OutputSwitches::*kMembers[] = {
    &OutputSwitches::tSNR1,  &OutputSwitches::tSNR2,      &OutputSwitches::tSNR3,
    &OutputSwitches::R2adj1, &OutputSwitches::R2adj2,     &OutputSwitches::R2adj3,
    &OutputSwitches::Fmap,   &OutputSwitches::residuals1, &OutputSwitches::residuals2};
static_assert(std::size(kMembers) == contract::kOutputSwitchCount);

}  // namespace

OutputSwitches readOutputSwitches() {
    OutputSwitches switches;
    for (std::size_t k = 0; k < contract::kOutputSwitchCount; ++k) {
        switches.*kMembers[k] = hostApi.zvGetIntParameter(contract::kOutputSwitches[k]) != 0;
    }
    return switches;
}

bool selects(const OutputSwitches& switches, contract::PluginMap map) {
    // Uses the map's value as an index, so the map enumerators must match the first entries of
    // kMembers.
    return switches.*kMembers[static_cast<std::size_t>(map)];
}

}  // namespace plugin
