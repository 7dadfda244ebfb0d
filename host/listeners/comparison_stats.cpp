/*
 * Computes and writes the --stats maps of a model comparison. StatsOfComparison is built before
 * the plug-in runs: it reads both designs named by the dialog, sets up the comparison on the
 * unchanged run and fixes which files it will write. As a save listener it copies the two
 * adjusted-R² maps when their paths are saved. finish requires both maps, computes the statistics,
 * writes each map as NIfTI through AtomicFile and then the JSON sidecar, and passes each map to
 * the summary and any preview listener.
 */
#include "host/listeners/comparison_stats.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <stdexcept>

#include "contract/dialog_parameters.h"
#include "host/files/atomic_file.h"
#include "host/run/nifti_io.h"
#include "host/stats/stats_json.h"
#include "host/stats/stats_summary.h"
#include "platform/path_names.h"

namespace host {
namespace {

// Display ranges: z and −log10 p from p = 0.001 on; the information criteria from a difference
// of 2 (positive evidence) to 10 (very strong evidence).
constexpr float kZLower = 3.0902f;
constexpr float kMinusLog10PLower = 3.0f;
constexpr float kCriterionLower = 2.0f;
constexpr float kCriterionUpper = 10.0f;

// A parameter the dialog does not hold yields an empty string, which is used as the design path as
// it stands.
std::string parameterText(const DialogParameters& parameters, const char* name) {
    return parameters.text(name).value_or("");
}

// The largest finite value over the analysed voxels, at least `lower`.
float upperOf(const std::vector<float>& values, std::span<const std::uint8_t> analysed,
              float lower) {
    // `analysed` needs an entry for each value. Starting at `lower` keeps that bound when every
    // analysed value is below it or not finite; for example, values 1.5 and NaN with lower 3 give
    // 3.
    float upper = lower;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (analysed[i] && std::isfinite(values[i])) upper = std::max(upper, values[i]);
    }
    return upper;
}

class StatsOfComparison : public ComparisonStats {
  public:
    StatsOfComparison(double fdrQ, const DialogParameters& parameters, const TimeCourses& run,
                      Console& console)
        : console_(console), run_(run), parameters_(parameters), analysed_(analysedVoxels(run)) {
        options_.fdrQ = fdrQ;
        const std::string sdm1 = parameterText(parameters, contract::kModelParameters[0]);
        const std::string sdm2 = parameterText(parameters, contract::kModelParameters[1]);
        // These are the paths the plug-in saves the adjusted-R² maps to for these designs;
        // mapSaved compares saved paths with them exactly.
        r2adjPaths_[0] = contract::pluginMapPath(contract::PluginMap::R2adj1, sdm1, sdm2);
        r2adjPaths_[1] = contract::pluginMapPath(contract::PluginMap::R2adj2, sdm1, sdm2);
        const stats::DesignColumns model1 = stats::readDesign(sdm1);
        const stats::DesignColumns model2 = stats::readDesign(sdm2);
        const stats::RunView view{std::span<const float* const>(
                                      run.volumes(), static_cast<std::size_t>(run.nrOfVolumes())),
                                  run.voxelsPerVolume()};
        setup_ = stats::setUpComparison(model1, model2, view, analysed_, options_);
        // The F-test file names are set only when the setup has an F test; outputs() leaves the
        // empty ones out.
        files_ = stats::statsFilesFor(sdm1, sdm2, setup_.fTest.has_value());
        for (const std::string& warning : setup_.warnings) console_.note("statistics: " + warning);
    }

    std::string role() const override { return "statistics"; }

    std::vector<std::string> outputs() const override {
        std::vector<std::string> paths;
        for (const std::string* path : {&files_.z, &files_.minusLog10P, &files_.fdrF,
                                        &files_.deltaAic, &files_.deltaBic, &files_.sidecar}) {
            if (!path->empty()) paths.push_back(*path);
        }
        return paths;
    }

    // The adjusted-R² maps of model 1 and model 2, in that order (the same path twice when both
    // models are one design file).
    void mapSaved(const SavedMap& saved) override {
        for (std::size_t model = 0; model < 2; ++model) {
            // The !r2adj_ check makes a second save of the same path fill the next model. When
            // both models are one design the two paths are equal, so the first save fills model 1
            // and the second fills model 2.
            if (!r2adj_[model] && saved.path == r2adjPaths_[model]) {
                // Only one volume is copied: the first voxelsPerVolume values of the map.
                r2adj_[model].emplace(saved.map.values(),
                                      saved.map.values() + saved.run.voxelsPerVolume());
                return;
            }
        }
    }

    void runSaved(const SavedRun&) override {}

    void finish(RunSummary& summary, SaveListener* previews) override {
        // Kept before the checks so that write can hand each map to the previews.
        previews_ = previews;
        for (std::size_t model = 0; model < 2; ++model) {
            if (!r2adj_[model]) {
                throw std::runtime_error(r2adjPaths_[model] +
                                         ": the statistics need this map, and it was not saved");
            }
        }
        stats::ComparisonStatistics statistics =
            stats::computeStatistics(setup_, *r2adj_[0], *r2adj_[1], analysed_, options_);
        const stats::ComparisonMaps& maps = statistics.maps;
        // Without an F test, only the ΔAIC and ΔBIC maps and the sidecar are written.
        if (statistics.setup.fTest) {
            const stats::FTestScaling& test = *statistics.setup.fTest;
            write(files_.z, maps.z, labels(kZLower, maps.z, kIntentZScore), summary);
            write(files_.minusLog10P, maps.minusLog10P,
                  labels(kMinusLog10PLower, maps.minusLog10P, kIntentLog10PValue), summary);
            // The F map's lower display bound is the F at the FDR cut when there is one, otherwise
            // 0. Its intent parameters carry the effective numerator and denominator df.
            ImageLabels f =
                labels(statistics.fdrCut ? static_cast<float>(statistics.fdrCut->f) : 0.0f,
                       maps.fdrF, kIntentFTest);
            f.intentP1 = static_cast<float>(test.effective.numerator);
            f.intentP2 = static_cast<float>(test.effective.denominator);
            write(files_.fdrF, maps.fdrF, f, summary);
        }
        // The criteria use fixed bounds and intent 0, not a range taken from the data.
        const ImageLabels criterion{kCriterionLower, kCriterionUpper, 0, 0.0f, 0.0f};
        write(files_.deltaAic, maps.deltaAic, criterion, summary);
        write(files_.deltaBic, maps.deltaBic, criterion, summary);
        // The sidecar comes after every map, so a map write that throws leaves no sidecar and
        // statistics_ empty.
        const std::string json = stats::toJson(statistics, files_).dump(2) + "\n";
        AtomicFile file(files_.sidecar);
        file.write(json.data(), json.size());
        file.commit();
        console_.note("saved " + files_.sidecar);
        summary.addLines(stats::summaryLines(statistics, files_.sidecar));
        // Stored only once everything has succeeded, so statistics() stays null after a failed
        // finish.
        statistics_ = std::move(statistics);
    }

    const stats::ComparisonStatistics* statistics() const override {
        return statistics_ ? &*statistics_ : nullptr;
    }

  private:
    ImageLabels labels(float lower, const std::vector<float>& values, std::int16_t intent) const {
        return ImageLabels{lower, upperOf(values, analysed_, lower), intent, 0.0f, 0.0f};
    }

    void write(const std::string& path, const std::vector<float>& values, const ImageLabels& labels,
               RunSummary& summary) {
        // Each map is committed before it is noted and added to the summary, so a failed write
        // adds nothing.
        AtomicFile file(path);
        writeNiftiVolume(file, run_.geometry(), values.data(), labels);
        file.commit();
        console_.note("saved " + path);
        summary.addMap(path, mapStatistics(values, analysed_));
        if (previews_ != nullptr) {
            // The preview gets a map on the run's geometry whose thresholds are the NIfTI display
            // range.
            FmrMap map(run_.geometry());
            MapHeader header = map.header();
            header.LowerThreshold = labels.calMin;
            header.UpperThreshold = labels.calMax;
            map.setHeader(header);
            std::copy(values.begin(), values.end(), map.slices()[0]);  // the slices are one block
            previews_->mapSaved(SavedMap{path, map, run_, parameters_});
        }
    }

    Console& console_;
    const TimeCourses& run_;
    // A copy, whereas console_ and run_ are references that must outlive this object.
    DialogParameters parameters_;
    SaveListener* previews_ = nullptr;
    std::vector<std::uint8_t> analysed_;
    stats::StatsOptions options_;
    stats::ComparisonSetup setup_;
    stats::StatsFiles files_;
    std::string r2adjPaths_[2];
    std::optional<std::vector<float>> r2adj_[2];
    std::optional<stats::ComparisonStatistics> statistics_;
};

}  // namespace

// This build links the statistics code, so --stats is always offered.
bool statsAvailable() {
    return true;
}

std::unique_ptr<ComparisonStats> prepareComparisonStats(double fdrQ,
                                                        const DialogParameters& parameters,
                                                        const TimeCourses& run, Console& console) {
    return std::make_unique<StatsOfComparison>(fdrQ, parameters, run, console);
}

}  // namespace host
