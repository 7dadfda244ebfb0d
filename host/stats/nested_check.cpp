/*
 * Decides whether the design with fewer columns lies in the other design's column space.
 * checkNested removes the larger model's space from each column of the smaller one, and nestingOf
 * grades the largest relative residual. nestingWarning turns the verdict into the text that
 * setUpComparison adds to its warnings.
 */
#include "host/stats/nested_check.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace host::stats {
namespace {

double norm(std::span<const double> x) {
    double sum = 0.0;
    for (double value : x) sum += value * value;
    return std::sqrt(sum);
}

std::string scientific(double value) {
    char text[32];
    // %.2g keeps two significant digits and switches to exponent form for small residuals.
    std::snprintf(text, sizeof text, "%.2g", value);
    return text;
}

}  // namespace

Nesting nestingOf(double relativeResidual) {
    // kNestedResidual is tested first, so a value within both bounds counts as fully nested.
    if (relativeResidual <= kNestedResidual) return Nesting::nested;
    if (relativeResidual <= kRoundingResidual) return Nesting::nestedUpToRounding;
    return Nesting::notNested;
}

const char* nestingName(Nesting nesting) {
    switch (nesting) {
        case Nesting::nested:
            return "nested";
        case Nesting::nestedUpToRounding:
            return "nested up to rounding";
        case Nesting::notNested:
            break;
    }
    return "not nested";
}

NestedCheck checkNested(const DesignColumns& model1, const DesignColumns& model2) {
    if (model1.volumes() != model2.volumes()) {
        throw std::invalid_argument(model1.path + " has " + std::to_string(model1.volumes()) +
                                    " rows, " + model2.path + " has " +
                                    std::to_string(model2.volumes()));
    }
    NestedCheck check;
    // Equal column counts leave the default order; only a model 1 with more columns becomes the
    // larger model.
    if (model1.columns() > model2.columns()) {
        check.smallerModel = 2;
        check.largerModel = 1;
    }
    const DesignColumns& smaller = check.smallerModel == 1 ? model1 : model2;
    const DesignColumns& larger = check.smallerModel == 1 ? model2 : model1;
    const ColumnSpace space(larger.values);
    const auto rows = static_cast<std::size_t>(smaller.volumes());
    std::vector<double> x(rows);
    // Starting below any residual means the first column is always recorded as the worst. The max
    // below turns −1 back into 0 when the smaller model has no columns.
    check.worstResidual = -1.0;
    for (std::int32_t j = 0; j < smaller.columns(); ++j) {
        const double* column = smaller.values.data + static_cast<std::size_t>(j) * rows;
        x.assign(column, column + rows);
        const double length = norm(x);
        space.removeFrom(x);
        // The residual is relative to the column's own length, so scaling a column does not change
        // it. An all-zero column counts as inside the space, with 0.
        const double relative = length > 0.0 ? norm(x) / length : 0.0;
        check.residuals.push_back(relative);
        // Strictly greater keeps the earlier column when residuals tie.
        if (relative > check.worstResidual) {
            check.worstResidual = relative;
            check.worstColumn = j;
        }
    }
    check.worstResidual = std::max(check.worstResidual, 0.0);
    // worstName is left unchanged when names has fewer entries than worstColumn needs.
    if (static_cast<std::size_t>(check.worstColumn) < smaller.names.size()) {
        check.worstName = smaller.names[static_cast<std::size_t>(check.worstColumn)];
    }
    check.verdict = nestingOf(check.worstResidual);
    return check;
}

std::string nestingWarning(const NestedCheck& check) {
    // Column numbers in the text are one-based, derived from the zero-based worstColumn.
    const std::string column = "column " + std::to_string(check.worstColumn + 1) + " (\"" +
                               check.worstName + "\") of model " +
                               std::to_string(check.smallerModel);
    const std::string residual = "relative residual " + scientific(check.worstResidual);
    const std::string larger = "model " + std::to_string(check.largerModel);
    switch (check.verdict) {
        case Nesting::nested:
            return "";
        case Nesting::nestedUpToRounding:
            return "the designs are nested only up to rounding: " + column + " lies in " + larger +
                   "'s space with a " + residual +
                   "; the F test is taken as valid, but check that the files hold the same "
                   "columns";
        case Nesting::notNested:
            break;
    }
    return "the designs are not nested: " + column + " lies outside " + larger + "'s space (" +
           residual +
           "), so the F map is no valid test and no p, z or FDR map is made for it; compare "
           "the models by the AIC and BIC differences instead";
}

}  // namespace host::stats
