#pragma once
// Gathers a comparison report while the plug-in runs: it looks at the run before the comparison
// touches it (mean image, analysed voxels, a carpet of the data), keeps each map as it is saved,
// and takes a carpet of each model's cleaned data at the moment its residual run is saved, when
// the run in memory holds the cleaned time courses.

#include <optional>
#include <string>
#include <vector>

#include "host/report/report_inputs.h"
#include "host/run/time_courses.h"
#include "host/services/run_summary.h"
#include "host/services/save_listener.h"

namespace host::report {

// The report's path: beside the F map, "<B2>_vs_<N1>_report.html" with B2 the second design's
// path and N1 the first design's file name, both without their extension.
std::string reportPath(const std::string& model1, const std::string& model2);

class ReportCollector : public SaveListener {
  public:
    // `run` is the current run at `runPath`, still as read; it must outlive the collector.
    // `model1` and `model2` are the two design files.
    ReportCollector(const TimeCourses& run, std::string runPath, std::string model1,
                    std::string model2);

    std::string role() const override { return "report"; }
    void mapSaved(const SavedMap& saved) override;
    void runSaved(const SavedRun& saved) override;

    // Whether any map was saved: without one there is nothing to report.
    bool anyMap() const;
    // The inputs of the report, with the summary's rows and lines, the statistics when there are
    // any (null: none) and the two designs read from their files. Throws the SDM reader's errors
    // when a design cannot be read.
    ReportInputs inputs(const RunSummary& summary,
                        const stats::ComparisonStatistics* statistics) const;

  private:
    const TimeCourses& run_;
    std::vector<std::string> mapPaths_;  // expected path of each MapKind
    std::string residualSuffix_[2];      // ends of the residual run paths of model 1 and 2
    std::vector<std::size_t> carpetVoxels_;
    ReportInputs inputs_;
};

}  // namespace host::report
