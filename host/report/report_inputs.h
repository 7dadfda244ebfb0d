#pragma once
// Everything a comparison report shows, gathered while the comparison runs (ReportCollector)
// or filled by a caller that ran the comparison itself: the run, the two designs, the maps with
// the summary's statistics, carpets of time courses and, when they were made, the statistics of
// how sure the comparison is (host/stats).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/run/geometry.h"
#include "host/services/run_summary.h"
#include "host/services/save_listener.h"
#include "host/stats/comparison_statistics.h"

namespace host::report {

// The maps a comparison can save, in the order the plug-in saves them.
enum class MapKind { kTsnr1, kTsnr2, kTsnrDiff, kR2adj1, kR2adj2, kR2adjDiff, kF };
inline constexpr std::size_t kMapKinds = 7;

struct ReportMap {
    std::string path;
    std::vector<float> values;  // on the run's grid
    MapStatistics statistics;   // as the summary prints them
    int df1 = 0;                // of an F map
    int df2 = 0;
};

// A design as the fit sees it: the SDM file's predictors with the constant last (appended when
// the file has none).
struct DesignSummary {
    std::string path;
    std::vector<std::string> names;
    std::vector<bool> confound;                // per predictor
    std::vector<std::vector<double>> columns;  // columns[j][t]
    std::size_t predictors() const { return names.size(); }
};

// Time courses of a fixed subsample of analysed voxels, ordered by their mean in the data,
// brightest first: values[row * volumes + t], in percent of the voxel's mean in the data, less
// the row's own mean.
struct Carpet {
    int rows = 0;
    int volumes = 0;
    std::vector<float> values;
};

struct ReportInputs {
    std::string runPath;
    Geometry geometry;
    std::int32_t volumes = 0;
    std::vector<std::uint8_t> analysed;  // per voxel, the plug-in's intensity rule
    std::vector<float> meanImage;        // per voxel, over the run's volumes
    DesignSummary model1;
    DesignSummary model2;
    std::array<std::optional<ReportMap>, kMapKinds> maps;
    std::vector<SummaryMapRow> savedMaps;  // the summary's rows
    std::vector<SavedRun> savedRuns;
    std::vector<std::string> summaryLines;  // the summary's lines after its tables
    std::optional<Carpet> data;
    std::optional<Carpet> cleaned1;  // when model 1's residual run was saved
    std::optional<Carpet> cleaned2;
    std::optional<stats::ComparisonStatistics> statistics;  // of --stats
    std::vector<std::string> warnings;                      // beside those the report finds itself

    const std::optional<ReportMap>& map(MapKind kind) const {
        return maps[static_cast<std::size_t>(kind)];
    }
    std::size_t analysedCount() const {
        return static_cast<std::size_t>(std::count(analysed.begin(), analysed.end(), 1));
    }
};

}  // namespace host::report
