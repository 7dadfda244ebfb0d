/*
 * Writes the comparison's maps through the host: saveMap creates the current FMR's map, gets its
 * slices and header, checks the header against the volume, copies the volume in, sets the header
 * and saves to a path, always in that order. saveSelectedMaps calls saveMap once for each switch
 * that is on, to the paths mapPaths derives from the two SDM paths. The difference maps are model
 * 2 minus model 1, and the F map takes its upper threshold from fMapUpperThreshold and its degrees
 * of freedom from the predictor and volume counts.
 */
#include "compare/map_output.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "compare/log_message.h"
#include "compare/output_paths.h"
#include "plugin/host_api_table.h"

namespace compare {
namespace {

// The host's map must match the volume; a mismatch is a broken promise of the host, reported with
// the assertion texts (and fixed line numbers) that users and support know from the plug-in.
void checkMap(bool holds, int line, const char* expression) {
    // The message carries the given number and the expression text, so it reads the same for each
    // check.
    if (!holds) {
        throw std::logic_error("assertion failure (tandrel:" + std::to_string(line) +
                               "): " + expression);
    }
}

// Display thresholds of the fixed maps.
constexpr float kTSNRLower = 5.0f, kTSNRUpper = 100.0f;
constexpr float kTSNRDiffLower = 1.0f, kTSNRDiffUpper = 20.0f;
constexpr float kR2adjLower = 0.1f, kR2adjUpper = 0.5f;
constexpr float kR2adjDiffLower = 0.05f, kR2adjDiffUpper = 0.5f;
constexpr float kFLower = 2.0f;

}  // namespace

void saveMap(const numerics::Volume& volume, std::int32_t mapType, float lowerThreshold,
             float upperThreshold, std::int32_t df1, std::int32_t df2, const std::string& path) {
    plugin::hostApi.zvCreateMAPForCurrentFMR();
    MapHeader header{};
    // The map must be created before it is fetched; the fetch also fills header with the host's
    // dimensions.
    float** slices = plugin::hostApi.zvGetMAPOfCurrentFMR(&header);
    checkMap(slices != nullptr, 169, "slices != nullptr");
    const numerics::Dimensions& dim = volume.dim;
    // All three dimensions are checked before any voxel is written, so a mismatch throws with the
    // host's map untouched.
    checkMap(dim.z == header.DimZ, 170, "dim.z == header.DimZ");
    checkMap(dim.y == header.DimY, 171, "dim.y == header.DimY");
    checkMap(dim.x == header.DimX, 172, "dim.x == header.DimX");

    for (std::int32_t z = 0; z < dim.z; ++z) {
        float* slice = slices[z];
        for (std::int32_t y = 0; y < dim.y; ++y) {
            for (std::int32_t x = 0; x < dim.x; ++x) {
                // The volume is x fastest, then y, then z; each host slice holds dim.x values per
                // row. With 64 × 64 voxels per slice, x = 2, y = 1, z = 3 reads volume index 2 +
                // 64 · 193 = 12354 into slices[3][66].
                slice[y * dim.x + x] = volume.data[x + dim.x * (y + dim.y * z)];
            }
        }
    }

    header.MapType = mapType;
    header.LowerThreshold = lowerThreshold;
    header.UpperThreshold = upperThreshold;
    header.ClearedSetting = 0;
    // A zero leaves the degrees of freedom the host's header already held.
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
        // NaN and infinite values are skipped, so values {4, NaN, 10} give a largest of 10 and a
        // threshold of 5; with no finite value the threshold is 0.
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
    const MapPaths paths = mapPaths(sdmPath1, sdmPath2);

    if (switches.tSNR1) {
        saveMap(result.tSNR1, kMapTypeStatistic, kTSNRLower, kTSNRUpper, 0, 0, paths.tSNR1);
    }
    if (switches.tSNR2) {
        saveMap(result.tSNR2, kMapTypeStatistic, kTSNRLower, kTSNRUpper, 0, 0, paths.tSNR2);
    }
    if (switches.tSNR3) {
        saveMap(result.tSNR2 - result.tSNR1, kMapTypeStatistic, kTSNRDiffLower, kTSNRDiffUpper, 0,
                0, paths.tSNR3);
    }
    if (switches.R2adj1) {
        saveMap(result.R2adj1, kMapTypeStatistic, kR2adjLower, kR2adjUpper, 0, 0, paths.R2adj1);
    }
    if (switches.R2adj2) {
        saveMap(result.R2adj2, kMapTypeStatistic, kR2adjLower, kR2adjUpper, 0, 0, paths.R2adj2);
    }
    if (switches.R2adj3) {
        saveMap(result.R2adj2 - result.R2adj1, kMapTypeStatistic, kR2adjDiffLower, kR2adjDiffUpper,
                0, 0, paths.R2adj3);
    }
    if (switches.Fmap) {
        // Equal counts would make df1 zero, so no F map is saved and only a message is logged.
        if (nrOfPredictors1 == nrOfPredictors2) {
            logMessage(log,
                       ">  Fmap could not be create because both SDMs have the same number of "
                       "predictors");
        } else {
            // The larger design is the full model whichever SDM it came from: p1 = 4, p2 = 11 and
            // 200 volumes give df1 = 7 and df2 = 189.
            const std::int32_t fullCount = std::max(nrOfPredictors1, nrOfPredictors2);
            const std::int32_t reducedCount = std::min(nrOfPredictors1, nrOfPredictors2);
            saveMap(result.F, kMapTypeF, kFLower, fMapUpperThreshold(result.F),
                    fullCount - reducedCount, nrOfVolumes - fullCount, paths.F);
        }
    }
}

}  // namespace compare
