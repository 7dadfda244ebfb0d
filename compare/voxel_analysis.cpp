/*
 * A voxel-by-voxel version of the comparison. Each voxel's samples are copied from the host's
 * volumes into y and screened against the floor. Each kept voxel is fitted by both models sharing
 * one SST, and its statistics are written at its linear index.
 */
#include "compare/voxel_analysis.h"

#include <limits>
#include <utility>

#include "compare/voxel_fit.h"

namespace compare {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

ComparisonResult analyseVoxelsReference(const ModelSetup& model1, const ModelSetup& model2,
                                        std::int32_t dimX, std::int32_t dimY, std::int32_t dimZ,
                                        std::int32_t nrOfVolumes, const float* const* timeCourses,
                                        float intensityFloor, bool keepResiduals1,
                                        bool keepResiduals2) {
    const numerics::Dimensions dim{dimX, dimY, dimZ};
    ComparisonResult result{numerics::Volume(dim, 0.0f), numerics::Volume(dim, 0.0f),
                            numerics::Volume(dim, 0.0f), numerics::Volume(dim, 0.0f),
                            numerics::Volume(dim, 0.0f), {},
                            KeptResiduals(nrOfVolumes),  KeptResiduals(nrOfVolumes)};

    // Float counts, because fBetweenModels takes its predictor and volume counts as floats.
    const float n = static_cast<float>(nrOfVolumes);
    const float p1 = static_cast<float>(model1.x.cols);
    const float p2 = static_cast<float>(model2.x.cols);
    const std::int32_t voxelCount = result.F.voxelCount();
    numerics::Vector y(nrOfVolumes);
    for (std::int32_t i = 0; i < voxelCount; ++i) {
        for (std::int32_t t = 0; t < nrOfVolumes; ++t) y[t] = timeCourses[t][i];
        // The negated test also sends a NaN minimum to the background, since every comparison with
        // NaN is false.
        if (!(y.min() > intensityFloor)) continue;
        result.analysedVoxels.push_back(i);

        const float sst = totalSumOfSquares(y);
        ModelFit fit1 = fitModel(model1, y, sst);
        ModelFit fit2 = fitModel(model2, y, sst);
        result.tSNR1.data[i] = fit1.tSNR;
        result.R2adj1.data[i] = fit1.r2adj;
        result.tSNR2.data[i] = fit2.tSNR;
        result.R2adj2.data[i] = fit2.r2adj;
        // With equal predictor counts, F is left at the volume's initial 0.
        if (p1 != p2) result.F.data[i] = fBetweenModels(fit1.sse, p1, fit2.sse, p2, n);
        // For a constant course, tSNR is kept, but adjusted R² and F are overwritten with NaN
        // after being computed.
        if (isConstant(y)) {
            result.R2adj1.data[i] = kNaN;
            result.R2adj2.data[i] = kNaN;
            if (p1 != p2) result.F.data[i] = kNaN;
        }
        // Appended in the order of analysedVoxels, one course per analysed voxel.
        if (keepResiduals1) result.keptResiduals1.append(fit1.cleaned.data);
        if (keepResiduals2) result.keptResiduals2.append(fit2.cleaned.data);
    }
    return result;
}

}  // namespace compare
