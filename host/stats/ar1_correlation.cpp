/*
 * Computes trace terms of an AR(1) correlation model without building the n×n matrices: V has
 * entries ρ^|i−j| and L has 0.5 on its two off-diagonals. applyAr1 multiplies a vector by V in two
 * linear passes; correlated and projected turn a basis Q into V·Q and QᵀVQ. residualTraces
 * combines these with L·U and a closed form of tr(V²) to get traces for the residual projection I
 * − UUᵀ, and projectedTraces gives the trace and squared Frobenius norm of QᵀVQ.
 */
#include "host/stats/ar1_correlation.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace host::stats {
namespace {

// Column k of a column-major matrix: `rows` consecutive doubles starting k·rows in.
std::span<const double> column(const DoubleMatrix& matrix, std::int32_t k) {
    return {matrix.data + static_cast<std::size_t>(k) * static_cast<std::size_t>(matrix.rows),
            static_cast<std::size_t>(matrix.rows)};
}

double dot(std::span<const double> a, std::span<const double> b) {
    double sum = 0.0;
    for (std::size_t t = 0; t < a.size(); ++t) sum += a[t] * b[t];
    return sum;
}

// V·Q column by column: rows × columns, column-major.
std::vector<double> correlated(const DoubleMatrix& basis, double rho) {
    const auto rows = static_cast<std::size_t>(basis.rows);
    std::vector<double> product(rows * static_cast<std::size_t>(basis.cols));
    for (std::int32_t k = 0; k < basis.cols; ++k) {
        applyAr1(rho, column(basis, k),
                 std::span<double>(product.data() + static_cast<std::size_t>(k) * rows, rows));
    }
    return product;
}

// QᵀVQ (columns × columns, symmetric) from Q and V·Q.
std::vector<double> projected(const DoubleMatrix& basis, const std::vector<double>& vq) {
    const auto rows = static_cast<std::size_t>(basis.rows);
    const auto cols = static_cast<std::size_t>(basis.cols);
    std::vector<double> gram(cols * cols);
    for (std::size_t k = 0; k < cols; ++k) {
        for (std::size_t l = 0; l < cols; ++l) {
            gram[k * cols + l] = dot(column(basis, static_cast<std::int32_t>(k)),
                                     std::span<const double>(vq.data() + l * rows, rows));
        }
    }
    return gram;
}

// tr(V²) = Σ_ij ρ^{2|i−j|}.
double traceOfSquare(std::size_t n, double rho) {
    // The diagonal contributes n; each distance d occurs on 2(n−d) entries of ρ^{2d}. For n = 3
    // and ρ = 0.5: 3 + 2·2·0.25 + 2·1·0.0625 = 4.125.
    double sum = static_cast<double>(n);
    double power = 1.0;
    for (std::size_t d = 1; d < n; ++d) {
        power *= rho * rho;
        sum += 2.0 * static_cast<double>(n - d) * power;
    }
    return sum;
}

}  // namespace

// `out` needs at least as many entries as `x`. For x = (1,0,0) and ρ = 0.5 the forward pass gives
// (1, 0.5, 0.25) and the backward pass adds nothing beyond the diagonal it subtracts, which is the
// first column of V.
void applyAr1(double rho, std::span<const double> x, std::span<double> out) {
    const std::size_t n = x.size();
    if (n == 0) return;
    // Forward and backward sums of ρ^distance·x_j; the diagonal is counted in both.
    double forward = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        forward = x[t] + rho * forward;
        out[t] = forward;
    }
    double backward = 0.0;
    for (std::size_t t = n; t-- > 0;) {
        backward = x[t] + rho * backward;
        out[t] += backward - x[t];
    }
}

ResidualTraces residualTraces(const ColumnSpace& space, double rho) {
    const DoubleMatrix& u = space.basis();
    const auto rows = static_cast<std::size_t>(u.rows);
    const auto cols = static_cast<std::size_t>(u.cols);
    const std::vector<double> vu = correlated(u, rho);
    const std::vector<double> uvu = projected(u, vu);
    // L·U, and UᵀLU.
    DoubleMatrix lu(u.rows, u.cols, 0.0);
    for (std::size_t k = 0; k < cols; ++k) {
        const double* from = u.data + k * rows;
        double* to = lu.data + k * rows;
        for (std::size_t t = 0; t < rows; ++t) {
            // The boundary rows have only one neighbour, so the missing one counts as 0.
            to[t] = 0.5 * ((t > 0 ? from[t - 1] : 0.0) + (t + 1 < rows ? from[t + 1] : 0.0));
        }
    }
    const std::vector<double> ulu =
        projected(u, std::vector<double>(lu.data, lu.data + rows * cols));

    ResidualTraces traces;
    double huv = 0.0;   // tr(UᵀVU)
    double hvv = 0.0;   // tr(UᵀV²U)
    double hlv = 0.0;   // tr(UᵀLVU)
    double hvhv = 0.0;  // ‖UᵀVU‖²_F
    double hlhv = 0.0;  // tr(UᵀLU·UᵀVU)
    for (std::size_t k = 0; k < cols; ++k) {
        const std::span<const double> vk(vu.data() + k * rows, rows);
        huv += uvu[k * cols + k];
        hvv += dot(vk, vk);
        hlv += dot(std::span<const double>(lu.data + k * rows, rows), vk);
        for (std::size_t l = 0; l < cols; ++l) {
            // Sum of the squares of every entry of UᵀVU.
            hvhv += uvu[k * cols + l] * uvu[k * cols + l];
            hlhv += ulu[k * cols + l] * uvu[l * cols + k];
        }
    }
    const double n = static_cast<double>(rows);
    // These equal tr(RV), tr(RVRV) and tr(RLRV) for R = I − UUᵀ when the columns of U are
    // orthonormal; tr(V) is n and tr(LV) is (n−1)ρ, from the 2(n−1) off-diagonal entries of 0.5·ρ.
    traces.rv = n - huv;
    traces.rvrv = traceOfSquare(rows, rho) - 2.0 * hvv + hvhv;
    traces.rlrv = (n - 1.0) * rho - 2.0 * hlv + hlhv;
    return traces;
}

ProjectedTraces projectedTraces(const DoubleMatrix& basis, double rho) {
    // The trace sums the diagonal of QᵀVQ and `squared` sums the squares of all its entries.
    const std::vector<double> gram = projected(basis, correlated(basis, rho));
    const auto cols = static_cast<std::size_t>(basis.cols);
    ProjectedTraces traces;
    for (std::size_t k = 0; k < cols; ++k) {
        traces.trace += gram[k * cols + k];
        for (std::size_t l = 0; l < cols; ++l)
            traces.squared += gram[k * cols + l] * gram[k * cols + l];
    }
    return traces;
}

}  // namespace host::stats
