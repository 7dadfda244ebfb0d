/*
 * Checks the preview renderer with a small map of known values. It reads single voxel pixels at
 * positions from montageLayout, so the layout and the renderer must agree on where each tile and
 * voxel goes. It also covers the mean-image underlay, the PNG read back through libpng, errors for
 * unwritable paths and malformed maps, title wrapping, and how many slices fit into the montage.
 */
#include "host/preview/preview.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "host/files/atomic_file.h"
#include "host/preview/colour_scale.h"

namespace host::preview {
namespace {

namespace fs = std::filesystem;

// A 4 x 3 x 2 map with thresholds 2 and 10. Slice 0, row y = 0: above the upper threshold,
// below the lower one, not a number, far negative; row y = 2 starts half way between the
// thresholds. Everything else is 0.
class PreviewTest : public testing::Test {
  protected:
    // Values are stored x fastest, then y, then slice: index = x + 4 * y + 12 * z.
    PreviewTest() : values_(24, 0.0f) {
        values_[0] = 15.0f;
        values_[1] = 1.0f;
        values_[2] = std::nanf("");
        values_[3] = -30.0f;
        // Index 8 is (0, 2) in slice 0, whose value 6 lies half way between the thresholds 2 and
        // 10.
        values_[0 + 4 * 2] = 6.0f;
        values_[12 + 1] = 10.0f;  // slice 1, (1, 0)
        // Width 4, height 3, 2 slices, then the values and the lower and upper thresholds.
        map_ = {4, 3, 2, values_, 2.0f, 10.0f};
    }

    std::vector<float> values_;
    PreviewMap map_;
};

TEST_F(PreviewTest, VoxelsTakeTheirColoursWithAnteriorUp) {
    const Canvas canvas = renderPreviewCanvas(map_, "Fmap");
    const MontageLayout layout = montageLayout(map_, "Fmap");
    // Each voxel is drawn as an s by s block; at least 2 is needed to tell a block's first and
    // last pixel apart.
    const int s = layout.scale;
    ASSERT_GE(s, 2);
    // Row y = 0 is the bottom row of the first tile, row y = 2 its top row.
    const int left = layout.montageLeft;
    const int top = layout.montageTop + layout.labelHeight;
    const int bottom = top + layout.tileHeight() - 1;
    // The fixture's values are fixed to these colours: 15 (above 10) in yellow and 1 (below 2) in
    // grey. NaN gets the not-finite colour and -30 cyan.
    EXPECT_EQ(canvas.pixel(left, bottom), (Rgb{255, 255, 0}));
    EXPECT_EQ(canvas.pixel(left + s, bottom), (Rgb{74, 74, 74}));
    EXPECT_EQ(canvas.pixel(left + 2 * s, bottom), kNotFiniteColour);
    // left + 3s + s - 1 is the last pixel of voxel x = 3, so the whole s-wide block takes the
    // colour.
    EXPECT_EQ(canvas.pixel(left + 3 * s + s - 1, bottom), (Rgb{0, 255, 255}));
    // Half way between the thresholds gives orange, read at the last pixel of the top row's first
    // block.
    EXPECT_EQ(canvas.pixel(left + s - 1, top), (Rgb{255, 128, 0}));
    // The pixel just above the tile matches the canvas corner, so nothing is drawn outside the
    // tile.
    EXPECT_EQ(canvas.pixel(left, top - 1), canvas.pixel(0, 0));  // above the tile: no data
    // The zero voxel at (1, 1) is drawn in a dark grey.
    EXPECT_EQ(canvas.pixel(left + s, bottom - s), (Rgb{28, 28, 28}));
    // Slice 1 sits to the right of slice 0.
    ASSERT_EQ(layout.columns, 2);
    // voxelPixel(tile, x, y) returns a block's top-left pixel. With two columns, slice 1 is the
    // second tile of the same row.
    const auto [x, y] = layout.voxelPixel(1, 1, 0);
    // Offset by one tile width and the gap, then one voxel (s) for x = 1.
    EXPECT_EQ(x, left + layout.tileWidth() + layout.gap + s);
    // bottom - s + 1 is the top pixel of the bottom row's s-pixel block.
    EXPECT_EQ(y, bottom - s + 1);
    // The value 10, exactly the upper threshold, already gets the top colour.
    EXPECT_EQ(canvas.pixel(x, y), (Rgb{255, 255, 0}));
}

// Below the lower threshold the mean image shows, from black at 0 to light grey (200) at its 99th
// percentile; coloured voxels keep their colours over it.
TEST_F(PreviewTest, TheMeanImageShowsWhereTheMapIsNotColoured) {
    // All 100 except 50 at index 1, so the 99th percentile is 100, which maps to 200. Index 1 then
    // maps linearly to 50 / 100 * 200 = 100.
    std::vector<float> mean(24, 100.0f);
    mean[1] = 50.0f;
    map_.underlay = mean;
    const Canvas canvas = renderPreviewCanvas(map_, "Fmap");
    const MontageLayout layout = montageLayout(map_, "Fmap");
    // Voxel (0, 0) is above the threshold and stays yellow over the underlay.
    EXPECT_EQ(canvas.pixel(layout.voxelPixel(0, 0, 0).first, layout.voxelPixel(0, 0, 0).second),
              (Rgb{255, 255, 0}));
    const auto [x1, y1] = layout.voxelPixel(0, 1, 0);
    // Voxel (1, 0) holds 1, below the lower threshold, so its underlay value 50 shows as grey 100.
    EXPECT_EQ(canvas.pixel(x1, y1), (Rgb{100, 100, 100}));
    const auto [x2, y2] = layout.voxelPixel(0, 1, 1);
    // Voxel (1, 1) holds 0, so its underlay value 100 shows as 200.
    EXPECT_EQ(canvas.pixel(x2, y2), (Rgb{200, 200, 200}));

    // An underlay one value short of the 24-voxel grid is refused rather than read past its end.
    map_.underlay = std::span<const float>(mean).first(23);
    EXPECT_THROW(renderPreviewCanvas(map_, "Fmap"), std::invalid_argument);
}

TEST_F(PreviewTest, WritesAValidPngOfThePicture) {
    const fs::path path = fs::path(testing::TempDir()) / "Fmap.map.png";
    // The title has two lines; the canvas below is rendered with the same title, so the PNG must
    // match it byte for byte.
    renderPreview(map_, "Fmap\nmodel 1: a.sdm  model 2: b.sdm", path.string());
    const Canvas expected = renderPreviewCanvas(map_, "Fmap\nmodel 1: a.sdm  model 2: b.sdm");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, static_cast<png_uint_32>(expected.width()));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(expected.height()));
    // RGB format means 3 bytes per pixel with no alpha, the layout Canvas::bytes is compared in.
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks for tightly packed rows.
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) << image.message;
    EXPECT_EQ(pixels, expected.bytes());
    fs::remove(path);
}

// The path's parent folder does not exist. The error must name the full path and the system's text
// for ENOENT, and the folder must not be created.
TEST_F(PreviewTest, UnwritableFolderIsNamedInTheError) {
    const fs::path path = fs::path(testing::TempDir()) / "missing_folder" / "Fmap.map.png";
    try {
        renderPreview(map_, "Fmap", path.string());
        ADD_FAILURE() << "no exception";
    } catch (const WriteError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot write " + path.string() + ": " + std::strerror(ENOENT));
    }
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

TEST_F(PreviewTest, MalformedMapsAreRefused) {
    const struct {
        PreviewMap map;
        const char* message;
    } cases[] = {
        {{0, 3, 2, values_, 2.0f, 10.0f},
         "preview: the map's dimensions must be at least 1, found 0 x 3 x 2"},
        {{4, 3, 3, values_, 2.0f, 10.0f},
         "preview: expected 36 values for the map's grid, found 24"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            renderPreviewCanvas(c.map, "x");
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(PreviewTest, TitleLinesBreakAndWrapWithinThePicture) {
    const std::string longLine(300, 'x');
    // The newline forces a break after the first line, and the 309-character second line must wrap
    // into pieces that fit.
    const MontageLayout layout = montageLayout(map_, "R2adj3\nmodel 1: " + longLine);
    ASSERT_GE(layout.titleLines.size(), 3u);
    EXPECT_EQ(layout.titleLines[0], "R2adj3");
    std::string rest;
    for (std::size_t i = 1; i < layout.titleLines.size(); ++i) {
        // Each wrapped piece, measured at scale 2, fits within the picture's width minus 32
        // pixels.
        EXPECT_LE(textWidth(layout.titleLines[i], 2), layout.width - 32) << i;
        rest += layout.titleLines[i];
    }
    // The pieces join back to the original line exactly, so wrapping adds or drops no characters.
    EXPECT_EQ(rest, "model 1: " + longLine);
}

TEST(PreviewSlices, ManySlicesAreSpreadOverAtMost48Tiles) {
    const std::vector<float> values(8 * 8 * 100, 0.0f);
    // 100 slices of an 8 x 8 map, all zero, with thresholds 1 and 2 and an empty title.
    const MontageLayout layout = montageLayout({8, 8, 100, values, 1.0f, 2.0f}, "");
    // At most 48 tiles, chosen in ascending order, keeping the first and the last slice.
    ASSERT_EQ(layout.slices.size(), 48u);
    EXPECT_EQ(layout.slices.front(), 0);
    EXPECT_EQ(layout.slices.back(), 99);
    EXPECT_TRUE(std::is_sorted(layout.slices.begin(), layout.slices.end()));
    // The grid may have empty cells but must hold every chosen slice.
    EXPECT_EQ(layout.columns * layout.rows >= 48, true);
}

}  // namespace
}  // namespace host::preview
