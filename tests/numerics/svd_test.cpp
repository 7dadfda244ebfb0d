#include "numerics/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace numerics {
namespace {

Matrix fromRows(std::int32_t rows, std::int32_t cols, std::vector<float> values) {
    Matrix m(rows, cols, 0.0f);
    for (std::int32_t r = 0; r < rows; ++r) {
        for (std::int32_t c = 0; c < cols; ++c) m.data[r + c * rows] = values[r * cols + c];
    }
    return m;
}

TEST(ScaledHypot, AvoidsOverflowAndUnderflow) {
    EXPECT_EQ(scaledHypot(3.0f, 4.0f), 5.0f);
    EXPECT_EQ(scaledHypot(-4.0f, 3.0f), 5.0f);
    EXPECT_EQ(scaledHypot(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(scaledHypot(0.0f, -2.0f), 2.0f);
    EXPECT_EQ(scaledHypot(1.0e30f, 1.0e30f), 1.0e30f * std::sqrt(2.0f));
    EXPECT_NEAR(scaledHypot(3.0e-30f, 4.0e-30f), 5.0e-30f, 1.0e-36f);
    EXPECT_EQ(scaledHypot(3.0, 4.0), 5.0);
}

TEST(Inverse, WideAndTallMatricesGetTheirPseudoInverses) {
    // A = [I 0] (2 × 3) has A⁺ = [I 0]ᵀ; the tall matrix (1, 2, 2)ᵀ has (1, 2, 2) / 9.
    const Matrix wide = pseudoInverse(fromRows(2, 3, {1, 0, 0, 0, 1, 0}));
    ASSERT_EQ(wide.rows, 3);
    ASSERT_EQ(wide.cols, 2);
    const std::vector<float> expected{1, 0, 0, 0, 1, 0};  // column-major 3 × 2
    for (std::int32_t i = 0; i < 6; ++i) EXPECT_NEAR(wide.data[i], expected[i], 1e-7f) << i;

    const Matrix tall = pseudoInverse(fromRows(3, 1, {1, 2, 2}));
    ASSERT_EQ(tall.rows, 1);
    ASSERT_EQ(tall.cols, 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(tall.data[i], (i == 0 ? 1.0f : 2.0f) / 9.0f) << i;
    }
}

TEST(Inverse, OneByOne) {
    Matrix a(1, 1, 2.0f);
    Vector w;
    Matrix v;
    ASSERT_TRUE(a.svd(w, v));
    EXPECT_EQ(w[0], 2.0f);
    EXPECT_EQ(a.data[0], -1.0f);
    EXPECT_EQ(v.data[0], -1.0f);

    EXPECT_EQ(pseudoInverse(Matrix(1, 1, 2.0f)).data[0], 0.5f);
    EXPECT_EQ(pseudoInverse(Matrix(1, 1, -3.0f)).data[0], -1.0f / 3.0f);
}

TEST(Inverse, AllZeroGivesZeroWithoutSweeps) {
    for (std::int32_t n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const Matrix p = pseudoInverse(Matrix(n, n, 0.0f));
        ASSERT_EQ(p.rows, n);
        for (std::int32_t i = 0; i < n * n; ++i) EXPECT_EQ(p.data[i], 0.0f);
    }
}

TEST(Inverse, DiagonalKeepsItsOrderAndInvertsExactly) {
    Matrix a = fromRows(2, 2, {2, 0, 0, 4});
    const Matrix p = pseudoInverse(a);
    EXPECT_EQ(p.data[0], 0.5f);
    EXPECT_EQ(p.data[1], 0.0f);
    EXPECT_EQ(p.data[2], 0.0f);
    EXPECT_EQ(p.data[3], 0.25f);
    EXPECT_EQ(a.data[3], 4.0f);  // the argument is left alone

    Vector w;
    Matrix v;
    ASSERT_TRUE(a.svd(w, v));
    EXPECT_EQ(w[0], 2.0f);  // unsorted: the order of the diagonal
    EXPECT_EQ(w[1], 4.0f);
}

TEST(Inverse, AllOnesSkipsItsZeroSingularValue) {
    Matrix a(2, 2, 1.0f);
    Vector w;
    Matrix v;
    ASSERT_TRUE(Matrix(a).svd(w, v));
    EXPECT_LT(w[0], 2 * std::numeric_limits<float>::epsilon());
    EXPECT_FLOAT_EQ(w[1], 2.0f);

    const Matrix p = pseudoInverse(a);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.data[i], 0.25f);
}

TEST(Inverse, RankOneThreeByThreeGivesItsTruePseudoInverse) {
    // Rank one, A = u·uᵀ with u = (1, 2, 3): its pseudo-inverse is A / |u|⁴ = A / 196. The two
    // other singular values come out as rounding noise near 1e-7 and must not be inverted.
    const Matrix a = fromRows(3, 3, {1, 2, 3, 2, 4, 6, 3, 6, 9});
    const Matrix p = pseudoInverse(a);
    for (std::int32_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(p.data[i], a.data[i] / 196.0f, 1.0e-6f);
    }
}

TEST(Inverse, NaNMakesTheDecompositionFail) {
    // A NaN never converges, so a broken design ends in the error instead of a silent result.
    for (std::int32_t position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        Matrix a = fromRows(2, 2, {1, 0, 0, 2});
        a.data[position] = std::numeric_limits<float>::quiet_NaN();
        Vector w;
        Matrix v;
        EXPECT_FALSE(Matrix(a).svd(w, v));
        EXPECT_THROW(pseudoInverse(a), std::runtime_error);
    }
}

// Properties of the decomposition and the pseudo-inverse on random matrices, square, tall (more
// rows than columns, like a design) and wide (fewer rows than columns, like a design with more
// predictors than volumes), in both precisions. The checks run in long double so that they add
// no error of note.
//
// Tolerances. A Householder/QR decomposition is backward stable: the computed factors are
// orthonormal to within a small multiple of s·ε (s = max(m, n)) and reproduce a matrix within
// s·ε·‖A‖ of A (ε the machine epsilon of the element type, ‖A‖ = max w the 2-norm). The
// pseudo-inverse P = V·diag(1/w)·Uᵀ magnifies those errors by at most κ = wmax / wmin over the
// kept values, so the four Moore–Penrose conditions hold within s·ε·κ times the size of each
// side: ‖A‖ for A·P·A = A, ‖P‖ = 1 / wmin for P·A·P = P, 1 for the symmetry of the projectors
// A·P and P·A. The dropped values are at most s·ε·‖A‖, which the first bound covers. kSlack is
// the constant of these bounds: the errors observed reach about s·ε for small sizes
// (orthonormality of V, reconstruction) and fall well below it as they grow, so 4 leaves room
// for other inputs while a wrong rotation or a kept noise value misses by orders of magnitude.
constexpr long double kSlack = 4;

// A column-major long double matrix.
struct Wide {
    std::int32_t rows, cols;
    std::vector<long double> data;
    long double& operator()(std::int32_t r, std::int32_t c) { return data[r + c * rows]; }
    long double operator()(std::int32_t r, std::int32_t c) const { return data[r + c * rows]; }
};

template <class T>
Wide widen(const BasicMatrix<T>& m) {
    return {m.rows, m.cols, std::vector<long double>(m.data, m.data + m.rows * m.cols)};
}

Wide multiply(const Wide& a, const Wide& b) {
    Wide c{a.rows, b.cols, std::vector<long double>(a.rows * b.cols, 0)};
    for (std::int32_t j = 0; j < b.cols; ++j) {
        for (std::int32_t k = 0; k < a.cols; ++k) {
            for (std::int32_t i = 0; i < a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
        }
    }
    return c;
}

Wide transpose(const Wide& a) {
    Wide t{a.cols, a.rows, std::vector<long double>(a.data.size())};
    for (std::int32_t j = 0; j < a.cols; ++j) {
        for (std::int32_t i = 0; i < a.rows; ++i) t(j, i) = a(i, j);
    }
    return t;
}

Wide identity(std::int32_t n) {
    Wide m{n, n, std::vector<long double>(n * n, 0)};
    for (std::int32_t i = 0; i < n; ++i) m(i, i) = 1;
    return m;
}

long double maxDifference(const Wide& a, const Wide& b) {
    long double worst = 0;
    for (std::size_t i = 0; i < a.data.size(); ++i) {
        worst = std::max(worst, std::fabs(a.data[i] - b.data[i]));
    }
    return worst;
}

enum class Kind { WellConditioned, RankDeficient };

// Well conditioned: entries uniform in [−1, 1] plus 2·max(m, n) on the diagonal, so every
// singular value lies within a factor of about 3 of that. Rank deficient: B·C with B m × r and
// C r × n of small integers, r = min(m, n) / 2; the products are exact in both precisions, so
// the rank is at most r exactly and the missing singular values are pure rounding noise.
template <class T>
BasicMatrix<T> randomMatrix(Kind kind, std::int32_t m, std::int32_t n, std::mt19937& random) {
    BasicMatrix<T> a(m, n, T(0));
    if (kind == Kind::WellConditioned) {
        std::uniform_real_distribution<T> entry(-1, 1);
        for (std::int32_t i = 0; i < m * n; ++i) a.data[i] = entry(random);
        for (std::int32_t i = 0; i < std::min(m, n); ++i)
            a.data[i + i * m] += T(2 * std::max(m, n));
        return a;
    }
    const std::int32_t rank = std::min(m, n) / 2;
    std::uniform_int_distribution<int> entry(-3, 3);
    std::vector<int> b(m * rank), c(rank * n);
    for (int& x : b) x = entry(random);
    for (int& x : c) x = entry(random);
    for (std::int32_t j = 0; j < n; ++j) {
        for (std::int32_t i = 0; i < m; ++i) {
            int sum = 0;
            for (std::int32_t k = 0; k < rank; ++k) sum += b[i + k * m] * c[k + j * rank];
            a.data[i + j * m] = T(sum);
        }
    }
    return a;
}

template <class T>
class Decomposition : public testing::Test {};
using Precisions = testing::Types<float, double>;
TYPED_TEST_SUITE(Decomposition, Precisions);

TYPED_TEST(Decomposition, RandomMatricesOfEveryShapeMeetTheSvdAndMoorePenroseProperties) {
    using T = TypeParam;
    const long double eps = std::numeric_limits<T>::epsilon();
    std::mt19937 random(2024);
    for (Kind kind : {Kind::WellConditioned, Kind::RankDeficient}) {
        for (std::int32_t n = 1; n <= 40; ++n) {
            for (std::int32_t m : {n, n + 1 + n / 2, std::max(1, n / 3)}) {
                SCOPED_TRACE(
                    testing::Message()
                    << (kind == Kind::WellConditioned ? "well conditioned" : "rank deficient")
                    << " " << m << " x " << n);
                const BasicMatrix<T> a = randomMatrix<T>(kind, m, n, random);
                BasicMatrix<T> u(a), v;
                BasicVector<T> w;
                ASSERT_TRUE(u.svd(w, v));
                ASSERT_EQ(w.count, n);
                ASSERT_EQ(v.rows, n);

                long double wmax = 0;
                for (std::int32_t k = 0; k < n; ++k) {
                    ASSERT_GE(w[k], T(0)) << "k = " << k;
                    wmax = std::max<long double>(wmax, w[k]);
                }
                const long double bound = kSlack * std::max(m, n) * eps;

                // The kept singular values are exactly the true rank's; noise is dropped.
                const T tol = (T(std::max(m, n)) * std::numeric_limits<T>::epsilon()) * T(wmax);
                long double wmin = std::numeric_limits<long double>::infinity();
                std::vector<std::int32_t> kept;
                for (std::int32_t k = 0; k < n; ++k) {
                    if (w[k] > tol) {
                        kept.push_back(k);
                        wmin = std::min<long double>(wmin, w[k]);
                    }
                }
                const std::int32_t rank =
                    kind == Kind::WellConditioned ? std::min(m, n) : std::min(m, n) / 2;
                EXPECT_EQ(static_cast<std::int32_t>(kept.size()), rank);

                // V orthonormal, the columns of U that belong to kept values orthonormal, and
                // U·diag(w)·Vᵀ reproduces A.
                const Wide wideV = widen(v);
                EXPECT_LE(maxDifference(multiply(transpose(wideV), wideV), identity(n)), bound);
                Wide wideU = widen(u);
                const Wide gram = multiply(transpose(wideU), wideU);
                long double worstGram = 0;
                for (std::int32_t k1 : kept) {
                    for (std::int32_t k2 : kept) {
                        worstGram = std::max(worstGram, std::fabs(gram(k1, k2) - (k1 == k2)));
                    }
                }
                EXPECT_LE(worstGram, bound);
                for (std::int32_t k = 0; k < n; ++k) {
                    for (std::int32_t i = 0; i < m; ++i) wideU(i, k) *= w[k];
                }
                const Wide wideA = widen(a);
                EXPECT_LE(maxDifference(multiply(wideU, transpose(wideV)), wideA), bound * wmax);
                if (kept.empty()) continue;  // the zero matrix, covered above
                const long double kappa = wmax / wmin;

                // The four Moore–Penrose conditions.
                const Wide p = widen(pseudoInverse(a));
                ASSERT_EQ(p.rows, n);
                ASSERT_EQ(p.cols, m);
                const Wide ap = multiply(wideA, p);
                const Wide pa = multiply(p, wideA);
                EXPECT_LE(maxDifference(multiply(ap, wideA), wideA), bound * kappa * wmax);
                EXPECT_LE(maxDifference(multiply(pa, p), p), bound * kappa / wmin);
                EXPECT_LE(maxDifference(transpose(ap), ap), bound * kappa);
                EXPECT_LE(maxDifference(transpose(pa), pa), bound * kappa);
            }
        }
    }
}

}  // namespace
}  // namespace numerics
