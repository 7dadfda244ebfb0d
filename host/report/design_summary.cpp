/*
 * Reads an SDM design into a DesignSummary and looks for the confound most correlated with a
 * predictor of interest. readDesign copies names and columns as doubles and flags the confounds.
 * largestConfoundOverlap then correlates each confound with each non-confound, leaving out the
 * last column, which is the constant.
 */
#include "host/report/design_summary.h"

#include <cmath>

#include "sdm/design_matrix.h"

namespace host::report {
namespace {

// Pearson's r in double precision; none for a column without spread.
std::optional<double> correlation(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t n = a.size();
    // At least two time points of equal length are needed for a correlation.
    if (n < 2 || b.size() != n) return std::nullopt;
    double meanA = 0.0, meanB = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        meanA += a[t];
        meanB += b[t];
    }
    meanA /= static_cast<double>(n);
    meanB /= static_cast<double>(n);
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        ab += (a[t] - meanA) * (b[t] - meanB);
        aa += (a[t] - meanA) * (a[t] - meanA);
        bb += (b[t] - meanB) * (b[t] - meanB);
    }
    // The negated test also rejects NaN sums, so a column with non-finite values gives no r.
    if (!(aa > 0.0) || !(bb > 0.0)) return std::nullopt;
    return ab / std::sqrt(aa * bb);
}

}  // namespace

DesignSummary readDesign(const std::string& path) {
    sdm::DesignMatrix design(path);
    // Adding the constant here makes the last predictor always the constant, which the confound
    // flags and the overlap search rely on.
    design.addConstantIfMissing();
    DesignSummary summary;
    summary.path = path;
    const auto predictors = static_cast<std::size_t>(design.nrOfPredictors.value);
    const auto firstConfound = static_cast<std::size_t>(design.firstConfoundPredictor.value);
    for (std::size_t j = 0; j < predictors; ++j) {
        summary.names.push_back(design.predictorNames[j]);
        // 1-based in the file; the constant, always last, is never a confound.
        summary.confound.push_back(j + 1 >= firstConfound && j + 1 < predictors);
        summary.columns.emplace_back(design.columns[j].begin(), design.columns[j].end());
    }
    return summary;
}

std::optional<ConfoundOverlap> largestConfoundOverlap(const DesignSummary& design) {
    std::optional<ConfoundOverlap> largest;
    // The last column is the constant and is left out of both loops.
    const std::size_t constant = design.predictors() - 1;
    for (std::size_t c = 0; c < constant; ++c) {
        if (!design.confound[c]) continue;
        for (std::size_t i = 0; i < constant; ++i) {
            if (design.confound[i]) continue;
            const auto r = correlation(design.columns[c], design.columns[i]);
            // Only a strictly larger |r| replaces the current pair, so the first pair found wins a
            // tie.
            if (r && (!largest || std::fabs(*r) > std::fabs(largest->correlation))) {
                largest = ConfoundOverlap{c, i, *r};
            }
        }
    }
    return largest;
}

}  // namespace host::report
