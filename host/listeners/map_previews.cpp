#include "host/listeners/map_previews.h"

#include <span>
#include <string_view>
#include <vector>

#include "contract/dialog_parameters.h"
#include "host/preview/display_orientation.h"
#include "host/preview/preview.h"
#include "platform/path_names.h"

namespace host {
namespace {

using contract::kPluginMapNames;
using contract::kPluginMaps;

// What each of the plug-in's maps shows, in the order of contract::kPluginMapNames; the F map is
// described by its header.
constexpr const char* kPluginMapShows[kPluginMaps] = {
    "tSNR of the confound-cleaned time course",
    "tSNR of the confound-cleaned time course",
    "tSNR difference, model 2 minus model 1",
    "adjusted R2",
    "adjusted R2",
    "adjusted R2 difference, model 2 minus model 1",
    "",
};

// The comparison maps of --stats, by the part of their name that says what they hold.
constexpr std::pair<const char*, const char*> kStatsComparisons[] = {
    {"_zval_diff_", "z of the F test, df corrected for autocorrelation"},
    {"_mlog10p_diff_", "-log10 p of the F test, df corrected for autocorrelation"},
    {"_Fval_fdr_diff_", "F at the FDR threshold, df corrected for autocorrelation"},
    {"_dAIC_diff_", "AIC of model 2 minus model 1, negative favours model 2"},
    {"_dBIC_diff_", "BIC of model 2 minus model 1, negative favours model 2"},
};

// What a map the session's designs do not name shows, by the part of its file name that the
// plug-in or --stats gives maps of that kind: a comparison's part anywhere, a single model's at
// the end. Its model is not known.
std::string whatANamedMapShows(const std::string& name) {
    for (std::size_t m = 0; m < kPluginMaps; ++m) {
        if (kPluginMapNames[m].model == 0 && *kPluginMapShows[m] != '\0' &&
            name.find(kPluginMapNames[m].suffix) != std::string::npos) {
            return kPluginMapShows[m];
        }
    }
    for (const auto& [part, shows] : kStatsComparisons) {
        if (name.find(part) != std::string::npos) return shows;
    }
    for (std::size_t m = 0; m < kPluginMaps; ++m) {
        if (kPluginMapNames[m].model != 0 &&
            name.ends_with(std::string(kPluginMapNames[m].suffix) + ".map")) {
            return kPluginMapShows[m];
        }
    }
    return "";
}

std::string whatTheMapShows(const std::string& mapPath, const MapHeader& header,
                            const std::string& model1, const std::string& model2) {
    if (header.MapType == kMapTypeF) {
        return "F between the models, df " + std::to_string(header.DF1) + " and " +
               std::to_string(header.DF2);
    }
    // One of the plug-in's maps for these designs: the contract's table says what it holds and
    // which model it belongs to.
    const auto paths = contract::pluginMapPaths(model1, model2);
    for (std::size_t m = 0; m < kPluginMaps; ++m) {
        if (paths[m] != mapPath || *kPluginMapShows[m] == '\0') continue;
        const int model = kPluginMapNames[m].model;
        return kPluginMapShows[m] + (model == 0 ? "" : " of model " + std::to_string(model));
    }
    return whatANamedMapShows(platform::fileName(mapPath));
}

class MapPreviews : public SaveListener {
  public:
    explicit MapPreviews(Console& console) : console_(console) {}

    std::string role() const override { return "preview"; }

    void mapSaved(const SavedMap& saved) override {
        const MapHeader& header = saved.map.header();
        const std::size_t voxels = saved.run.voxelsPerVolume();
        // Every map of a session lies on the same run, restored to its data before maps are
        // saved: its mean image is taken once.
        if (mean_.size() != voxels) mean_ = meanImage(saved.run);
        preview::PreviewMap map{
            header.DimX,           header.DimY,
            header.DimZ,           std::span<const float>(saved.map.values(), voxels),
            header.LowerThreshold, header.UpperThreshold};
        map.underlay = mean_;
        map.orientation = preview::displayOrientation(saved.run.geometry());
        const std::string path = saved.path + ".png";
        preview::renderPreview(map, previewTitle(saved.path, header, saved.parameters), path);
        console_.note("saved " + path);
    }

    void runSaved(const SavedRun&) override {}

  private:
    Console& console_;
    std::vector<float> mean_;
};

}  // namespace

bool previewsAvailable() {
    return true;
}

std::unique_ptr<SaveListener> makeMapPreviews(Console& console) {
    return std::make_unique<MapPreviews>(console);
}

std::string previewTitle(const std::string& mapPath, const MapHeader& header,
                         const DialogParameters& parameters) {
    const std::string model1 = parameters.text(contract::kModelParameters[0]).value_or("");
    const std::string model2 = parameters.text(contract::kModelParameters[1]).value_or("");
    const std::string shows = whatTheMapShows(mapPath, header, model1, model2);
    return platform::fileName(mapPath) + (shows.empty() ? "" : ": " + shows) +
           "\nmodel 1: " + platform::fileName(model1) + "   model 2: " + platform::fileName(model2);
}

}  // namespace host
