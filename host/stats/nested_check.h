#pragma once
// Whether the F test between two designs is valid: it is when the smaller design (fewer columns)
// lies in the column space of the larger one. Each column x of the smaller design, the constant
// included, is projected onto the larger design's space in double precision; its relative residual
// ‖(I − P_larger) x‖ / ‖x‖ says how far outside it lies. The worst column decides.

#include <cstdint>
#include <string>
#include <vector>

#include "host/stats/design_space.h"

namespace host::stats {

enum class Nesting { nested, nestedUpToRounding, notNested };

// Relative residuals up to these bounds count as nested, and as nested up to rounding (a design
// written to a file with few decimals, say).
inline constexpr double kNestedResidual = 1e-6;
inline constexpr double kRoundingResidual = 1e-3;

Nesting nestingOf(double relativeResidual);
// "nested", "nested up to rounding", "not nested".
const char* nestingName(Nesting nesting);

struct NestedCheck {
    Nesting verdict = Nesting::notNested;
    int smallerModel = 1;  // the model whose columns were checked (1 or 2); 1 for equal counts
    int largerModel = 2;
    std::vector<double> residuals;  // relative residual of each column of the smaller design
    std::int32_t worstColumn = 0;   // 0-based column of the smaller design
    std::string worstName;
    double worstResidual = 0.0;
};

// Checks the design with fewer columns against the other (model 1 against model 2 when both
// have as many). A column of zeros lies in every space (residual 0). Throws std::invalid_argument
// when the designs have different numbers of rows.
NestedCheck checkNested(const DesignColumns& model1, const DesignColumns& model2);

// The warning a user should read for the check, or empty when the designs are nested.
std::string nestingWarning(const NestedCheck& check);

}  // namespace host::stats
