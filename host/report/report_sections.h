#pragma once
// The six sections of a comparison report, each an HTML <section> with its id: "verdict",
// "run-and-models", "maps", "distributions", "time" and "files".

#include <string>
#include <vector>

#include "host/report/report_inputs.h"

namespace host::report {

std::string verdictSection(const ReportInputs& inputs);
std::string runSection(const ReportInputs& inputs);
std::string mapsSection(const ReportInputs& inputs);
std::string distributionsSection(const ReportInputs& inputs);
std::string timeSection(const ReportInputs& inputs);
std::string filesSection(const ReportInputs& inputs, const std::vector<std::string>& warnings);

// What a reader should be warned of: the caller's and the statistics' warnings, then the
// report's own findings (non-finite map values, a confound that resembles a task predictor, few
// residual degrees of freedom, maps left out, no voxel analysed).
std::vector<std::string> reportWarnings(const ReportInputs& inputs);

// The finite values of a map at the analysed voxels.
std::vector<float> analysedValues(const ReportInputs& inputs, const std::vector<float>& values);

// The display name of each map kind ("tSNR1", ..., "Fmap"), as --maps knows it.
const char* mapSwitch(MapKind kind);

}  // namespace host::report
