/*
 * Checks the AR(1) trace, solve and sampling routines against brute force on a small 13-row
 * design. The helpers build explicit dense matrices: the correlation matrix V with entries
 * ρ^|i−j|, the projectors onto or off a basis with orthonormal columns, and seeded random design
 * columns whose first column is all ones. The first test forms every product densely and compares
 * traces and V·x with the reduced forms. The second checks that solveAr1 inverts
 * expectedLagCorrelation and clamps at ±kLargestRho. The third checks that sampleVoxels is
 * repeatable for a seed, sorted, and drawn only from analysed voxels.
 */
#include "host/stats/ar1_correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "host/stats/ar1_estimate.h"

namespace host::stats {
namespace {

// Thirteen rows keep every dense 13×13 product cheap while leaving more rows than the four or six
// design columns used below.
constexpr std::int32_t kRows = 13;

using Dense = std::vector<std::vector<double>>;

// Row-major triple loop; it assumes a's column count equals b.size() and does not check it.
Dense multiply(const Dense& a, const Dense& b) {
    const std::size_t n = a.size();
    Dense product(n, std::vector<double>(b[0].size(), 0.0));
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t k = 0; k < b.size(); ++k) {
            for (std::size_t j = 0; j < b[0].size(); ++j) product[i][j] += a[i][k] * b[k][j];
        }
    }
    return product;
}

double trace(const Dense& a) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i][i];
    return sum;
}

// Entry (i, j) is ρ^|i−j|, the AR(1) correlation at lag |i−j|: with ρ = 0.5, v[0][2] = 0.25. For ρ
// = 0, pow(0, 0) = 1 puts ones on the diagonal and zeros elsewhere, so V is the identity.
Dense correlation(double rho) {
    Dense v(kRows, std::vector<double>(kRows));
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kRows; ++j) v[i][j] = std::pow(rho, std::abs(i - j));
    }
    return v;
}

// I − B·Bᵀ, or B·Bᵀ, for a basis with orthonormal columns.
Dense projector(const DoubleMatrix& basis, bool residual) {
    Dense p(kRows, std::vector<double>(kRows, 0.0));
    for (int i = 0; i < kRows; ++i) {
        for (int j = 0; j < kRows; ++j) {
            double sum = 0.0;
            for (int k = 0; k < basis.cols; ++k) {
                // basis.data is column-major, so element (i, k) sits at i + k·kRows; the sum is
                // entry (i, j) of B·Bᵀ.
                sum += basis.data[i + k * kRows] * basis.data[j + k * kRows];
            }
            // The bool (i == j) converts to 1 or 0, subtracting the sum from the identity for the
            // residual projector.
            p[i][j] = residual ? (i == j) - sum : sum;
        }
    }
    return p;
}

DoubleMatrix randomColumns(std::int32_t cols, std::uint64_t seed) {
    std::mt19937_64 engine(seed);
    std::normal_distribution<double> normal;
    // Every entry starts at 1.0 and the loop starts at index kRows, so the first column-major
    // column stays all ones as an intercept.
    DoubleMatrix columns(kRows, cols, 1.0);
    for (std::int32_t i = kRows; i < kRows * cols; ++i) columns.data[i] = normal(engine);
    return columns;
}

// The traces are reduced to products with the basis; forming every matrix densely must agree.
TEST(Ar1Correlation, TracesEqualThoseOfTheDenseMatrices) {
    const ColumnSpace space(randomColumns(4, 3));
    const ColumnSpace extra(randomColumns(2, 5));
    Dense lag(kRows, std::vector<double>(kRows, 0.0));
    // A symmetric lag operator with 0.5 on both off-diagonals; it is the L in the rlrv trace
    // tr(R·L·R·V).
    for (int t = 0; t + 1 < kRows; ++t) lag[t][t + 1] = lag[t + 1][t] = 0.5;
    for (const double rho : {-0.5, 0.0, 0.3, 0.8}) {
        const Dense v = correlation(rho);
        const Dense r = projector(space.basis(), true);
        const Dense rv = multiply(r, v);
        const ResidualTraces traces = residualTraces(space, rho);
        EXPECT_NEAR(traces.rv, trace(rv), 1e-12) << rho;
        // The squared traces multiply more matrices and so accumulate more rounding, hence the
        // looser tolerance than the single traces.
        EXPECT_NEAR(traces.rvrv, trace(multiply(rv, rv)), 1e-11) << rho;
        EXPECT_NEAR(traces.rlrv, trace(multiply(multiply(r, lag), rv)), 1e-12) << rho;

        const Dense mv = multiply(projector(extra.basis(), false), v);
        const ProjectedTraces projected = projectedTraces(extra.basis(), rho);
        EXPECT_NEAR(projected.trace, trace(mv), 1e-12) << rho;
        EXPECT_NEAR(projected.squared, trace(multiply(mv, mv)), 1e-11) << rho;

        // V·x by its recursions against the dense product, on the first basis column.
        std::vector<double> x(space.basis().data, space.basis().data + kRows);
        std::vector<double> vx(kRows);
        applyAr1(rho, x, vx);
        for (int i = 0; i < kRows; ++i) {
            double expected = 0.0;
            for (int j = 0; j < kRows; ++j) expected += v[i][j] * x[j];
            EXPECT_NEAR(vx[i], expected, 1e-13);
        }
    }
}

// The expected lag-1 residual correlation is what the estimate inverts: solving for it must give
// back the ρ it came from; for positive ρ it lies below ρ (the bias the solve corrects).
TEST(Ar1Estimate, SolveInvertsTheExpectedLagCorrelation) {
    const ColumnSpace space(randomColumns(3, 11));
    for (const double rho : {-0.3, 0.0, 0.25, 0.6, 0.9}) {
        const double expected = expectedLagCorrelation(space, rho);
        // The bias check applies only to non-negative ρ; for ρ = −0.3 only the round trip is
        // tested.
        if (rho >= 0.0) {
            EXPECT_LT(expected, rho);
        }
        EXPECT_NEAR(solveAr1(space, expected), rho, 1e-12);
    }
    // Lag correlations of ±2 lie outside [−1, 1], so no ρ reproduces them and the solve returns
    // the clamp value with the same sign.
    EXPECT_EQ(solveAr1(space, 2.0), kLargestRho);
    EXPECT_EQ(solveAr1(space, -2.0), -kLargestRho);
}

TEST(Ar1Estimate, SamplesTheSameAnalysedVoxelsEveryTime) {
    std::vector<std::uint8_t> analysed(1000, 0);
    // Indices 0, 3, …, 999 are analysed: 334 voxels, which the request for 5000 below must return
    // in full.
    for (std::size_t i = 0; i < analysed.size(); i += 3) analysed[i] = 1;
    const std::vector<std::size_t> sample = sampleVoxels(analysed, 50, kSampleSeed);
    ASSERT_EQ(sample.size(), 50u);
    EXPECT_EQ(sample, sampleVoxels(analysed, 50, kSampleSeed));
    // A different seed must change the draw, so the sample depends on the seed and not only on the
    // mask.
    EXPECT_NE(sample, sampleVoxels(analysed, 50, kSampleSeed + 1));
    EXPECT_TRUE(std::is_sorted(sample.begin(), sample.end()));
    for (std::size_t voxel : sample) EXPECT_TRUE(analysed[voxel]) << voxel;
    // Fewer analysed voxels than asked for: all of them.
    EXPECT_EQ(sampleVoxels(analysed, 5000, kSampleSeed).size(), 334u);
}

}  // namespace
}  // namespace host::stats
