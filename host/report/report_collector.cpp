/*
 * Builds the report's inputs as a save listener. The constructor records the run as read: its mean
 * image, its analysed voxels and a carpet of its data. mapSaved and runSaved then fill the map
 * slots and cleaned-carpet slots as the plug-in saves files. inputs() later adds the design files,
 * the summary and any statistics. Every carpet uses one voxel sample and one mean image, so its
 * rows match across carpets.
 */
#include "host/report/report_collector.h"

#include "contract/plugin_outputs.h"
#include "host/report/carpet.h"
#include "host/report/design_summary.h"
#include "platform/path_names.h"

namespace host::report {
namespace {

std::string nameOf(const std::string& path) {
    return platform::stripExtension(platform::fileName(path));
}

}  // namespace

std::string reportPath(const std::string& model1, const std::string& model2) {
    // For example, "/a/m1.sdm" and "/b/m2.sdm" give "/b/m2_vs_m1_report.html": the second design
    // keeps its directory and the first contributes only its bare name.
    return platform::stripExtension(model2) + "_vs_" + nameOf(model1) + "_report.html";
}

ReportCollector::ReportCollector(const TimeCourses& run, std::string runPath, std::string model1,
                                 std::string model2)
    : run_(run) {
    // The plug-in's names for the maps, in MapKind order.
    const auto paths = contract::pluginMapPaths(model1, model2);
    mapPaths_.assign(paths.begin(), paths.end());
    residualSuffix_[0] = contract::residualRunSuffix(model1) + ".fmr";
    residualSuffix_[1] = contract::residualRunSuffix(model2) + ".fmr";

    inputs_.runPath = std::move(runPath);
    inputs_.geometry = run.geometry();
    inputs_.volumes = run.nrOfVolumes();
    inputs_.analysed = analysedVoxels(run);
    inputs_.meanImage = meanImage(run);
    inputs_.model1.path = std::move(model1);
    inputs_.model2.path = std::move(model2);
    // The voxel sample is chosen once, after the mean image exists. It is reused by runSaved, so
    // each carpet row stays the same voxel, scaled by the same mean, in the data carpet and in
    // both cleaned carpets.
    carpetVoxels_ = carpetVoxels(inputs_.analysed, inputs_.meanImage);
    inputs_.data = carpetOf(run, carpetVoxels_, inputs_.meanImage);
}

void ReportCollector::mapSaved(const SavedMap& saved) {
    // Two designs of one name save their single-model maps under one path: the first free kind
    // of that path takes the map, as the plug-in saves model 1's before model 2's.
    for (std::size_t kind = 0; kind < kMapKinds; ++kind) {
        // A path that matches no kind is ignored, and so is a save that arrives once every kind
        // with that path is already filled.
        if (mapPaths_[kind] != saved.path || inputs_.maps[kind]) continue;
        ReportMap map;
        map.path = saved.path;
        const float* values = saved.map.values();
        // This copies one volume's worth of values, so the saved map must hold at least
        // voxelsPerVolume floats.
        map.values.assign(values, values + saved.run.voxelsPerVolume());
        map.df1 = saved.map.header().DF1;
        map.df2 = saved.map.header().DF2;
        inputs_.maps[kind] = std::move(map);
        return;
    }
}

void ReportCollector::runSaved(const SavedRun& saved) {
    std::optional<Carpet>* cleaned[2] = {&inputs_.cleaned1, &inputs_.cleaned2};
    for (int model = 0; model < 2; ++model) {
        // The first model whose suffix matches and whose carpet is still empty takes a carpet of
        // the run in memory, which at this moment holds that model's cleaned time courses. If both
        // suffixes match, the first save fills model 1 and the second fills model 2.
        if (saved.fmrPath.ends_with(residualSuffix_[model]) && !*cleaned[model]) {
            *cleaned[model] = carpetOf(run_, carpetVoxels_, inputs_.meanImage);
            return;
        }
    }
}

bool ReportCollector::anyMap() const {
    for (const auto& map : inputs_.maps) {
        if (map) return true;
    }
    return false;
}

ReportInputs ReportCollector::inputs(const RunSummary& summary,
                                     const stats::ComparisonStatistics* statistics) const {
    ReportInputs inputs = inputs_;
    // The design files are read only here, so a reader error comes from this call and never from
    // the constructor.
    inputs.model1 = readDesign(inputs_.model1.path);
    inputs.model2 = readDesign(inputs_.model2.path);
    inputs.savedMaps = summary.maps();
    inputs.savedRuns = summary.runs();
    inputs.summaryLines = summary.lines();
    if (statistics != nullptr) inputs.statistics = *statistics;
    for (auto& map : inputs.maps) {
        if (!map) continue;
        // Summary rows are matched to maps by path. Two kinds that share a path get the same row,
        // and if a path has several rows, the last one wins.
        for (const SummaryMapRow& row : inputs.savedMaps) {
            if (row.path == map->path) map->statistics = row.statistics;
        }
    }
    return inputs;
}

}  // namespace host::report
