/*
 * Renders a map as a PNG montage of axial slices: a wrapped title, a grid of tiles, a colour bar
 * with threshold ticks, and a footer saying how the slices are turned. montageLayout validates the
 * map and fixes every size and position first; renderPreviewCanvas then reorients the map and
 * optional mean image, paints each chosen slice as scale-by-scale squares, and draws labels and
 * the bar at the layout's offsets. Voxels that are not coloured show the mean image in grey when
 * one is given.
 */
#include "host/preview/preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "host/preview/bitmap_font.h"
#include "host/preview/colour_scale.h"
#include "host/preview/png_file.h"

namespace host::preview {
namespace {

constexpr Rgb kBackground{10, 10, 14};
constexpr Rgb kText{235, 235, 235};
constexpr Rgb kQuietText{160, 160, 170};
constexpr int kMargin = 16;
constexpr int kGap = 6;
constexpr int kMinWidth = 640;  // room for the colour bar and a readable title
constexpr int kTitleScale = 2;
constexpr int kLabelScale = 2;
constexpr int kBarHeight = 18;
constexpr int kBarSegment = 220;  // pixels for each coloured half of the bar
constexpr int kGreySegment = 90;
constexpr int kSectionGap = 20;

// When lastSlice < firstSlice the whole range is used; otherwise both ends are clamped into [0,
// dimZ - 1]. More slices than maxTiles are spread evenly from end to end: first 0, span 10 and
// count 4 give i * 9 / 3, so slices 0, 3, 6 and 9; a single tile takes the middle, span / 2.
std::vector<int> chosenSlices(int dimZ, const PreviewMap& map) {
    const int first = map.lastSlice >= map.firstSlice ? std::clamp(map.firstSlice, 0, dimZ - 1) : 0;
    const int last =
        map.lastSlice >= map.firstSlice ? std::clamp(map.lastSlice, first, dimZ - 1) : dimZ - 1;
    const int span = last - first + 1;
    std::vector<int> slices;
    const int count = std::min(span, std::max(map.maxTiles, 1));
    for (int i = 0; i < count; ++i) {
        slices.push_back(first + (count == span ? i
                                  : count == 1
                                      ? span / 2
                                      : static_cast<int>(std::lround(static_cast<double>(i) *
                                                                     (span - 1) / (count - 1)))));
    }
    return slices;
}

// Splits at line breaks, then wraps lines longer than `characters` (at a blank when there is
// one in the second half of the line).
std::vector<std::string> wrapped(std::string_view text, std::size_t characters) {
    std::vector<std::string> lines;
    if (text.empty()) return lines;
    std::size_t start = 0;
    // The test is <=, so text ending in a newline yields a final empty line, and empty lines
    // between breaks are kept too.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        while (line.size() > characters) {
            std::size_t cut = line.rfind(' ', characters);
            // A blank in the first half would leave a very short line, so the cut falls at the
            // limit instead: with 40 characters, a last blank at 12 is ignored and the line breaks
            // at 40.
            if (cut == std::string_view::npos || cut < characters / 2) cut = characters;
            lines.emplace_back(line.substr(0, cut));
            line.remove_prefix(cut);
            while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
        }
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
    return text;
}

std::string footer(const PreviewMap& map) {
    const std::string grey =
        map.underlay.empty() ? "Grey: below the lower threshold." : "Grey: the run's mean image.";
    return map.orientation.anatomical
               ? "Axial slices from inferior to superior, seen from above: the subject's left (L) "
                 "on the left, anterior (A) up. " +
                     grey
               : "Axial slices as stored (the run gives no orientation): voxel x to the right, y "
                 "up. " +
                     grey;
}

// Threshold words above the bar, the bar, tick marks and values below it.
int barHeightWithLabels() {
    // A row for the threshold words, 4 px, the bar, 10 px, and a row for the values: the same
    // offsets drawTick places its labels at.
    return kLineAdvance * kLabelScale + 4 + kBarHeight + 10 + kLineAdvance * kLabelScale;
}

bool hasNegatives(const PreviewMap& map, const Thresholds& t) {
    // Negatives smaller in magnitude than the lower threshold don't count, so a map whose only
    // negatives are sub-threshold gets no negative half on its bar.
    return std::any_of(map.values.begin(), map.values.end(),
                       [&](float v) { return std::isfinite(v) && v < 0.0f && -v >= t.lower; });
}

bool hasNotFinite(const PreviewMap& map) {
    return std::any_of(map.values.begin(), map.values.end(),
                       [](float v) { return !std::isfinite(v); });
}

// Centres a label on x, kept inside the picture.
void drawLabel(Canvas& canvas, int x, int y, const std::string& text, Rgb colour) {
    const int width = textWidth(text, kLabelScale);
    // The label's left edge is kept half a margin inside either side of the picture.
    const int left = std::clamp(x - width / 2, kMargin / 2, canvas.width() - kMargin / 2 - width);
    canvas.drawText(left, y, text, colour, kLabelScale);
}

void drawTick(Canvas& canvas, int x, int barTop, const std::string& word,
              const std::string& value) {
    canvas.fillRect(x - 1, barTop - 3, 2, kBarHeight + 9, kText);
    drawLabel(canvas, x, barTop - 4 - kLineAdvance * kLabelScale, word, kQuietText);
    drawLabel(canvas, x, barTop + kBarHeight + 10, value, kText);
}

// The colour bar: [negative: -upper ... -lower] [grey: below the lower threshold] [positive:
// lower ... upper], with the thresholds ticked; the negative half only when the map has such
// values, and a swatch for values that are not finite when there are any.
void drawColourBar(Canvas& canvas, const PreviewMap& map, int top) {
    const Thresholds usable = usableThresholds({map.lowerThreshold, map.upperThreshold});
    const bool negatives = hasNegatives(map, usable);
    const bool notFinite = hasNotFinite(map);
    const int swatchRoom =
        notFinite ? 40 + kBarHeight + 8 + textWidth("not finite", kLabelScale) : 0;
    // The width left for the coloured halves after the margins, the grey segment and any swatch.
    // Each half gets at most kBarSegment, or half the room when both halves are drawn: at width
    // 672 with negatives and no swatch, room = 672 - 32 - 90 = 550, so each half is 220.
    const int room = canvas.width() - 2 * kMargin - kGreySegment - swatchRoom;
    const int segment = std::min(kBarSegment, negatives ? room / 2 : room);
    const int barTop = top + kLineAdvance * kLabelScale + 4;
    int x = kMargin;
    if (negatives) {
        for (int i = 0; i < segment; ++i) {
            canvas.fillRect(x + i, barTop, 1, kBarHeight,
                            negativeColour(1.0f - static_cast<float>(i) / (segment - 1)));
        }
        drawTick(canvas, x, barTop, "-" + std::string(map.upperWord), number(-map.upperThreshold));
        drawTick(canvas, x + segment, barTop, "-" + std::string(map.lowerWord),
                 number(-map.lowerThreshold));
        x += segment;
    }
    for (int i = 0; i < kGreySegment; ++i) {
        // With negatives the grey runs 1, then down to about 0 in the middle, then back to 1,
        // symmetric about zero (i = 45 gives about 0.01); without negatives it runs from 0 at zero
        // to 1 at the lower threshold.
        const float t = negatives ? std::fabs(2.0f * i / (kGreySegment - 1) - 1.0f)
                                  : static_cast<float>(i) / (kGreySegment - 1);
        canvas.fillRect(x + i, barTop, 1, kBarHeight, subThresholdColour(t));
    }
    if (!negatives) {
        // With no negative half, the grey's left end stands for zero, so it is labelled 0.
        canvas.drawText(x, barTop + kBarHeight + 10, "0", kQuietText, kLabelScale);
    }
    x += kGreySegment;
    for (int i = 0; i < segment; ++i) {
        // When the usable thresholds coincide, the positive half is one flat colour at t = 1.
        const float t = usable.upper > usable.lower ? static_cast<float>(i) / (segment - 1) : 1.0f;
        canvas.fillRect(x + i, barTop, 1, kBarHeight, positiveColour(t));
    }
    drawTick(canvas, x, barTop, std::string(map.lowerWord), number(map.lowerThreshold));
    drawTick(canvas, x + segment - 1, barTop, std::string(map.upperWord),
             number(map.upperThreshold));
    x += segment + 40;
    if (notFinite) {
        canvas.fillRect(x, barTop, kBarHeight, kBarHeight, kNotFiniteColour);
        canvas.drawText(x + kBarHeight + 8, barTop + 2, "not finite", kText, kLabelScale);
    }
}

// The grey of the mean image: from black at 0 to light grey at a bright value of the head (the
// 99th percentile of the positive values), so single hot voxels do not darken the rest.
class Underlay {
  public:
    explicit Underlay(std::span<const float> values) {
        std::vector<float> positive;
        for (float v : values) {
            if (std::isfinite(v) && v > 0.0f) positive.push_back(v);
        }
        // With no positive values bright_ stays 0, and every underlay voxel comes out black.
        if (positive.empty()) return;
        // The 99th percentile by floor: 1000 positives give 999 * 99 / 100 = 989; nth_element puts
        // that value in place without a full sort.
        const std::size_t at = (positive.size() - 1) * 99 / 100;
        std::nth_element(positive.begin(), positive.begin() + at, positive.end());
        bright_ = positive[at];
    }

    Rgb colour(float value) const {
        // Values are scaled by bright_ and capped at grey 200, so anything at or above the
        // percentile shows the same light grey, while negatives and values that are not finite
        // give black.
        const float t = bright_ > 0.0f && std::isfinite(value) ? value / bright_ : 0.0f;
        const auto grey =
            static_cast<std::uint8_t>(std::lround(200.0f * std::clamp(t, 0.0f, 1.0f)));
        return {grey, grey, grey};
    }

  private:
    float bright_ = 0.0f;
};

void checkGrid(const PreviewMap& map) {
    if (map.dimX < 1 || map.dimY < 1 || map.dimZ < 1) {
        throw std::invalid_argument("preview: the map's dimensions must be at least 1, found " +
                                    std::to_string(map.dimX) + " x " + std::to_string(map.dimY) +
                                    " x " + std::to_string(map.dimZ));
    }
    const std::size_t voxels = static_cast<std::size_t>(map.dimX) * map.dimY * map.dimZ;
    if (map.values.size() != voxels) {
        throw std::invalid_argument("preview: expected " + std::to_string(voxels) +
                                    " values for the map's grid, found " +
                                    std::to_string(map.values.size()));
    }
    if (!map.underlay.empty() && map.underlay.size() != voxels) {
        throw std::invalid_argument("preview: expected " + std::to_string(voxels) +
                                    " values for the mean image, found " +
                                    std::to_string(map.underlay.size()));
    }
}

std::array<int, 3> storedDims(const PreviewMap& map) {
    return {map.dimX, map.dimY, map.dimZ};
}

// L and R beside each row of tiles, A above and P below each tile.
void drawAnatomicalLabels(Canvas& canvas, const MontageLayout& layout) {
    const int tiles = static_cast<int>(layout.slices.size());
    for (int row = 0; row < layout.rows; ++row) {
        // Display y is drawn upwards, so voxel (0, grid[1] - 1) gives the tile's top-left pixel;
        // row * columns is the row's first tile.
        const auto [left, top] = layout.voxelPixel(row * layout.columns, 0, layout.grid[1] - 1);
        const int middle = top + layout.tileHeight() / 2 - kLineAdvance * kLabelScale / 2;
        const int right =
            layout.montageLeft + layout.columns * (layout.tileWidth() + layout.gap) - layout.gap;
        canvas.drawText(left - layout.sideRoom + 4, middle, "L", kText, kLabelScale);
        canvas.drawText(right + 6, middle, "R", kText, kLabelScale);
    }
    for (int tile = 0; tile < tiles; ++tile) {
        const auto [left, top] = layout.voxelPixel(tile, 0, layout.grid[1] - 1);
        const int centre = left + layout.tileWidth() / 2 - kGlyphWidth * layout.labelScale / 2;
        canvas.drawText(centre, top - layout.labelHeight, "A", kQuietText, layout.labelScale);
        canvas.drawText(centre, top + layout.tileHeight() + 1, "P", kQuietText, layout.labelScale);
    }
}

}  // namespace

// Tiles fill rows from left to right; each row's pitch covers the label row above, the optional P
// row below, the tile and the gap. y is flipped so posterior-to-anterior rises up the picture:
// with scale 3 and grid[1] = 64, y = 0 lands 189 px below the tile's top.
std::pair<int, int> MontageLayout::voxelPixel(int tile, int x, int y) const {
    const int column = tile % columns;
    const int row = tile / columns;
    const int left = montageLeft + column * (tileWidth() + gap);
    const int top =
        montageTop + labelHeight + row * (labelHeight + belowHeight + tileHeight() + gap);
    return {left + x * scale, top + (grid[1] - 1 - y) * scale};
}

MontageLayout montageLayout(const PreviewMap& map, std::string_view title) {
    checkGrid(map);
    MontageLayout layout;
    layout.grid = displayDims(storedDims(map), map.orientation);
    // The whole-pixel zoom that fits the larger display side into tilePixels, kept within 1 to 16:
    // tilePixels 256 and a 64 by 64 grid give 4.
    layout.scale = std::clamp(map.tilePixels / std::max(layout.grid[0], layout.grid[1]), 1, 16);
    layout.slices = chosenSlices(layout.grid[2], map);
    const int tiles = static_cast<int>(layout.slices.size());
    // Without a requested column count the montage is near square: 10 tiles give ceil(sqrt(10)) =
    // 4 columns and (10 + 3) / 4 = 3 rows.
    layout.columns = map.columns > 0
                         ? std::min(map.columns, tiles)
                         : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    layout.rows = (tiles + layout.columns - 1) / layout.columns;
    layout.gap = kGap;
    layout.sideRoom = map.orientation.anatomical ? textWidth("L", kLabelScale) + 10 : 0;
    const int montageWidth = layout.columns * layout.tileWidth() +
                             (layout.columns - 1) * layout.gap + 2 * layout.sideRoom;
    layout.labelScale = layout.tileWidth() >= 128 ? 2 : 1;
    layout.labelHeight = kLineAdvance * layout.labelScale + 2;
    // Each row of tiles has a label row above it, and in anatomical pictures one below (for P).
    layout.belowHeight = map.orientation.anatomical ? layout.labelHeight : 0;
    const int montageHeight =
        layout.rows * (layout.labelHeight + layout.belowHeight + layout.tileHeight()) +
        (layout.rows - 1) * layout.gap;
    // The picture is never narrower than kMinWidth plus margins; a narrower montage is centred
    // within it.
    layout.width = std::max(montageWidth, kMinWidth) + 2 * kMargin;

    const int textRoom = layout.width - 2 * kMargin;
    // The last character needs only a glyph's width, not a full advance, hence one glyph
    // subtracted first and 1 added back.
    const int perLine = (textRoom - kGlyphWidth * kTitleScale) / (kGlyphAdvance * kTitleScale) + 1;
    const auto characters = static_cast<std::size_t>(std::max(perLine, 1));
    layout.titleLines = wrapped(title, characters);
    layout.footerLines = wrapped(footer(map), characters);
    const int titleHeight = static_cast<int>(layout.titleLines.size()) * kLineAdvance * kTitleScale;
    const int footerHeight =
        static_cast<int>(layout.footerLines.size()) * kLineAdvance * kTitleScale;

    // montageWidth includes both side rooms, so adding one sideRoom puts montageLeft at the first
    // tile's left edge.
    layout.montageLeft = (layout.width - montageWidth) / 2 + layout.sideRoom;
    layout.montageTop = kMargin + titleHeight + (titleHeight > 0 ? kSectionGap / 2 : 0);
    layout.barTop = layout.montageTop + montageHeight + kSectionGap;
    layout.footerTop = layout.barTop + barHeightWithLabels() + kSectionGap;
    layout.height = layout.footerTop + footerHeight + kMargin;
    return layout;
}

Canvas renderPreviewCanvas(const PreviewMap& map, std::string_view title) {
    const MontageLayout layout = montageLayout(map, title);
    Canvas canvas(layout.width, layout.height, kBackground);
    for (std::size_t i = 0; i < layout.titleLines.size(); ++i) {
        canvas.drawText(kMargin, kMargin + static_cast<int>(i) * kLineAdvance * kTitleScale,
                        layout.titleLines[i], kText, kTitleScale);
    }

    // Both volumes are reoriented the same way, so index at names the same voxel in each.
    const DisplayVolume values = reoriented(map.values, storedDims(map), map.orientation);
    const DisplayVolume mean = map.underlay.empty()
                                   ? DisplayVolume{}
                                   : reoriented(map.underlay, storedDims(map), map.orientation);
    // Without a mean image, Underlay gets an empty span and is never consulted, since an empty
    // mean.values always selects the map colour.
    const Underlay underlay(mean.values);
    const Thresholds usable = usableThresholds({map.lowerThreshold, map.upperThreshold});
    const int s = layout.scale;
    const std::size_t sliceSize = static_cast<std::size_t>(layout.grid[0]) * layout.grid[1];
    for (int tile = 0; tile < static_cast<int>(layout.slices.size()); ++tile) {
        const int z = layout.slices[tile];
        const std::size_t first = sliceSize * z;
        for (int y = 0; y < layout.grid[1]; ++y) {
            for (int x = 0; x < layout.grid[0]; ++x) {
                const std::size_t at = first + x + static_cast<std::size_t>(layout.grid[0]) * y;
                const float value = values.values[at];
                // Values that are not finite, and non-zero values at or above the lower threshold
                // in magnitude, take the map colour; the rest, exact zeros included, show the mean
                // image when there is one.
                const bool coloured =
                    !std::isfinite(value) || (value != 0.0f && std::fabs(value) >= usable.lower);
                const Rgb colour = mean.values.empty() || coloured
                                       ? mapColour(value, usable)
                                       : underlay.colour(mean.values[at]);
                const auto [px, py] = layout.voxelPixel(tile, x, y);
                canvas.fillRect(px, py, s, s, colour);
            }
        }
        const auto [left, top] = layout.voxelPixel(tile, 0, layout.grid[1] - 1);
        canvas.drawText(left, top - layout.labelHeight, "z " + std::to_string(z), kQuietText,
                        layout.labelScale);
    }
    if (map.orientation.anatomical) drawAnatomicalLabels(canvas, layout);

    drawColourBar(canvas, map, layout.barTop);
    for (std::size_t i = 0; i < layout.footerLines.size(); ++i) {
        canvas.drawText(kMargin,
                        layout.footerTop + static_cast<int>(i) * kLineAdvance * kTitleScale,
                        layout.footerLines[i], kQuietText, kTitleScale);
    }
    return canvas;
}

void renderPreview(const PreviewMap& map, std::string_view title, const std::string& path) {
    writePng(renderPreviewCanvas(map, title), path);
}

}  // namespace host::preview
