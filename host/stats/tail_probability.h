#pragma once
// p-values and z-scores of an F statistic, from nifti_clib's statistics library (the cdflib
// incomplete beta function). Both come from the upper tail q = P(F' > F), never from 1 − p, so
// they stay accurate far into the tail: z solves Φ(−z) = q. Where q falls below 10⁻³⁰⁰ (and
// where it underflows to 0) z is clamped at 37.05 and −log10 p at 300; the clamp is reported so a
// caller can count such voxels.

namespace host::stats {

inline constexpr double kSmallestTail = 1e-300;
inline constexpr double kLargestZ = 37.05;
inline constexpr double kLargestMinusLog10P = 300.0;

struct FTail {
    double q = 0.0;            // P(F' > F), the p-value
    double z = 0.0;            // the z-score of the same upper tail, in [−37.05, 37.05]
    double minusLog10P = 0.0;  // −log10 q, at most 300
    bool clamped = false;      // q below 10⁻³⁰⁰: z and −log10 p hold their bounds
};

// The upper tail of an F distribution with (real) degrees of freedom df1 and df2 at F. F ≤ 0
// gives q = 1; a value or a degree of freedom that is not a finite positive number gives NaN in
// every field.
FTail fTail(double f, double df1, double df2);

// The z with Φ(−z) = q for an upper tail q, clamped to ±37.05. Accurate where q is small; for an
// upper tail above ½, pass the lower tail p (computed as such) and negate: z = −upperTailZ(p).
double upperTailZ(double q);

}  // namespace host::stats
