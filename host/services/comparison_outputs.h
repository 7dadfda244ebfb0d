#pragma once
// The files a comparison is going to write, known before it starts, so that a run whose outputs
// would replace one of its inputs is refused before the first file is written. The plug-in
// refuses outputs that would replace its designs or the run's document itself; only the host
// knows the other files the run was read from (an .fmr document's time courses).

#include <string>
#include <vector>

#include "host/document/fmr_document.h"
#include "host/services/dialog_parameters.h"

namespace host {

// The plug-in's selected maps (each with its picture when `previews` is set) and residual runs
// (document and time courses) for the designs and switches in `parameters` and the run
// `document`; the statistics and the report name their own files. The F map counts whenever it is
// selected, although the plug-in leaves it out when both designs have as many predictors.
std::vector<std::string> comparisonOutputs(const DialogParameters& parameters,
                                           const FmrDocument& document, bool previews);

// Throws WriteError ("<output>, an output of this comparison, would overwrite <input>, a file
// the run was read from; nothing was saved") when an output is the same file as one of the files
// `document` was read from, other than the document itself.
void refuseOutputsOverRunSources(const std::vector<std::string>& outputs,
                                 const FmrDocument& document);

}  // namespace host
