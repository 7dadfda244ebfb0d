/*
 * Turns AR(1) traces into the F test's scaling. It computes naive degrees of freedom from column
 * counts, Satterthwaite degrees of freedom from the traces, and the trace ratio that scales F.
 */
#include "host/stats/effective_df.h"

#include <stdexcept>

#include "host/stats/ar1_correlation.h"

namespace host::stats {

FTestScaling fTestScaling(const ColumnSpace& full, const DoubleMatrix& extra, double rho,
                          std::int32_t fullColumns, std::int32_t reducedColumns) {
    if (extra.cols < 1) throw std::invalid_argument("the full model adds no direction");
    FTestScaling scaling;
    scaling.naive.numerator = static_cast<double>(fullColumns - reducedColumns);
    scaling.naive.denominator = static_cast<double>(full.length() - fullColumns);
    // Example: 200 volumes with 6 and 4 columns give naive degrees of freedom of 2 and 194, and a
    // naiveScale of 97.
    scaling.naiveScale = scaling.naive.denominator / scaling.naive.numerator;
    const ResidualTraces residual = residualTraces(full, rho);
    const ProjectedTraces numerator = projectedTraces(extra, rho);
    scaling.effective.numerator = numerator.trace * numerator.trace / numerator.squared;
    scaling.effective.denominator = residual.rv * residual.rv / residual.rvrv;
    scaling.scale = residual.rv / numerator.trace;
    return scaling;
}

}  // namespace host::stats
