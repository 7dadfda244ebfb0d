/*
 * Paints a DesignSummary as a picture: one greyscale column per predictor, a coloured strip above
 * it and its 1-based number below. Long runs are shown by at most kMaxHeight rows, sampling
 * volumes evenly. Each column is scaled to its own range.
 */
#include "host/report/design_image.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace host::report {
namespace {

constexpr int kColumnWidth = 18;
constexpr int kColumnGap = 3;
constexpr int kStrip = 6;
constexpr int kMaxHeight = 300;

}  // namespace

preview::Canvas designImage(const DesignSummary& design) {
    const int predictors = static_cast<int>(design.predictors());
    // The row count comes from the first predictor's column.
    const int volumes = predictors == 0 ? 0 : static_cast<int>(design.columns[0].size());
    const int height = std::min(volumes, kMaxHeight);
    // At least 1 pixel wide, so an empty design still gives a valid canvas; 3 predictors give 3 ·
    // 21 − 3 = 60 pixels.
    const int width = std::max(predictors * (kColumnWidth + kColumnGap) - kColumnGap, 1);
    preview::Canvas canvas(width, kStrip + 2 + std::max(height, 1) + 14, {255, 255, 255});
    for (int j = 0; j < predictors; ++j) {
        const std::vector<double>& column = design.columns[static_cast<std::size_t>(j)];
        const auto [low, high] = std::minmax_element(column.begin(), column.end());
        const double spread = *high - *low;
        const int left = j * (kColumnWidth + kColumnGap);
        // The last predictor always gets the constant's colour, since readDesign appends the
        // constant last.
        const preview::Rgb strip = j == predictors - 1                            ? kConstantColour
                                   : design.confound[static_cast<std::size_t>(j)] ? kConfoundColour
                                                                                  : kInterestColour;
        canvas.fillRect(left, 0, kColumnWidth, kStrip, strip);
        for (int row = 0; row < height; ++row) {
            // Long runs are shown by every k-th volume, nearest first.
            const auto t = static_cast<std::size_t>(static_cast<long long>(row) * volumes / height);
            const double level =
                spread > 0.0 && std::isfinite(spread) ? (column[t] - *low) / spread : 0.5;
            const auto grey =
                static_cast<std::uint8_t>(std::lround(255.0 * std::clamp(level, 0.0, 1.0)));
            canvas.fillRect(left, kStrip + 2 + row, kColumnWidth, 1, {grey, grey, grey});
        }
        const std::string number = std::to_string(j + 1);
        canvas.drawText(left + (kColumnWidth - preview::textWidth(number, 1)) / 2,
                        kStrip + 4 + height, number, {40, 40, 48}, 1);
    }
    return canvas;
}

}  // namespace host::report
