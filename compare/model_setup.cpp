#include "compare/model_setup.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace compare {

numerics::Vector confoundMask(std::int32_t nrOfPredictors, std::int32_t firstConfound) {
    numerics::Vector mask(nrOfPredictors, 0.0f);
    for (std::int32_t k = std::max(firstConfound - 1, 0); k <= nrOfPredictors - 2; ++k) {
        mask[k] = 1.0f;
    }
    return mask;
}

namespace {

// Subtracts from each column of x that mask marks its mean over the rows, formed in double from
// the first row to the last and subtracted in double; each value is rounded to single once.
void centreColumns(numerics::Matrix& x, const numerics::Vector& mask) {
    for (std::int32_t j = 0; j < x.cols; ++j) {
        if (mask[j] != 1.0f) continue;
        float* column = x.data + static_cast<std::ptrdiff_t>(j) * x.rows;
        double sum = 0.0;
        for (std::int32_t t = 0; t < x.rows; ++t) sum += static_cast<double>(column[t]);
        const double mean = sum / static_cast<double>(x.rows);
        for (std::int32_t t = 0; t < x.rows; ++t) {
            column[t] = static_cast<float>(static_cast<double>(column[t]) - mean);
        }
    }
}

}  // namespace

ModelSetup setupModel(sdm::DesignMatrix design) {
    numerics::Vector mask =
        confoundMask(design.nrOfPredictors.value, design.firstConfoundPredictor.value);
    numerics::Matrix x = sdm::toMatrix(design);
    centreColumns(x, mask);

    // X's single-precision values convert to double exactly. P is rounded to single once, so the
    // per-voxel fit sees the best single-precision projection rather than the error of a
    // single-precision decomposition of a badly scaled design.
    numerics::Matrix projection =
        numerics::convertMatrix<float>(numerics::pseudoInverse(numerics::convertMatrix<double>(x)));

    return ModelSetup{std::move(design), std::move(mask), std::move(x), std::move(projection)};
}

}  // namespace compare
