/*
 * Gathers the comparison report while the session saves and writes it once the session is over.
 * ReportOutput hands out its ReportCollector as the save listener and fixes the report path from
 * the two model names when it is made. On write, it turns what the collector heard, the run
 * summary and the optional statistics into the report file at that path.
 */
#include "host/listeners/comparison_report_output.h"

#include "host/report/comparison_report.h"
#include "host/report/report_collector.h"

namespace host {
namespace {

class ReportOutput : public ComparisonReportOutput {
  public:
    ReportOutput(const TimeCourses& run, const std::string& runPath, const std::string& model1,
                 const std::string& model2)
        : collector_(run, runPath, model1, model2), path_(report::reportPath(model1, model2)) {}

    SaveListener& listener() override { return collector_; }
    const std::string& path() const override { return path_; }

    std::string write(const RunSummary& summary, const stats::ComparisonStatistics* statistics,
                      Console& console) override {
        // Without a saved map the report is skipped, and the empty path tells the caller that
        // nothing was written.
        if (!collector_.anyMap()) {
            console.note("no map was saved, so there is no report");
            return "";
        }
        report::writeReport(collector_.inputs(summary, statistics), path_);
        console.note("saved " + path_);
        return path_;
    }

  private:
    report::ReportCollector collector_;
    std::string path_;
};

}  // namespace

// This build links the report code, so reports are always offered.
bool reportsAvailable() {
    return true;
}

std::unique_ptr<ComparisonReportOutput> makeComparisonReportOutput(const TimeCourses& run,
                                                                   const std::string& runPath,
                                                                   const std::string& model1,
                                                                   const std::string& model2) {
    return std::make_unique<ReportOutput>(run, runPath, model1, model2);
}

}  // namespace host
