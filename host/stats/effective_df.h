#pragma once
// The extra-sum-of-squares F test under AR(1) noise. With M the projector onto the full model's
// extra directions and R its residual projector, the numerator yᵀMy and the denominator yᵀRy are
// weighted sums of χ² variables whose weights are the eigenvalues of MV and RV. Each is taken as a
// scaled χ² with Satterthwaite's degrees of freedom, tr(AV)² / tr(AVAV), and the statistic is
// scaled by the traces so that both parts have the expectation of the white-noise case:
//     F = (yᵀMy / tr(MV)) / (yᵀRy / tr(RV)) = (SSE_reduced / SSE_full − 1) · tr(RV) / tr(MV).
// At ρ = 0 this is the ordinary F with the ranks as degrees of freedom.

#include <cstdint>

#include "host/stats/design_space.h"

namespace host::stats {

struct DegreesOfFreedom {
    double numerator = 0.0;
    double denominator = 0.0;
};

struct FTestScaling {
    DegreesOfFreedom naive;      // p_full − p_reduced and N − p_full, the F map's own
    DegreesOfFreedom effective;  // Satterthwaite's, under the AR(1) correlation
    double scale = 0.0;          // effective F = (SSE_reduced / SSE_full − 1) · scale
    double naiveScale = 0.0;     // naive F = (SSE_reduced / SSE_full − 1) · naiveScale
};

// The scaling of the test of `full` against a reduced model whose extra directions are `extra`
// (extraDirections()), with AR(1) coefficient ρ. The column counts give the naive degrees of
// freedom, as the plug-in counts them. `extra` needs at least one column.
FTestScaling fTestScaling(const ColumnSpace& full, const DoubleMatrix& extra, double rho,
                          std::int32_t fullColumns, std::int32_t reducedColumns);

}  // namespace host::stats
