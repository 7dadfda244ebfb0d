// The host without statistics: the Windows package has no nifti_clib.

#include <stdexcept>

#include "host/listeners/comparison_stats.h"

namespace host {

bool statsAvailable() {
    return false;
}

std::unique_ptr<ComparisonStats> prepareComparisonStats(double, const DialogParameters&,
                                                        const TimeCourses&, Console&) {
    throw std::logic_error("this build of quorvis makes no statistics");
}

}  // namespace host
