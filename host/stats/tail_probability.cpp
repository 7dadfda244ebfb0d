/*
 * Computes the p-value, z-score and −log10 p of an F statistic through the nifti cdf routines,
 * taking both from the upper tail.
 */
#include "host/stats/tail_probability.h"

#include <algorithm>
#include <cmath>
#include <limits>

extern "C" {
#include <nifti1.h>
#include <nifticdf.h>
}

namespace host::stats {

double upperTailZ(double q) {
    // nifti_cdf2stat gives the x with Φ(x) = q; ±9.99e37 for a probability of 0 or 1.
    return std::clamp(-nifti_cdf2stat(q, NIFTI_INTENT_ZSCORE, 0.0, 0.0, 0.0), -kLargestZ,
                      kLargestZ);
}

FTail fTail(double f, double df1, double df2) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto usable = [](double value) { return std::isfinite(value) && value > 0.0; };
    // A NaN F, or a degree of freedom that is zero, negative or infinite, yields NaN in every
    // field.
    if (std::isnan(f) || !usable(df1) || !usable(df2)) return FTail{nan, nan, nan, false};
    FTail tail;
    // F ≤ 0 gives q = 1, z at its lower bound and −log10 p left at 0, which is −log10 1.
    if (f <= 0.0) {
        tail.q = 1.0;
        tail.z = -kLargestZ;
        return tail;
    }
    // An infinite F is given q = 0 directly, so the clamp below catches it.
    tail.q = std::isinf(f) ? 0.0 : nifti_stat2rcdf(f, NIFTI_INTENT_FTEST, df1, df2, 0.0);
    if (tail.q < kSmallestTail) {
        tail.clamped = true;
        tail.z = kLargestZ;
        tail.minusLog10P = kLargestMinusLog10P;
        return tail;
    }
    // Above ½, z is taken from the separately computed lower tail, because subtracting 1 − q would
    // lose precision.
    tail.z = tail.q <= 0.5 ? upperTailZ(tail.q)
                           : -upperTailZ(nifti_stat2cdf(f, NIFTI_INTENT_FTEST, df1, df2, 0.0));
    tail.minusLog10P = -std::log10(tail.q);
    return tail;
}

}  // namespace host::stats
