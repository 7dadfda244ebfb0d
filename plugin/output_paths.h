#pragma once
// The files one comparison writes, named after its inputs by the rules of
// contract/plugin_outputs.h: the maps beside the design files (the comparison maps beside the
// second design), the residual runs beside the functional run. The names are fixed, so a design or
// run named like an output of another input would be replaced by it; the run refuses that before
// anything is written.

#include <string>

#include "plugin/output_switches.h"

namespace plugin {

// Throws std::runtime_error, naming both files, when a file the switches select (withFMap: the F
// map is saved) is the same file as one of the designs or the run, and, naming it, when two
// selected outputs of two different designs are one file.
void checkOutputsSpareInputs(const OutputSwitches& switches, const std::string& sdmPath1,
                             const std::string& sdmPath2, const std::string& fmrPath,
                             bool withFMap);

}  // namespace plugin
