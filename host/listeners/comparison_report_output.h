#pragma once
// `quorvis compare --report`: the HTML report of the comparison, gathered while the plug-in runs
// and written beside the F map once the session is over. Reports need libpng for their pictures;
// a build without it (the Windows package) has none, and says so when asked for one.

#include <memory>
#include <string>

#include "host/run/time_courses.h"
#include "host/services/console.h"
#include "host/services/run_summary.h"
#include "host/services/save_listener.h"

namespace host {
namespace stats {
struct ComparisonStatistics;
}

// Whether this build of the host can write reports.
bool reportsAvailable();

class ComparisonReportOutput {
  public:
    virtual ~ComparisonReportOutput() = default;
    // Hears of the saves, to gather what the report shows.
    virtual SaveListener& listener() = 0;
    // Writes the report when a map was saved and notes its path on `console`; returns the path,
    // empty when there was nothing to report. `statistics` are those of --stats, null without.
    // Throws WriteError or the SDM reader's errors.
    virtual std::string write(const RunSummary& summary,
                              const stats::ComparisonStatistics* statistics, Console& console) = 0;
    // The file write writes.
    virtual const std::string& path() const = 0;
};

// The report of comparing `model1` and `model2` on `run` (still as read, at `runPath`). Throws
// std::logic_error in a build without reports.
std::unique_ptr<ComparisonReportOutput> makeComparisonReportOutput(const TimeCourses& run,
                                                                   const std::string& runPath,
                                                                   const std::string& model1,
                                                                   const std::string& model2);

}  // namespace host
