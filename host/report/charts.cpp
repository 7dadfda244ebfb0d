/*
 * Draws the report's histograms and density scatter onto white canvases with the built-in font.
 * Both use a Plot that maps a value range onto a pixel box, with room on the left for the axis
 * text. The range comes from robustRange over every input list. Values are binned by binOf, with
 * the outer bins taking values beyond the range. drawFrame adds the axes, ticks and names after
 * the data are painted, so they lie on top.
 */
#include "host/report/charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "host/preview/bitmap_font.h"
#include "host/report/robust_range.h"

namespace host::report {
namespace {

using preview::Canvas;
using preview::Rgb;

constexpr Rgb kPaper{255, 255, 255};
constexpr Rgb kInk{40, 40, 48};
constexpr Rgb kFaint{200, 200, 208};
constexpr int kBins = 60;
constexpr int kScale = 1;  // of the axis text

// The plot box in canvas pixels and its x value range; xPixel maps low to `left` and high to `left
// + width − 1`.
struct Plot {
    int left = 64;
    int top = 14;
    int width = 0;
    int height = 0;
    float low = 0.0f;  // x range
    float high = 1.0f;

    int xPixel(float v) const {
        return left + static_cast<int>(std::lround((v - low) / (high - low) * (width - 1)));
    }
};

std::string tick(double value) {
    char text[32];
    // "%.3g" keeps three significant digits: 0.123456 becomes "0.123" and 12345 becomes
    // "1.23e+04".
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The range of the values of all lists: 0.5th to 99.5th percentile; widened when flat.
std::pair<float, float> robustRange(const std::vector<const std::vector<float>*>& lists) {
    std::vector<float> all;
    for (const auto* list : lists) all.insert(all.end(), list->begin(), list->end());
    float low = percentile(all, 0.5).value_or(0.0f);
    float high = percentile(std::move(all), 99.5).value_or(1.0f);
    // The negated test also holds when either bound is NaN. A single repeated value 5 becomes the
    // range 4.5 to 5.5, so later divisions by high − low stay finite.
    if (!(high > low)) {
        low -= 0.5f;
        high += 0.5f;
    }
    return {low, high};
}

void drawText(Canvas& canvas, int x, int y, const std::string& text, Rgb colour) {
    canvas.drawText(x, y, text, colour, kScale);
}

// The frame, three ticks under the x axis with their values, and the axis names.
void drawFrame(Canvas& canvas, const Plot& plot, const std::string& xLabel,
               const std::string& yLabel) {
    canvas.fillRect(plot.left, plot.top + plot.height, plot.width, 1, kInk);
    canvas.fillRect(plot.left - 1, plot.top, 1, plot.height + 1, kInk);
    for (int i = 0; i <= 2; ++i) {
        const float v = plot.low + (plot.high - plot.low) * static_cast<float>(i) / 2.0f;
        const int x = plot.xPixel(v);
        canvas.fillRect(x, plot.top + plot.height, 1, 5, kInk);
        const std::string text = tick(v);
        const int width = preview::textWidth(text, kScale);
        // The label is centred under its tick, then clamped so it neither starts left of the
        // canvas nor runs past its right edge.
        drawText(canvas, std::clamp(x - width / 2, 0, canvas.width() - width),
                 plot.top + plot.height + 8, text, kInk);
    }
    drawText(canvas, plot.left + (plot.width - preview::textWidth(xLabel, kScale)) / 2,
             plot.top + plot.height + 22, xLabel, kInk);
    drawText(canvas, 4, plot.top, yLabel, kInk);
}

int binOf(float v, const Plot& plot, int bins) {
    // Floor, then clamp: with low 0, high 1 and 60 bins, 0.5 falls in bin 30. The value 1.0 would
    // be bin 60 and goes to bin 59, and anything below low goes to bin 0.
    const int bin = static_cast<int>(std::floor((v - plot.low) / (plot.high - plot.low) * bins));
    return std::clamp(bin, 0, bins - 1);
}

Rgb blend(Rgb a, Rgb b, float t) {
    auto mix = [t](std::uint8_t x, std::uint8_t y) {
        // t = 0 gives `a`, t = 1 gives `b`; each channel is rounded to the nearest integer.
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * t));
    };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace

Canvas histogramChart(const std::vector<Series>& series, const std::string& xLabel) {
    Plot plot;
    plot.width = 420;
    plot.height = 170;
    std::vector<const std::vector<float>*> lists;
    for (const Series& s : series) lists.push_back(&s.values);
    std::tie(plot.low, plot.high) = robustRange(lists);
    // Each series adds a 14-pixel legend line below the axis text.
    const int legend = static_cast<int>(series.size()) * 14;
    Canvas canvas(plot.left + plot.width + 16, plot.top + plot.height + 36 + legend, kPaper);

    std::vector<std::vector<int>> counts(series.size(), std::vector<int>(kBins, 0));
    // Starts at 1 so that series without finite values do not divide by zero. One common maximum
    // scales every series, so bar heights compare across series.
    int tallest = 1;
    for (std::size_t s = 0; s < series.size(); ++s) {
        for (float v : series[s].values) {
            if (std::isfinite(v)) ++counts[s][binOf(v, plot, kBins)];
        }
        tallest = std::max(tallest, *std::max_element(counts[s].begin(), counts[s].end()));
    }
    if (plot.low < 0.0f && plot.high > 0.0f) {
        canvas.fillRect(plot.xPixel(0.0f), plot.top, 1, plot.height, kFaint);
    }
    const float binWidth = static_cast<float>(plot.width) / kBins;
    for (std::size_t s = 0; s < series.size(); ++s) {
        // Later series lie over earlier ones, half transparent, so overlaps stay visible.
        for (int b = 0; b < kBins; ++b) {
            // A bin holding the tallest count reaches the full plot height; the rest are scaled
            // linearly and rounded.
            const int height = static_cast<int>(
                std::lround(static_cast<double>(counts[s][b]) / tallest * plot.height));
            const int x = plot.left + static_cast<int>(std::lround(b * binWidth));
            // Widths come from rounded bin edges, so neighbouring bars meet without gaps or
            // overlap; 420 / 60 gives exactly 7 pixels each.
            const int width = plot.left + static_cast<int>(std::lround((b + 1) * binWidth)) - x;
            for (int row = plot.top + plot.height - height; row < plot.top + plot.height; ++row) {
                for (int column = x; column < x + width; ++column) {
                    const Rgb under = canvas.pixel(column, row);
                    // The first series is blended 85 % towards its colour over white; later series
                    // are blended 60 % over whatever is already drawn.
                    canvas.fillRect(column, row, 1, 1,
                                    blend(under, series[s].colour, s == 0 ? 0.85f : 0.6f));
                }
            }
        }
        const int y = plot.top + plot.height + 36 + static_cast<int>(s) * 14;
        canvas.fillRect(plot.left, y, 10, 8, series[s].colour);
        drawText(canvas, plot.left + 16, y, series[s].name, kInk);
    }
    drawFrame(canvas, plot, xLabel, "voxels");
    return canvas;
}

Canvas scatterChart(const std::vector<float>& x, const std::vector<float>& y,
                    const std::string& xLabel, const std::string& yLabel) {
    Plot plot;
    plot.width = 240;
    plot.height = 240;
    std::tie(plot.low, plot.high) = robustRange({&x, &y});
    Canvas canvas(plot.left + plot.width + 16, plot.top + plot.height + 36, kPaper);
    // One counter per plot pixel, row-major with row 0 at the top.
    std::vector<int> counts(static_cast<std::size_t>(plot.width) * plot.height, 0);
    int most = 1;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) continue;
        const int column = binOf(x[i], plot, plot.width);
        // The row is flipped so that larger y values are drawn higher.
        const int row = plot.height - 1 - binOf(y[i], plot, plot.height);
        most = std::max(most, ++counts[static_cast<std::size_t>(row) * plot.width + column]);
    }
    for (int i = 0; i < plot.width; ++i) {
        // The diagonal y = x: both axes share one range and the plot is square (240 by 240), so
        // column i and row height − 1 − i stand for the same value.
        canvas.fillRect(plot.left + i, plot.top + plot.height - 1 - i, 1, 1, kFaint);
    }
    // Density on a logarithmic scale: a single voxel still shows, a crowd shows darkest.
    const double top = std::log1p(static_cast<double>(most));
    for (int row = 0; row < plot.height; ++row) {
        for (int column = 0; column < plot.width; ++column) {
            const int n = counts[static_cast<std::size_t>(row) * plot.width + column];
            if (n == 0) continue;
            // With most = 100, one voxel gives t = 0.35 + 0.65 · log1p(1) / log1p(100) ≈ 0.45, and
            // 100 voxels give 1.0. Every occupied pixel is at least 35 % towards the ink colour.
            const auto t = static_cast<float>(0.35 + 0.65 * std::log1p(n) / top);
            canvas.fillRect(plot.left + column, plot.top + row, 1, 1,
                            blend(kPaper, Rgb{20, 60, 140}, t));
        }
    }
    drawFrame(canvas, plot, xLabel, "");
    // The y axis has the x axis's range: name it at its top and bottom.
    drawText(canvas, 4, plot.top, tick(plot.high), kInk);
    // The low label is raised by one glyph height, so it ends at the x axis.
    drawText(canvas, 4, plot.top + plot.height - preview::kGlyphHeight, tick(plot.low), kInk);
    drawText(canvas, 4, plot.top + plot.height / 2, yLabel, kInk);
    return canvas;
}

}  // namespace host::report
