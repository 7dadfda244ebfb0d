/*
 * Joins the pieces of a two-design comparison. setUpComparison checks row counts, nesting and
 * rank, takes the AR(1) estimate from the larger model's residuals, and decides whether an F test
 * exists. computeStatistics walks the analysed voxels and turns each pair of adjusted R² values
 * into an SSE ratio for ΔAIC and ΔBIC. When there is a test, it also turns them into an effective
 * F with its tail, and a Benjamini–Hochberg pass over all p-values then fills the FDR map. The
 * setup passes from the first call to the second by value and ends inside the result.
 */
#include "host/stats/comparison_statistics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "host/stats/fdr.h"
#include "host/stats/information_criteria.h"
#include "host/stats/tail_probability.h"

namespace host::stats {
namespace {

void checkRows(const DesignColumns& design, const RunView& run) {
    if (static_cast<std::size_t>(design.volumes()) != run.volumes.size()) {
        throw std::invalid_argument(design.path + ": " + std::to_string(design.volumes()) +
                                    " rows for a run of " + std::to_string(run.volumes.size()) +
                                    " volumes");
    }
}

std::string modelName(int model) {
    return "model " + std::to_string(model);
}

// A rank below the column count means some column is a combination of others; the warning states
// both numbers.
void noteCollinear(const ModelShape& shape, int model, std::vector<std::string>& warnings) {
    if (shape.rank < shape.columns) {
        warnings.push_back(modelName(model) +
                           " has collinear columns: " + std::to_string(shape.columns) +
                           " columns span only " + std::to_string(shape.rank) + " dimensions");
    }
}

}  // namespace

ComparisonSetup setUpComparison(const DesignColumns& model1, const DesignColumns& model2,
                                const RunView& run, std::span<const std::uint8_t> analysed,
                                const StatsOptions& options) {
    // Both designs are checked against the run here, so a mismatch is reported against the run
    // before checkNested compares the designs with each other.
    checkRows(model1, run);
    checkRows(model2, run);
    ComparisonSetup setup;
    setup.volumes = model1.volumes();
    setup.nesting = checkNested(model1, model2);
    setup.fullModel = setup.nesting.largerModel;
    const ColumnSpace space1(model1.values);
    const ColumnSpace space2(model2.values);
    setup.model1 = ModelShape{model1.path, model1.columns(), space1.rank()};
    setup.model2 = ModelShape{model2.path, model2.columns(), space2.rank()};
    noteCollinear(setup.model1, 1, setup.warnings);
    noteCollinear(setup.model2, 2, setup.warnings);
    const std::string nestingText = nestingWarning(setup.nesting);
    if (!nestingText.empty()) setup.warnings.push_back(nestingText);

    // Chosen by nesting.largerModel, so ρ and the F scaling both come from the model with more
    // columns.
    const ColumnSpace& full = setup.fullModel == 1 ? space1 : space2;
    const ColumnSpace& reduced = setup.fullModel == 1 ? space2 : space1;
    setup.ar1 = estimateAr1(full, run, sampleVoxels(analysed, options.sampleVoxels, options.seed));

    // Column counts, not ranks, give the naive degrees of freedom, as the plug-in counts them.
    // Equal counts leave no extra columns to test.
    const std::int32_t fullColumns = std::max(model1.columns(), model2.columns());
    const std::int32_t reducedColumns = std::min(model1.columns(), model2.columns());
    if (fullColumns == reducedColumns) {
        setup.noFTest = "both designs have " + std::to_string(fullColumns) +
                        " columns, so there is no F test between them";
    } else if (setup.nesting.verdict == Nesting::notNested) {
        setup.noFTest = "the designs are not nested";
    } else {
        const DoubleMatrix extra = extraDirections(reduced, full);
        // extra can be empty even when the full model has more columns, if those columns are
        // collinear with the reduced model's space.
        if (extra.cols == 0) {
            setup.noFTest = modelName(setup.fullModel) + "'s extra columns add no direction to " +
                            modelName(setup.nesting.smallerModel) + "'s space";
        } else {
            setup.fTest = fTestScaling(full, extra, setup.ar1.rho, fullColumns, reducedColumns);
        }
    }
    return setup;
}

ComparisonStatistics computeStatistics(ComparisonSetup setup, std::span<const float> r2adj1,
                                       std::span<const float> r2adj2,
                                       std::span<const std::uint8_t> analysed,
                                       const StatsOptions& options) {
    if (r2adj1.size() != analysed.size() || r2adj2.size() != analysed.size()) {
        throw std::invalid_argument("adjusted R2 maps of " + std::to_string(r2adj1.size()) +
                                    " and " + std::to_string(r2adj2.size()) +
                                    " voxels for a run of " + std::to_string(analysed.size()));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::size_t voxels = analysed.size();
    ComparisonStatistics result;
    result.fdrQ = options.fdrQ;
    ComparisonMaps& maps = result.maps;
    // Voxels that are not analysed keep the 0 written here. Their p-values stay NaN, so
    // benjaminiHochberg leaves them out of m.
    maps.deltaAic.assign(voxels, 0.0f);
    maps.deltaBic.assign(voxels, 0.0f);
    const std::optional<FTestScaling>& test = setup.fTest;
    std::vector<double> pValues;
    std::vector<double> fValues;
    if (test) {
        maps.z.assign(voxels, 0.0f);
        maps.minusLog10P.assign(voxels, 0.0f);
        maps.fdrF.assign(voxels, 0.0f);
        pValues.assign(voxels, nan);
        fValues.assign(voxels, nan);
    }
    const std::int32_t n = setup.volumes;
    const std::int32_t p1 = setup.model1.columns;
    const std::int32_t p2 = setup.model2.columns;
    for (std::size_t i = 0; i < voxels; ++i) {
        if (!analysed[i]) continue;
        ++result.analysed;
        const double ratio = sseRatio(r2adj1[i], r2adj2[i], n, p1, p2);
        const double aic = deltaAic(ratio, n, p1, p2);
        const double bic = deltaBic(ratio, n, p1, p2);
        maps.deltaAic[i] = static_cast<float>(aic);
        maps.deltaBic[i] = static_cast<float>(bic);
        // Index 1 counts model 2 (a negative difference) and index 0 counts model 1; exact ties
        // and NaN differences count for neither.
        if (aic != 0.0 && !std::isnan(aic)) ++result.aicFavours[aic < 0.0 ? 1 : 0];
        if (bic != 0.0 && !std::isnan(bic)) ++result.bicFavours[bic < 0.0 ? 1 : 0];
        if (!test) continue;
        // SSE_reduced / SSE_full, whichever model is the full one.
        const double reducedOverFull = setup.fullModel == 2 ? 1.0 / ratio : ratio;
        const double f = (reducedOverFull - 1.0) * test->scale;
        const FTail tail = fTail(f, test->effective.numerator, test->effective.denominator);
        fValues[i] = f;
        pValues[i] = tail.q;
        maps.z[i] = static_cast<float>(tail.z);
        maps.minusLog10P[i] = static_cast<float>(tail.minusLog10P);
        // Only voxels with a non-NaN p-value are counted, the same ones benjaminiHochberg will
        // see.
        if (!std::isnan(tail.q)) ++result.tested;
        if (tail.clamped) ++result.clamped;
    }
    if (test) {
        const std::optional<FdrThreshold> threshold = benjaminiHochberg(pValues, options.fdrQ);
        if (threshold) {
            result.significant = threshold->significant;
            FdrCut cut{std::numeric_limits<double>::infinity(), threshold->p,
                       upperTailZ(threshold->p)};
            for (std::size_t i = 0; i < voxels; ++i) {
                // NaN p-values compare false, so untested voxels stay at 0. cut.f ends as the
                // smallest F among the voxels that pass.
                if (pValues[i] <= threshold->p) {
                    maps.fdrF[i] = static_cast<float>(fValues[i]);
                    cut.f = std::min(cut.f, fValues[i]);
                }
            }
            result.fdrCut = cut;
        }
    }
    // setup was taken by value, so it is moved into the result rather than copied.
    result.setup = std::move(setup);
    return result;
}

}  // namespace host::stats
