#pragma once
// One page per comparison: a self-contained HTML report (pictures inlined as PNG, styles inline,
// no script, no font or address outside the file), readable offline in any browser and printable.
// Its sections: the verdict; the run and the models; the maps over the mean image; the
// distributions of their values; carpets of the time courses; the saved files and the warnings.
//
// In a quorvis session a ReportCollector gathers the inputs; a caller that runs comparisons
// itself fills ReportInputs and calls writeReport.

#include <string>

#include "host/report/report_inputs.h"

namespace host::report {

// The whole page.
std::string reportHtml(const ReportInputs& inputs);

// Writes the page to `path` by temporary name and rename. Throws WriteError naming the path.
void writeReport(const ReportInputs& inputs, const std::string& path);

}  // namespace host::report
