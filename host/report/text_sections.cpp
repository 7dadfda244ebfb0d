// Sections 1, 2 and 6 of the report: the verdict, the run and its models, the saved files with
// the warnings.

#include <cmath>

#include "contract/intensity_floor.h"
#include "host/report/design_image.h"
#include "host/report/design_summary.h"
#include "host/report/html_text.h"
#include "host/report/report_sections.h"
#include "host/stats/nested_check.h"
#include "platform/path_names.h"

namespace host::report {
namespace {

// This is compared with the absolute correlation, so r = −0.35 warns just as r = 0.35 does.
constexpr double kOverlapWarning = 0.3;  // |r| between a confound and a predictor of interest
// A model with fewer residual degrees of freedom than this draws a warning; for example, 35
// volumes and 8 predictors leave 27.
constexpr int kFewResidualDf = 30;

std::string median(const std::optional<ReportMap>& map) {
    // A dash stands for a map that was not saved.
    return map ? summaryNumber(map->statistics.median) : "-";
}

// Analysed voxels where the difference map is above 0, and how many hold a finite value.
std::pair<std::size_t, std::size_t> wins(const ReportInputs& inputs, MapKind difference) {
    const auto& map = inputs.map(difference);
    if (!map) return {0, 0};
    std::size_t above = 0;
    std::size_t finite = 0;
    for (std::size_t i = 0; i < map->values.size(); ++i) {
        // The analysed mask must cover every map value. Voxels outside it, or holding NaN or
        // infinity, count in neither total.
        if (!inputs.analysed[i] || !std::isfinite(map->values[i])) continue;
        ++finite;
        above += map->values[i] > 0.0f;
    }
    return {above, finite};
}

// Which model has the higher median, to open a sentence; empty when a map is missing.
std::string higher(const std::optional<ReportMap>& one, const std::optional<ReportMap>& two) {
    // A missing map or a missing median on either side gives the empty string, which
    // verdictSection reads as "no comparison by this measure".
    if (!one || !two || !one->statistics.median || !two->statistics.median) return "";
    if (*two->statistics.median > *one->statistics.median) return "Model 2";
    if (*two->statistics.median < *one->statistics.median) return "Model 1";
    return "Neither model";
}

std::string modelName(int model, const DesignSummary& design) {
    // Only the file name is shown, and it is escaped because a path may hold characters that are
    // special in HTML.
    return "model " + std::to_string(model) + " (<code>" +
           escapeHtml(platform::fileName(design.path)) + "</code>)";
}

// How sure: whether F is a valid test, how many voxels pass it at the FDR level, and which model
// ΔBIC favours.
std::string statisticsSentences(const stats::ComparisonStatistics& statistics) {
    const stats::ComparisonSetup& setup = statistics.setup;
    std::string text =
        " The designs are " + std::string(stats::nestingName(setup.nesting.verdict)) + ".";
    // When the F test exists, its significance is reported with the effective degrees of freedom.
    // Otherwise the escaped reason from setup.noFTest is quoted, and the reader is sent to ΔBIC.
    if (setup.fTest) {
        text += " With degrees of freedom corrected for the run's autocorrelation (" +
                shortNumber(setup.fTest->effective.numerator, 4) + " and " +
                shortNumber(setup.fTest->effective.denominator, 4) +
                "), F is significant at FDR q = " + shortNumber(statistics.fdrQ) + " in " +
                std::to_string(statistics.significant) + " of " +
                std::to_string(statistics.tested) + " voxels (" +
                percentOf(statistics.significant, statistics.tested) + ").";
    } else {
        text += " There is no valid F test (" + escapeHtml(setup.noFTest) +
                "): read the information criterion.";
    }
    // Index 1 is written as model 2 and index 0 as model 1, and equal counts give "neither". The
    // percentages are taken over statistics.analysed, so they read "-" when that is zero.
    const std::size_t* bic = statistics.bicFavours;
    text += " ΔBIC favours <b>" +
            std::string(bic[1] > bic[0]   ? "model 2"
                        : bic[0] > bic[1] ? "model 1"
                                          : "neither") +
            "</b>: model 2 in " + std::to_string(bic[1]) + " voxels (" +
            percentOf(bic[1], statistics.analysed) + "), model 1 in " + std::to_string(bic[0]) +
            " (" + percentOf(bic[0], statistics.analysed) + ").";
    return text;
}

std::string designBlock(int model, const DesignSummary& design, std::int32_t volumes) {
    std::string html = "<div class=\"design\"><h3>" + modelName(model, design) + "</h3>";
    html += imageTag(designImage(design), "design matrix of model " + std::to_string(model));
    html += "<ol class=\"predictors\">";
    for (std::size_t j = 0; j < design.predictors(); ++j) {
        // The last predictor is taken as the constant, because DesignSummary puts the constant
        // last.
        const bool constant = j + 1 == design.predictors();
        const char* kind = constant ? "constant" : design.confound[j] ? "confound" : "interest";
        html +=
            "<li class=\"" + std::string(kind) + "\">" + escapeHtml(design.names[j]) +
            (constant || design.confound[j] ? " <small>(" + std::string(kind) + ")</small>" : "") +
            "</li>";
    }
    html += "</ol><p>" + std::to_string(design.predictors()) +
            " predictors; residual degrees of "
            "freedom N − p = " +
            std::to_string(volumes - static_cast<int>(design.predictors())) + ".</p>";
    const auto overlap = largestConfoundOverlap(design);
    html += "<p>Largest correlation of a confound with a predictor of interest: ";
    // With no overlap found, a sentence explains that the design lacks confounds or predictors of
    // interest.
    html += overlap ? "r = " + shortNumber(overlap->correlation, 2) + " (" +
                          escapeHtml(design.names[overlap->confound]) + " with " +
                          escapeHtml(design.names[overlap->interest]) + ")."
                    : "none (the design lacks confounds or predictors of interest).";
    return html + "</p></div>";
}

std::string repetitionTime(const Geometry& geometry) {
    // The masked unit bits choose a divisor: 8 keeps the value, 16 divides by 1000 and 24 by 1e6,
    // all written in seconds. So 2000 under 16 reads "2 s". Any other value is printed unscaled
    // with no unit.
    switch (geometry.xyztUnits & 0x38) {
        case 8:
            return shortNumber(geometry.repetitionTime, 4) + " s";
        case 16:
            return shortNumber(geometry.repetitionTime / 1000.0, 4) + " s";
        case 24:
            return shortNumber(geometry.repetitionTime / 1e6, 4) + " s";
        default:
            return shortNumber(geometry.repetitionTime, 4) + " (no unit given)";
    }
}

}  // namespace

std::string verdictSection(const ReportInputs& inputs) {
    const std::size_t analysed = inputs.analysedCount();
    std::string html = "<section id=\"verdict\"><h2>1. Verdict</h2><p class=\"question\">Does " +
                       modelName(2, inputs.model2) + " explain this run better than " +
                       modelName(1, inputs.model1) + ", and where?</p><p class=\"answer\">";
    const auto& tsnr1 = inputs.map(MapKind::kTsnr1);
    const auto& tsnr2 = inputs.map(MapKind::kTsnr2);
    const auto& r2adj1 = inputs.map(MapKind::kR2adj1);
    const auto& r2adj2 = inputs.map(MapKind::kR2adj2);
    // Each comparison needs both models' maps and their medians. An empty result drops its
    // sentence, and if both are empty a single sentence says so.
    const std::string byTsnr = higher(tsnr1, tsnr2);
    const std::string byR2adj = higher(r2adj1, r2adj2);
    if (!byTsnr.empty()) {
        html += "<b>" + byTsnr + "</b> has the higher median tSNR (model 2: " + median(tsnr2) +
                ", model 1: " + median(tsnr1) + "). ";
    }
    if (!byR2adj.empty()) {
        html += "<b>" + byR2adj +
                "</b> has the higher median adjusted R² (model 2: " + median(r2adj2) +
                ", model 1: " + median(r2adj1) + "). ";
    }
    if (byTsnr.empty() && byR2adj.empty()) {
        html += "The maps of both models were not saved, so the models are not compared here. ";
    }
    const auto [tsnrWins, tsnrFinite] = wins(inputs, MapKind::kTsnrDiff);
    const auto [r2Wins, r2Finite] = wins(inputs, MapKind::kR2adjDiff);
    // The win percentages divide by all analysed voxels, not just the finite ones, so a voxel with
    // a non-finite difference counts as not won. For example, 300 wins among 1000 analysed gives
    // 30.0 %. The sentence appears when either difference map has a finite analysed value.
    if (tsnrFinite > 0 || r2Finite > 0) {
        html += "Model 2 wins";
        if (tsnrFinite > 0) html += " by tSNR in " + percentOf(tsnrWins, analysed);
        if (tsnrFinite > 0 && r2Finite > 0) html += " and";
        if (r2Finite > 0) html += " by adjusted R² in " + percentOf(r2Wins, analysed);
        html += " of the " + std::to_string(analysed) + " analysed voxels.";
    }
    // The statistics sentences are appended to the same answer paragraph, only when the caller
    // supplied statistics.
    if (inputs.statistics) html += statisticsSentences(*inputs.statistics);
    return html + "</p></section>\n";
}

std::string runSection(const ReportInputs& inputs) {
    const Geometry& g = inputs.geometry;
    const std::size_t analysed = inputs.analysedCount();
    std::string html = "<section id=\"run-and-models\"><h2>2. The run and the models</h2>";
    html += "<table class=\"facts\"><tr><th>run</th><td><code>" + escapeHtml(inputs.runPath) +
            "</code></td></tr><tr><th>grid</th><td>" + std::to_string(g.dim[0]) + " × " +
            std::to_string(g.dim[1]) + " × " + std::to_string(g.dim[2]) + " voxels of " +
            shortNumber(g.voxelSize[0]) + " × " + shortNumber(g.voxelSize[1]) + " × " +
            shortNumber(g.voxelSize[2]) + " mm</td></tr><tr><th>volumes N</th><td>" +
            std::to_string(inputs.volumes) + "</td></tr><tr><th>TR</th><td>" + repetitionTime(g) +
            "</td></tr><tr><th>voxels analysed</th><td>" + std::to_string(analysed) + " (" +
            percentOf(analysed, g.voxelCount()) + ")</td></tr><tr><th>voxels dropped</th><td>" +
            std::to_string(g.voxelCount() - analysed) + ": a value at or below " +
            summaryNumber(contract::kIntensityFloor) + " somewhere in the time course</td></tr>";
    // This is signed, so it goes negative, and is printed as such, when model 2 has fewer
    // predictors than model 1.
    const int extra =
        static_cast<int>(inputs.model2.predictors()) - static_cast<int>(inputs.model1.predictors());
    html += "<tr><th>degrees of freedom lost</th><td>model 2 spends " + std::to_string(extra) +
            " degree(s) of freedom more than model 1 (" +
            std::to_string(inputs.model2.predictors()) + " against " +
            std::to_string(inputs.model1.predictors()) + " predictors)</td></tr></table>";
    html += "<div class=\"designs\">" + designBlock(1, inputs.model1, inputs.volumes) +
            designBlock(2, inputs.model2, inputs.volumes) + "</div>";
    html +=
        "<p class=\"legend\"><span class=\"key interest\"></span> predictor of interest "
        "<span class=\"key confound\"></span> confound <span class=\"key constant\"></span> "
        "constant; each column from its minimum (black) to its maximum (white), volume 1 at "
        "the top.</p>";
    return html + "</section>\n";
}

std::string filesSection(const ReportInputs& inputs, const std::vector<std::string>& warnings) {
    std::string html = "<section id=\"files\"><h2>6. Saved files and warnings</h2>";
    // Each table is written only when it has rows; the summary's plain lines follow in a
    // preformatted block.
    if (!inputs.savedMaps.empty()) {
        html +=
            "<table class=\"numbers\"><tr><th>map</th><th>analysed</th><th>minimum</th>"
            "<th>median</th><th>maximum</th><th>non-finite</th></tr>";
        for (const SummaryMapRow& row : inputs.savedMaps) {
            const MapStatistics& s = row.statistics;
            html += "<tr><td><code>" + escapeHtml(row.path) + "</code></td><td>" +
                    std::to_string(s.analysed) + "</td><td>" + summaryNumber(s.minimum) +
                    "</td><td>" + summaryNumber(s.median) + "</td><td>" + summaryNumber(s.maximum) +
                    "</td><td>" + std::to_string(s.nonFinite) + "</td></tr>";
        }
        html += "</table>";
    }
    if (!inputs.savedRuns.empty()) {
        html +=
            "<table class=\"numbers\"><tr><th>residual run</th><th>volumes</th>"
            "<th>time courses</th></tr>";
        for (const SavedRun& run : inputs.savedRuns) {
            html += "<tr><td><code>" + escapeHtml(run.fmrPath) + "</code></td><td>" +
                    std::to_string(run.volumes) + "</td><td><code>" + escapeHtml(run.stcPath) +
                    "</code></td></tr>";
        }
        html += "</table>";
    }
    if (!inputs.summaryLines.empty()) {
        html += "<pre class=\"summary\">";
        // The lines are escaped one by one inside <pre>, which keeps the summary's own column
        // spacing.
        for (const std::string& line : inputs.summaryLines) html += escapeHtml(line) + "\n";
        html += "</pre>";
    }
    html += "<h3>Warnings</h3>";
    // The Warnings heading always appears; "None." marks an empty list.
    if (warnings.empty()) return html + "<p>None.</p></section>\n";
    html += "<ul class=\"warnings\">";
    // Warnings are built as plain text by reportWarnings and escaped only here.
    for (const std::string& warning : warnings) html += "<li>" + escapeHtml(warning) + "</li>";
    return html + "</ul></section>\n";
}

std::vector<std::string> reportWarnings(const ReportInputs& inputs) {
    // The order is the caller's warnings, then the statistics' setup warnings, then the report's
    // own findings in the order checked below.
    std::vector<std::string> warnings = inputs.warnings;
    if (inputs.statistics) {
        const std::vector<std::string>& more = inputs.statistics->setup.warnings;
        warnings.insert(warnings.end(), more.begin(), more.end());
    }
    if (inputs.analysedCount() == 0) {
        warnings.push_back("No voxel was analysed: every time course falls to " +
                           summaryNumber(contract::kIntensityFloor) +
                           " or below somewhere, so every map holds zeros.");
    }
    for (const SummaryMapRow& row : inputs.savedMaps) {
        if (row.statistics.nonFinite > 0) {
            warnings.push_back(row.path + ": " + std::to_string(row.statistics.nonFinite) +
                               " analysed voxel(s) hold no finite value.");
        }
    }
    for (int model = 1; model <= 2; ++model) {
        const DesignSummary& design = model == 1 ? inputs.model1 : inputs.model2;
        const auto overlap = largestConfoundOverlap(design);
        // Taking the absolute value warns on strong negative correlations too; a design with no
        // confound or no predictor of interest gives no overlap and no warning.
        if (overlap && std::fabs(overlap->correlation) >= kOverlapWarning) {
            warnings.push_back("Model " + std::to_string(model) + ": the confound \"" +
                               design.names[overlap->confound] + "\" correlates with \"" +
                               design.names[overlap->interest] +
                               "\" (r = " + shortNumber(overlap->correlation, 2) +
                               "); removing it removes part of that predictor's signal too.");
        }
        // This is signed and can be negative when a design has more predictors than the run has
        // volumes; any value under 30 warns.
        const int df = inputs.volumes - static_cast<int>(design.predictors());
        if (df < kFewResidualDf) {
            warnings.push_back("Model " + std::to_string(model) + " leaves " + std::to_string(df) +
                               " residual degrees of freedom: its tSNR and "
                               "R² rest on few of them.");
        }
    }
    // A missing F map gets its own explanation only when both designs have the same predictor
    // count. Otherwise it falls through to the general missing-map warnings below.
    const bool noFMap =
        !inputs.map(MapKind::kF) && inputs.model1.predictors() == inputs.model2.predictors();
    if (noFMap) {
        warnings.push_back("No F map: both designs have " +
                           std::to_string(inputs.model1.predictors()) + " predictors.");
    }
    for (std::size_t kind = 0; kind < kMapKinds; ++kind) {
        // Every other unsaved kind gets a warning, named as the --maps switch names it.
        if (!inputs.maps[kind] && !(noFMap && static_cast<MapKind>(kind) == MapKind::kF)) {
            warnings.push_back(std::string("The map ") + mapSwitch(static_cast<MapKind>(kind)) +
                               " was not saved; the report shows less without it.");
        }
    }
    return warnings;
}

}  // namespace host::report
