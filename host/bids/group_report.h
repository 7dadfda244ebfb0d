#pragma once
// The group's page, one self-contained HTML file (inline SVG and CSS, no script, nothing fetched):
// how the two models fare over the runs. Strip plots of the per-run medians and shares per model,
// the ranking of the models run by run, the runs outside sanity limits (too few degrees of
// freedom, too much head motion), the failed runs and the group maps.

#include <string>
#include <vector>

#include "host/bids/group_maps.h"
#include "host/bids/summary_table.h"

namespace host::bids {

// Below this many (effective, else naive) denominator degrees of freedom a run's tests and tSNR
// rest on too few volumes.
inline constexpr double kMinimumDf = 30.0;
// Above this mean framewise displacement (mm) motion dominates the run.
inline constexpr double kMaximumMeanFd = 0.5;

struct SanityIssue {
    std::string run;
    std::string reason;
};

struct FailedRun {
    std::string run;
    std::string error;
};

struct GroupReportInput {
    std::vector<SummaryRow> rows;
    std::vector<FailedRun> failures;
    std::vector<GroupMap> maps;
    std::vector<std::string> notes;
};

// The run's name from its entity cells: "sub-01_ses-1_task-x_run-1_space-Y".
std::string runNameOf(const SummaryRow& row);

// The runs outside the limits, each with every reason.
std::vector<SanityIssue> sanityIssues(const std::vector<SummaryRow>& rows);

std::string groupReportHtml(const GroupReportInput& input);

}  // namespace host::bids
