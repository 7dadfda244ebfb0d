#pragma once
// The column space of a design, in double precision: the columns the plug-in fits (the constant
// appended when the file has none) and an orthonormal basis of the space they span. Whether one
// design lies in the other's space, the residuals of a fit and the traces behind the effective
// degrees of freedom all follow from these bases.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "numerics/matrix.h"

namespace host::stats {

using DoubleMatrix = numerics::BasicMatrix<double>;

// A design as the plug-in fits it: one row per volume, one column per predictor, constant last.
struct DesignColumns {
    std::string path;
    std::vector<std::string> names;  // one per column
    DoubleMatrix values;

    std::int32_t volumes() const { return values.rows; }
    std::int32_t columns() const { return values.cols; }
};

// Reads the SDM file at `path` with the plug-in's reader and completes it as the plug-in does.
// Throws sdm::IOError naming the file.
DesignColumns readDesign(const std::string& path);

class ColumnSpace {
  public:
    // The space spanned by the columns (rows >= 1). A direction counts when its singular value
    // exceeds max(rows, columns) · ε · the largest one. Throws std::runtime_error for a matrix
    // with more columns than rows, or when the decomposition does not converge.
    explicit ColumnSpace(const DoubleMatrix& columns);

    std::int32_t rank() const { return basis_.cols; }
    std::int32_t length() const { return basis_.rows; }
    // length × rank, orthonormal columns.
    const DoubleMatrix& basis() const { return basis_; }

    // Replaces x (length values) by its residual: x minus its projection onto the space. The
    // projection is taken twice, so the residual is orthogonal to the space to working precision
    // even when x lies almost in it.
    void removeFrom(std::span<double> x) const;

  private:
    DoubleMatrix basis_;
};

// An orthonormal basis (length × (larger.rank() − smaller.rank()) columns) of the directions of
// `larger` that `smaller` does not reach: the space of the extra predictors of a nested pair.
// None when `larger` has no higher rank.
DoubleMatrix extraDirections(const ColumnSpace& smaller, const ColumnSpace& larger);

}  // namespace host::stats
