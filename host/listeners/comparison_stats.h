#pragma once
// `quorvis compare --stats`: how sure the comparison is and whether its F test is valid. Before
// the plug-in runs, the statistics check the two designs (named by the dialog's "sdmfile1" and
// "sdmfile2") against each other and estimate the run's autocorrelation; while it runs, they keep
// the two adjusted-R² maps it saves; after it, they write their maps and JSON sidecar beside the F
// map and add their rows and lines to the summary. The numbers come from host/stats; the Windows
// build has no nifti_clib and makes no statistics.

#include <memory>
#include <string>
#include <vector>

#include "host/run/time_courses.h"
#include "host/services/console.h"
#include "host/services/dialog_parameters.h"
#include "host/services/run_summary.h"
#include "host/services/save_listener.h"

namespace host {
namespace stats {
struct ComparisonStatistics;
}

// Whether this build of the host can make the statistics.
bool statsAvailable();

class ComparisonStats : public SaveListener {
  public:
    // Computes the statistics from the maps heard of, writes them and reports them in `summary`;
    // `previews`, when given, hears of each map written. Throws std::runtime_error (naming the
    // file) when a map the statistics need was not saved or a file cannot be written.
    virtual void finish(RunSummary& summary, SaveListener* previews) = 0;
    // What finish computed, for the report; null before finish has succeeded.
    virtual const stats::ComparisonStatistics* statistics() const = 0;
    // The files finish writes (its maps and the sidecar).
    virtual std::vector<std::string> outputs() const = 0;
};

// Reads both designs and prepares the statistics on `run` as it is before the plug-in changes
// anything; `run` must outlive the result. Throws std::runtime_error (an SDM file that cannot be
// read names the file and line; designs that do not match the run) and std::logic_error in a build
// without statistics.
std::unique_ptr<ComparisonStats> prepareComparisonStats(double fdrQ,
                                                        const DialogParameters& parameters,
                                                        const TimeCourses& run, Console& console);

}  // namespace host
