/*
 * Builds orthonormal bases of design column spaces from a singular value decomposition and
 * projects onto them. leadingDirections keeps the significant left singular vectors, ColumnSpace
 * stores them, and removeFrom subtracts projections onto them. extraDirections combines the two to
 * find the part of a larger space that lies outside a smaller one. Matrices are column-major, with
 * column k starting at data + k·rows.
 */
#include "host/stats/design_space.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>

#include "sdm/design_matrix.h"

namespace host::stats {
namespace {

// The left singular vectors of `columns` whose singular values exceed the rank tolerance, the
// largest first; at most `limit` of them.
DoubleMatrix leadingDirections(DoubleMatrix columns, std::int32_t limit) {
    const std::int32_t rows = columns.rows;
    const std::int32_t cols = columns.cols;
    if (cols > rows) {
        throw std::runtime_error("a design of " + std::to_string(cols) +
                                 " predictors cannot be fitted to " + std::to_string(rows) +
                                 " volumes");
    }
    numerics::BasicVector<double> w;
    DoubleMatrix v;
    // With zero columns the decomposition is skipped and the basis is empty. Otherwise the copy
    // below reads the left singular vectors from `columns` after svd.
    if (cols > 0 && !columns.svd(w, v)) {
        throw std::runtime_error("the singular value decomposition of a design did not converge");
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(cols));
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps equal singular values in their column order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::int32_t a, std::int32_t b) { return w[a] > w[b]; });
    const double largest = cols > 0 ? w[order[0]] : 0.0;
    // Example: 200 rows, 5 columns and a largest value of 10 give a tolerance of 200·2.2e-16·10,
    // about 4.4e-13.
    const double tolerance = static_cast<double>(std::max(rows, cols)) *
                             std::numeric_limits<double>::epsilon() * largest;
    std::int32_t kept = 0;
    // The order is descending, so the first value at or below the tolerance ends the count.
    while (kept < cols && kept < limit && w[order[static_cast<std::size_t>(kept)]] > tolerance) {
        ++kept;
    }
    DoubleMatrix basis(rows, kept, 0.0);
    for (std::int32_t k = 0; k < kept; ++k) {
        const double* from = columns.data + order[static_cast<std::size_t>(k)] * rows;
        std::copy(from, from + rows, basis.data + k * rows);
    }
    return basis;
}

}  // namespace

DesignColumns readDesign(const std::string& path) {
    sdm::DesignMatrix design(path);
    design.addConstantIfMissing();
    DesignColumns columns;
    columns.path = path;
    columns.names = design.predictorNames;
    columns.values = numerics::convertMatrix<double>(sdm::toMatrix(design));
    return columns;
}

ColumnSpace::ColumnSpace(const DoubleMatrix& columns)
    : basis_(leadingDirections(columns, columns.cols)) {}

void ColumnSpace::removeFrom(std::span<double> x) const {
    const std::int32_t rows = basis_.rows;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t k = 0; k < basis_.cols; ++k) {
            const double* u = basis_.data + k * rows;
            double dot = 0.0;
            // Each projection uses x as already reduced by the earlier directions, in the manner
            // of modified Gram–Schmidt.
            for (std::int32_t t = 0; t < rows; ++t) dot += u[t] * x[static_cast<std::size_t>(t)];
            for (std::int32_t t = 0; t < rows; ++t) x[static_cast<std::size_t>(t)] -= dot * u[t];
        }
    }
}

DoubleMatrix extraDirections(const ColumnSpace& smaller, const ColumnSpace& larger) {
    DoubleMatrix outside = larger.basis();
    const std::int32_t rows = outside.rows;
    for (std::int32_t k = 0; k < outside.cols; ++k) {
        smaller.removeFrom(
            std::span<double>(outside.data + k * rows, static_cast<std::size_t>(rows)));
    }
    // Directions of larger that lie inside smaller's span shrink to rounding size and fall below
    // the tolerance. The limit caps the count at the rank difference, which is 0 when larger has
    // no higher rank.
    return leadingDirections(std::move(outside), std::max(0, larger.rank() - smaller.rank()));
}

}  // namespace host::stats
