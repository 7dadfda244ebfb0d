// The host without reports: the Windows package has no libpng.

#include <stdexcept>

#include "host/listeners/comparison_report_output.h"

namespace host {

bool reportsAvailable() {
    return false;
}

std::unique_ptr<ComparisonReportOutput> makeComparisonReportOutput(const TimeCourses&,
                                                                   const std::string&,
                                                                   const std::string&,
                                                                   const std::string&) {
    throw std::logic_error("this build of quorvis makes no reports");
}

}  // namespace host
