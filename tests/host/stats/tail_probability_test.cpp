/*
 * Checks the edge cases of fTail and upperTailZ. F values whose upper tail falls below
 * kSmallestTail are clamped to fixed limits for z and −log10 p. Inputs that are no statistic give
 * NaN in every field. F at or below zero gives the whole tail.
 */
#include "host/stats/tail_probability.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace host::stats {
namespace {

// Against scipy over a grid in tail_probability_vs_scipy.py; here what scipy cannot show: the
// clamp where the tail underflows, and inputs that are no statistic.
TEST(FTail, ClampsZAndMinusLog10PWhereTheTailUnderflows) {
    const double infinity = std::numeric_limits<double>::infinity();
    // With 7 and 191 degrees of freedom, all three values lie past the underflow, so each must hit
    // the same limits.
    for (const double f : {1e6, 1e12, infinity}) {
        const FTail tail = fTail(f, 7.0, 191.0);
        EXPECT_LT(tail.q, kSmallestTail) << f;
        EXPECT_TRUE(tail.clamped) << f;
        EXPECT_EQ(tail.z, kLargestZ) << f;
        EXPECT_EQ(tail.minusLog10P, kLargestMinusLog10P) << f;
    }
    // F = 10 with the same degrees of freedom stays in range and is not clamped.
    const FTail near = fTail(10.0, 7.0, 191.0);
    EXPECT_FALSE(near.clamped);
    EXPECT_EQ(upperTailZ(0.0), kLargestZ);
    EXPECT_EQ(upperTailZ(1.0), -kLargestZ);
}

TEST(FTail, NoStatisticGivesNotANumberAndNoEvidenceGivesTheWholeTail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& [f, df1, df2] : {std::tuple{nan, 7.0, 191.0}, std::tuple{3.0, 0.0, 191.0},
                                      std::tuple{3.0, 7.0, nan}, std::tuple{3.0, 7.0, -1.0}}) {
        const FTail tail = fTail(f, df1, df2);
        EXPECT_TRUE(std::isnan(tail.q) && std::isnan(tail.z) && std::isnan(tail.minusLog10P))
            << f << " " << df1 << " " << df2;
        EXPECT_FALSE(tail.clamped);
    }
    // At q = 1, −log10 p is 0 and z takes the lower limit, the same value upperTailZ(1) gives.
    for (const double f : {0.0, -1e-7}) {
        const FTail tail = fTail(f, 7.0, 191.0);
        EXPECT_EQ(tail.q, 1.0) << f;
        EXPECT_EQ(tail.minusLog10P, 0.0) << f;
        EXPECT_EQ(tail.z, -kLargestZ) << f;
    }
}

}  // namespace
}  // namespace host::stats
