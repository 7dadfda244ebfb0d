#pragma once
// The group level: what the participant level left in the output folder, taken together, in
// OUTPUT_DIR/group: every run's summary row joined into summary.tsv (with its column JSON), every
// failure record into failures.tsv, the group maps of runs that share a template space, and the
// group report (report.html). Runs are taken in the order of their paths, so the same participant
// outputs always give the same group files.

#include <filesystem>
#include <ostream>
#include <vector>

#include "host/bids/participant_level.h"
#include "host/bids/summary_table.h"

namespace host::bids {

// The summary rows of every run under the output folder, in path order. Throws
// std::runtime_error naming a table that cannot be read.
std::vector<SummaryRow> collectSummaries(const std::filesystem::path& outputDir);

// Writes the group folder; says what it wrote on `log`. Throws std::runtime_error when the folder
// holds no participant-level output at all, host::WriteError when a file cannot be written.
LevelResult runGroupLevel(const std::filesystem::path& outputDir, std::ostream& log);

}  // namespace host::bids
