#pragma once
// Noise that follows a first-order autoregression, e_t = ρ·e_{t−1} + innovation, has the
// correlation matrix V(ρ) with V_ij = ρ^|i−j|. The effective degrees of freedom and the bias of the
// lag-1 residual correlation are traces of V against a design's projectors; with an orthonormal
// basis U of the design (residual projector R = I − UUᵀ) each trace reduces to products of V with
// the few columns of U, and V is applied by two recursions without ever being formed.

#include <span>

#include "host/stats/design_space.h"

namespace host::stats {

// out = V(ρ)·x, for |ρ| < 1. x and out have the same length and do not overlap.
void applyAr1(double rho, std::span<const double> x, std::span<double> out);

// Traces against the residual projector R of a column space, with L the symmetric lag-1 matrix
// (½ beside the diagonal, so rᵀL r = Σ r_t·r_{t+1}).
struct ResidualTraces {
    double rv = 0.0;    // tr(RV): expected residual sum of squares (unit variance)
    double rvrv = 0.0;  // tr(RVRV): half its variance
    double rlrv = 0.0;  // tr(RLRV): expected lag-1 residual cross product
};
ResidualTraces residualTraces(const ColumnSpace& space, double rho);

// tr(QᵀVQ) and ‖QᵀVQ‖²_F for a basis Q of orthonormal columns: tr(MV) and tr(MVMV) for the
// projector M = QQᵀ.
struct ProjectedTraces {
    double trace = 0.0;
    double squared = 0.0;
};
ProjectedTraces projectedTraces(const DoubleMatrix& basis, double rho);

}  // namespace host::stats
