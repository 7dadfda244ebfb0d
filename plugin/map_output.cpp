/*
 * Turns comparison volumes into saved host maps. A fixed table gives, for each map, the result
 * volume it takes, an optional volume subtracted from it, its type and its thresholds.
 * saveSelectedMaps walks that table in order, skips maps the switches leave off, and hands each
 * chosen volume to saveMap. saveMap has the host add a map, checks the host's dimensions, copies
 * the voxels, sets the header and has the host save it.
 */
#include "plugin/map_output.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

#include "contract/plugin_outputs.h"
#include "plugin/host_functions.h"
#include "plugin/log_message.h"

namespace plugin {
namespace {

// The host's map must match the volume; a mismatch is a broken promise of the host, reported with
// the assertion texts (and fixed line numbers) that users and support know from the plug-in.
void checkMap(bool holds, int line, const char* expression) {
    if (!holds) {
        throw std::logic_error("assertion failure (tandrel:" + std::to_string(line) +
                               "): " + expression);
    }
}

using compare::ComparisonResult;
using contract::PluginMap;
using numerics::Volume;

// How each map leaves the plug-in: the volume it holds (minus a second one for a difference map),
// its type and its display thresholds. The F map's upper threshold follows its values.
struct MapOutput {
    PluginMap map;
    // Pointers to members of the result, so one table row can pick any of its volumes.
    const Volume ComparisonResult::*volume;
    const Volume ComparisonResult::*minus;  // null unless a difference map
    std::int32_t type;
    float lowerThreshold;
    // Ignored for the F map, whose upper threshold saveSelectedMaps computes from its values.
    float upperThreshold;
};

// The order of the rows is the order in which the maps are saved.
constexpr MapOutput kMapOutputs[] = {
    {PluginMap::tSNR1, &ComparisonResult::tSNR1, nullptr, kMapTypeStatistic, 5.0f, 100.0f},
    {PluginMap::tSNR2, &ComparisonResult::tSNR2, nullptr, kMapTypeStatistic, 5.0f, 100.0f},
    {PluginMap::tSNR3, &ComparisonResult::tSNR2, &ComparisonResult::tSNR1, kMapTypeStatistic, 1.0f,
     20.0f},
    {PluginMap::R2adj1, &ComparisonResult::R2adj1, nullptr, kMapTypeStatistic, 0.1f, 0.5f},
    {PluginMap::R2adj2, &ComparisonResult::R2adj2, nullptr, kMapTypeStatistic, 0.1f, 0.5f},
    {PluginMap::R2adj3, &ComparisonResult::R2adj2, &ComparisonResult::R2adj1, kMapTypeStatistic,
     0.05f, 0.5f},
    {PluginMap::F, &ComparisonResult::F, nullptr, kMapTypeF, 2.0f, 0.0f},
};
// Keeps the table at one row per map the contract defines, so a map added without a row fails to
// compile.
static_assert(std::size(kMapOutputs) == contract::kPluginMaps);

}  // namespace

void saveMap(const numerics::Volume& volume, std::int32_t mapType, float lowerThreshold,
             float upperThreshold, std::int32_t df1, std::int32_t df2, const std::string& path) {
    plugin::hostApi.zvCreateMAPForCurrentFMR();
    MapHeader header{};
    // Asked for only after the map has been added; the header comes back with the host's
    // dimensions, which are checked below.
    float** slices = plugin::hostApi.zvGetMAPOfCurrentFMR(&header);
    checkMap(slices != nullptr, 169, "slices != nullptr");
    const numerics::Dimensions& dim = volume.dim;
    checkMap(dim.z == header.DimZ, 170, "dim.z == header.DimZ");
    checkMap(dim.y == header.DimY, 171, "dim.y == header.DimY");
    checkMap(dim.x == header.DimX, 172, "dim.x == header.DimX");

    for (std::int32_t z = 0; z < dim.z; ++z) {
        float* slice = slices[z];
        for (std::int32_t y = 0; y < dim.y; ++y) {
            for (std::int32_t x = 0; x < dim.x; ++x) {
                // The volume stores x fastest, then y, then z; the host gives one array per z
                // slice, row by row. For a 4 × 3 × 2 volume, voxel (1, 2, 1) is volume.data[21]
                // and slices[1][9].
                slice[y * dim.x + x] = volume.data[x + dim.x * (y + dim.y * z)];
            }
        }
    }

    header.MapType = mapType;
    header.LowerThreshold = lowerThreshold;
    header.UpperThreshold = upperThreshold;
    header.ClearedSetting = 0;
    // Only the F map passes nonzero degrees of freedom; the other maps pass 0 for both.
    if (df1 != 0) header.DF1 = df1;
    if (df2 != 0) header.DF2 = df2;
    plugin::hostApi.zvSetMAPParametersOfCurrentFMR(&header);
    plugin::hostApi.zvSaveMAPsOfCurrentFMR(path.c_str());
}

float fMapUpperThreshold(const numerics::Volume& f) {
    bool found = false;
    float largest = 0.0f;
    const std::int32_t count = f.voxelCount();
    for (std::int32_t i = 0; i < count; ++i) {
        const float value = f.data[i];
        // NaN and infinite values never count; the first finite value seeds the maximum even when
        // it is negative. For {3, inf, 8, NaN} the largest is 8 and the threshold 4.
        if (std::isfinite(value) && (!found || value > largest)) {
            largest = value;
            found = true;
        }
    }
    return found ? 0.5f * largest : 0.0f;
}

void saveSelectedMaps(const OutputSwitches& switches, const std::string& sdmPath1,
                      const std::string& sdmPath2, const ComparisonResult& result,
                      std::int32_t nrOfPredictors1, std::int32_t nrOfPredictors2,
                      std::int32_t nrOfVolumes, std::ostream& log) {
    logMessage(log, ">  Saving Maps...");
    for (const MapOutput& output : kMapOutputs) {
        if (!selects(switches, output.map)) continue;
        const std::string path = contract::pluginMapPath(output.map, sdmPath1, sdmPath2);
        const Volume& volume = result.*output.volume;
        if (output.minus != nullptr) {
            // A difference map is the row's volume minus its second one, so tSNR3 is tSNR2 −
            // tSNR1.
            saveMap(volume - result.*output.minus, output.type, output.lowerThreshold,
                    output.upperThreshold, 0, 0, path);
        } else if (output.type != kMapTypeF) {
            saveMap(volume, output.type, output.lowerThreshold, output.upperThreshold, 0, 0, path);
        } else if (nrOfPredictors1 == nrOfPredictors2) {
            logMessage(log,
                       ">  Fmap could not be create because both SDMs have the same number of "
                       "predictors");
        } else {
            // The nested-model test: the design with more predictors is the full model.
            const std::int32_t fullCount = std::max(nrOfPredictors1, nrOfPredictors2);
            const std::int32_t reducedCount = std::min(nrOfPredictors1, nrOfPredictors2);
            // For 3 and 5 predictors on 100 volumes: df1 = 5 − 3 = 2 and df2 = 100 − 5 = 95.
            saveMap(volume, output.type, output.lowerThreshold, fMapUpperThreshold(volume),
                    fullCount - reducedCount, nrOfVolumes - fullCount, path);
        }
    }
}

}  // namespace plugin
