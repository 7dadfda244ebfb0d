#pragma once
// The participant level of a dataset: every selected run compared and written as a derivative,
// runs side by side in separate processes. A run that fails is named in the log and in its failure
// TSV and fails only itself.

#include <cstddef>
#include <ostream>

#include "host/bids/bids_layout.h"
#include "host/bids/run_comparison.h"

namespace host::bids {

struct ParticipantSettings {
    LayoutQuery query;
    ComparisonSettings comparison;
    int processes = 1;
};

struct LevelResult {
    std::size_t runs = 0;
    std::size_t failed = 0;
};

// Finds the runs, prepares the output dataset and compares every run. Progress goes to `log`
// (a bar when `terminal`). Throws LayoutError, FilterError or host::WriteError when nothing can be
// started.
LevelResult runParticipantLevel(const ParticipantSettings& settings, std::ostream& log,
                                bool terminal);

}  // namespace host::bids
