// A marker in the subject's left hemisphere must land on the side of the picture labelled L,
// however the run stores its voxels: the scanner's left-to-right (RAS, given by the qform),
// right-to-left (LAS, by the sform) and an oblique grid with swapped in-plane axes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/preview/bitmap_font.h"
#include "host/preview/display_orientation.h"
#include "host/preview/preview.h"
#include "host/run/geometry.h"

namespace host::preview {
namespace {

constexpr int kDim = 24;
constexpr float kVoxel = 3.0f;
constexpr Rgb kMarker{255, 255, 0};  // above the upper threshold

// Voxel-to-world as three rows of a 3 x 4 matrix (world in mm, x to the subject's right).
using Affine = std::array<std::array<double, 4>, 3>;

// An affine whose voxel axes point along `axes` (world directions of i, j, k, unit length) with
// 3 mm voxels and the grid's centre at the world origin.
Affine centred(const std::array<std::array<double, 3>, 3>& axes) {
    Affine a{};
    for (int row = 0; row < 3; ++row) {
        double offset = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            a[row][axis] = axes[axis][row] * kVoxel;
            offset -= a[row][axis] * (kDim - 1) / 2.0;
        }
        a[row][3] = offset;
    }
    return a;
}

// The voxel nearest to world point p under `a` (solved by Cramer's rule).
std::array<int, 3> voxelAt(const Affine& a, std::array<double, 3> p) {
    for (int row = 0; row < 3; ++row) p[row] -= a[row][3];
    auto det = [&](int swap) {
        double m[3][3];
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) m[r][c] = c == swap ? p[r] : a[r][c];
        }
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det(-1);
    return {static_cast<int>(std::lround(det(0) / d)), static_cast<int>(std::lround(det(1) / d)),
            static_cast<int>(std::lround(det(2) / d))};
}

Geometry withSform(const Affine& a) {
    Geometry g;
    g.dim[0] = g.dim[1] = g.dim[2] = kDim;
    g.sformCode = 1;
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 4; ++c) g.srow[row][c] = static_cast<float>(a[row][c]);
    }
    return g;
}

// Whether `letter` is drawn at (x, y) in `colour` at `scale`.
bool textAt(const Canvas& canvas, int x, int y, char letter, int scale) {
    const auto& rows = glyph(letter);
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int column = 0; column < kGlyphWidth; ++column) {
            const bool ink = rows[row] & (0x10 >> column);
            const Rgb pixel = canvas.pixel(x + column * scale, y + row * scale);
            if (ink != (pixel == Rgb{235, 235, 235})) return false;
        }
    }
    return true;
}

// The x of every place in the rows [top, bottom) where `letter` is drawn at scale 2. A letter
// of 2 x 2 pixel dots also matches one pixel further right or down: those count once.
std::vector<int> lettersIn(const Canvas& canvas, char letter, int top, int bottom) {
    std::vector<int> found;
    for (int y = top; y < bottom - kGlyphHeight * 2; ++y) {
        for (int x = 0; x + kGlyphWidth * 2 < canvas.width(); ++x) {
            const bool seen = std::any_of(found.begin(), found.end(),
                                          [x](int f) { return std::abs(f - x) <= 1; });
            if (!seen && textAt(canvas, x, y, letter, 2)) found.push_back(x);
        }
    }
    return found;
}

TEST(DisplayOrientation, AMarkerInTheLeftHemisphereIsShownOnTheSideLabelledL) {
    const double tilt = 20.0 * std::acos(-1.0) / 180.0;
    const double c = std::cos(tilt), s = std::sin(tilt);
    Geometry ras;  // qform only: no rotation, i to the subject's right
    ras.dim[0] = ras.dim[1] = ras.dim[2] = kDim;
    ras.voxelSize[0] = ras.voxelSize[1] = ras.voxelSize[2] = kVoxel;
    ras.qformCode = 1;
    for (int axis = 0; axis < 3; ++axis) ras.qoffset[axis] = -kVoxel * (kDim - 1) / 2.0f;
    const Affine rasAffine = centred({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    const Affine lasAffine = centred({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
    // Oblique: i runs mostly posterior, j mostly to the subject's left, both turned by 20
    // degrees in the axial plane, k tilted by 20 degrees towards anterior.
    const Affine obliqueAffine = centred({{{s, -c, 0}, {-c, -s, 0}, {0, s, c}}});
    const struct {
        const char* name;
        Geometry geometry;
        Affine affine;
    } cases[] = {{"RAS (qform)", ras, rasAffine},
                 {"LAS (sform)", withSform(lasAffine), lasAffine},
                 {"oblique (sform)", withSform(obliqueAffine), obliqueAffine}};
    for (const auto& run : cases) {
        SCOPED_TRACE(run.name);
        // 15 mm into the left hemisphere (world x < 0), a little anterior and superior.
        const std::array<int, 3> at = voxelAt(run.affine, {-15.0, 4.0, 3.0});
        std::vector<float> values(kDim * kDim * kDim, 1.0f);  // 1: below the lower threshold
        values[at[0] + kDim * (at[1] + kDim * at[2])] = 50.0f;
        PreviewMap map{kDim, kDim, kDim, values, 5.0f, 10.0f};
        map.orientation = displayOrientation(run.geometry);
        ASSERT_TRUE(map.orientation.anatomical);
        const Canvas canvas = renderPreviewCanvas(map, "marker");
        const MontageLayout layout = montageLayout(map, "marker");

        int markerX = -1, markerTile = -1;
        for (int tile = 0; tile < static_cast<int>(layout.slices.size()) && markerX < 0; ++tile) {
            for (int x = 0; x < layout.grid[0] && markerX < 0; ++x) {
                for (int y = 0; y < layout.grid[1]; ++y) {
                    const auto [px, py] = layout.voxelPixel(tile, x, y);
                    if (canvas.pixel(px, py) == kMarker) {
                        markerX = px;
                        markerTile = tile;
                        break;
                    }
                }
            }
        }
        ASSERT_GE(markerX, 0) << "the marker is not in the picture";
        // The letters beside the marker's row of tiles: L on one side, R on the other.
        const auto [tileLeft, tileTop] = layout.voxelPixel(markerTile, 0, layout.grid[1] - 1);
        const std::vector<int> ls = lettersIn(canvas, 'L', tileTop, tileTop + layout.tileHeight());
        const std::vector<int> rs = lettersIn(canvas, 'R', tileTop, tileTop + layout.tileHeight());
        ASSERT_EQ(ls.size(), 1u);
        ASSERT_EQ(rs.size(), 1u);
        const int centre = tileLeft + layout.tileWidth() / 2;
        EXPECT_EQ(markerX < centre, ls[0] < centre)
            << "marker at x " << markerX << ", L at " << ls[0] << ", R at " << rs[0];
        EXPECT_LT(markerX, centre);
    }
}

TEST(DisplayOrientation, ARunWithoutQformOrSformIsShownAsStored) {
    Geometry g;
    g.dim[0] = 4;
    g.dim[1] = 3;
    g.dim[2] = 2;
    const DisplayOrientation orientation = displayOrientation(g);
    EXPECT_FALSE(orientation.anatomical);
    std::vector<float> values(24);
    for (int i = 0; i < 24; ++i) values[i] = static_cast<float>(i);
    EXPECT_EQ(reoriented(values, {4, 3, 2}, orientation).values, values);
}

}  // namespace
}  // namespace host::preview
