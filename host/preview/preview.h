#pragma once
// A quick look at a saved map without a viewer: a PNG montage of its axial slices, coloured by
// the map's own display thresholds over the run's mean image, turned so that the subject's left
// is on the left and anterior up (with L, R, A and P marked), with a colour bar that marks the
// thresholds and a title naming the map and the models it came from.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/preview/canvas.h"
#include "host/preview/display_orientation.h"

namespace host::preview {

struct PreviewMap {
    int dimX = 0;
    int dimY = 0;
    int dimZ = 0;
    std::span<const float> values;  // voxel x + dimX * (y + dimY * z)
    float lowerThreshold = 0.0f;
    float upperThreshold = 0.0f;
    // The run's mean image on the same grid, shown in grey wherever the map is not coloured;
    // empty: a grey that brightens towards the lower threshold instead.
    std::span<const float> underlay = {};
    DisplayOrientation orientation = {};  // default: as stored, without anatomical labels
    int maxTiles = 48;                    // slices shown at most, evenly spread
    int columns = 0;                      // of tiles; 0: as many as rows, or one more
    // The display slices (inferior first) to choose from; an empty range: all of them.
    int firstSlice = 0;
    int lastSlice = -1;
    int tilePixels = 192;                  // aimed-at length of a slice's longer side
    std::string_view lowerWord = "lower";  // the colour bar's names for the thresholds
    std::string_view upperWord = "upper";
};

// Where the slices land in the picture.
struct MontageLayout {
    std::array<int, 3> grid{0, 0, 0};  // the map's sizes on the display grid
    int width = 0;                     // of the whole picture
    int height = 0;
    int scale = 1;  // picture pixels per voxel edge
    int columns = 1;
    int rows = 1;
    std::vector<int> slices;  // display z of each tile, in reading order, evenly spread
    std::vector<std::string> titleLines;
    std::vector<std::string> footerLines;
    int montageLeft = 0;
    int montageTop = 0;
    int gap = 0;
    int labelScale = 1;  // of the slice labels ("z 12") above each tile
    int labelHeight = 0;
    int belowHeight = 0;  // under each row of tiles, for the P of anatomical pictures
    int sideRoom = 0;     // beside the montage, for the L and R of anatomical pictures
    int barTop = 0;       // the colour bar's section
    int footerTop = 0;

    int tileWidth() const { return grid[0] * scale; }
    int tileHeight() const { return grid[1] * scale; }
    // Top-left picture pixel of display voxel (x, y) in tile `tile`: x to the right, y up.
    std::pair<int, int> voxelPixel(int tile, int x, int y) const;
};

// Throws std::invalid_argument when a dimension is below 1 or the values (or a given underlay) do
// not fill the grid.
MontageLayout montageLayout(const PreviewMap& map, std::string_view title);

// The picture itself; `title` may hold line breaks and is wrapped to the picture's width; an
// empty title takes no room.
Canvas renderPreviewCanvas(const PreviewMap& map, std::string_view title);

// Writes the picture as a PNG file at `path` (by temporary name and rename). Throws
// std::invalid_argument for a malformed map and host::WriteError naming the path when it cannot
// be written.
void renderPreview(const PreviewMap& map, std::string_view title, const std::string& path);

}  // namespace host::preview
