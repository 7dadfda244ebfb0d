// Sections 3, 4 and 5 of the report: the maps over the mean image, the distributions of their
// values and the carpets of the time courses.

#include <algorithm>
#include <cmath>
#include <tuple>

#include "host/preview/display_orientation.h"
#include "host/preview/preview.h"
#include "host/report/carpet.h"
#include "host/report/charts.h"
#include "host/report/html_text.h"
#include "host/report/report_sections.h"
#include "host/report/robust_range.h"

namespace host::report {
namespace {

// Each mosaic shows at most 12 slices in rows of six, each slice's longer side near 128 pixels.
constexpr int kMosaicSlices = 12;
constexpr int kMosaicColumns = 6;
constexpr int kMosaicPixels = 128;
// Colours of model 1 and model 2 in the histograms.
constexpr preview::Rgb kModel1Colour{90, 130, 210};
constexpr preview::Rgb kModel2Colour{230, 120, 40};

// What mosaicFigure needs to draw one map: the masked values, the two colour thresholds and the
// colour bar's words for them, and a caption that is already HTML.
struct Mosaic {
    std::string title;
    std::string caption;
    std::vector<float> values;  // analysed voxels only, 0 elsewhere
    float lower = 0.0f;
    float upper = 0.0f;
    std::string lowerWord;
    std::string upperWord;
};

// Sets every voxel outside the analysed mask to 0 and keeps the values inside it, NaN included.
// The mask is read at each index of `values`, so it must be at least as long.
std::vector<float> onAnalysed(const ReportInputs& inputs, const std::vector<float>& values) {
    std::vector<float> masked(values.size(), 0.0f);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (inputs.analysed[i]) masked[i] = values[i];
    }
    return masked;
}

// Coloured: the half of the analysed voxels of largest |value|, from the median of |value| to
// its 98th percentile, so neither the bulk nor a few extreme voxels decide the look.
Mosaic robustMosaic(const ReportInputs& inputs, const ReportMap& map, std::string title) {
    // analysedValues drops non-finite values, so the percentiles see only finite magnitudes.
    std::vector<float> magnitudes = analysedValues(inputs, map.values);
    for (float& v : magnitudes) v = std::fabs(v);
    Mosaic mosaic{
        std::move(title), "", onAnalysed(inputs, map.values), 0.0f, 0.0f, "median |value|",
        "98th percentile"};
    // When the percentile gives no value, for instance with no finite analysed voxel, both
    // thresholds fall to 0.
    mosaic.lower = percentile(magnitudes, 50.0).value_or(0.0f);
    // Taking the maximum keeps upper from falling below lower.
    mosaic.upper = std::max(mosaic.lower, percentile(std::move(magnitudes), 98.0).value_or(0.0f));
    mosaic.caption = "<code>" + escapeHtml(map.path) + "</code>: coloured where |value| ≥ " +
                     shortNumber(mosaic.lower, 4) +
                     " (the median over the analysed voxels), full "
                     "colour from " +
                     shortNumber(mosaic.upper, 4) +
                     " (the 98th percentile); positive red to yellow, negative blue to cyan.";
    return mosaic;
}

// The z of the F test where it passes the FDR threshold, when the statistics found any voxel.
std::optional<Mosaic> zMosaic(const ReportInputs& inputs) {
    // A z mosaic needs statistics, a z map and an FDR cut; without any of these the caller falls
    // back to ΔBIC or F.
    if (!inputs.statistics || inputs.statistics->maps.z.empty() || !inputs.statistics->fdrCut) {
        return std::nullopt;
    }
    const stats::ComparisonStatistics& statistics = *inputs.statistics;
    const auto threshold = static_cast<float>(statistics.fdrCut->z);
    std::vector<float> significant;
    std::vector<float> shown = onAnalysed(inputs, statistics.maps.z);
    for (float& z : shown) {
        // Voxels at or above the threshold are kept and collected for the 98th percentile. Finite
        // voxels below it become 0 and stay uncoloured, and NaN passes unchanged.
        if (z >= threshold) {
            significant.push_back(z);
        } else if (std::isfinite(z)) {
            z = 0.0f;
        }
    }
    Mosaic mosaic{"z of the F test at the FDR threshold",
                  "",
                  std::move(shown),
                  threshold,
                  threshold,
                  "FDR",
                  "98th percentile"};
    // With no significant voxel, upper equals the threshold.
    mosaic.upper =
        std::max(threshold, percentile(std::move(significant), 98.0).value_or(threshold));
    mosaic.caption =
        "z of the F test with degrees of freedom corrected for autocorrelation, "
        "coloured where it passes the Benjamini–Hochberg threshold at q = " +
        shortNumber(statistics.fdrQ) + " (z ≥ " + shortNumber(threshold, 4) +
        "), full colour from " + shortNumber(mosaic.upper, 4) +
        " (the 98th percentile of the significant voxels).";
    return mosaic;
}

// The display slices that hold a tenth or more of the analysed voxels of the fullest slice: the
// first and last slices of a head hold a few stray voxels and show little.
std::pair<int, int> analysedSlab(const ReportInputs& inputs,
                                 const preview::DisplayOrientation& orientation) {
    const Geometry& g = inputs.geometry;
    // The mask is turned into floats so it can be reoriented like a map; each slice then counts
    // the display voxels equal to 1.
    const std::vector<float> analysed(inputs.analysed.begin(), inputs.analysed.end());
    const preview::DisplayVolume display =
        preview::reoriented(analysed, {g.dim[0], g.dim[1], g.dim[2]}, orientation);
    const auto slice = static_cast<std::ptrdiff_t>(display.dims[0]) * display.dims[1];
    std::vector<std::ptrdiff_t> counts;
    for (int z = 0; z < display.dims[2]; ++z) {
        const auto begin = display.values.begin() + slice * z;
        counts.push_back(std::count(begin, begin + slice, 1.0f));
    }
    const std::ptrdiff_t fullest = *std::max_element(counts.begin(), counts.end());
    int first = -1;
    int last = -1;
    for (int z = 0; z < display.dims[2]; ++z) {
        // Multiplying instead of dividing avoids integer truncation: with 5000 voxels in the
        // fullest slice, slices with 500 or more are kept.
        if (fullest > 0 && counts[static_cast<std::size_t>(z)] * 10 >= fullest) {
            if (first < 0) first = z;
            last = z;
        }
    }
    // With no analysed voxel, the empty range {0, −1} tells PreviewMap to use all slices.
    return first < 0 ? std::pair{0, -1} : std::pair{first, last};
}

std::string mosaicFigure(const ReportInputs& inputs, const Mosaic& mosaic) {
    const Geometry& g = inputs.geometry;
    // The map's spans point into `mosaic` and `inputs`, which outlive the rendering done within
    // this call.
    preview::PreviewMap map{g.dim[0],      g.dim[1],     g.dim[2],
                            mosaic.values, mosaic.lower, mosaic.upper};
    map.underlay = inputs.meanImage;
    map.orientation = preview::displayOrientation(g);
    map.maxTiles = kMosaicSlices;
    map.columns = kMosaicColumns;
    std::tie(map.firstSlice, map.lastSlice) = analysedSlab(inputs, map.orientation);
    map.tilePixels = kMosaicPixels;
    map.lowerWord = mosaic.lowerWord;
    map.upperWord = mosaic.upperWord;
    return "<figure><figcaption><b>" + escapeHtml(mosaic.title) + "</b></figcaption>" +
           imageTag(preview::renderPreviewCanvas(map, ""), mosaic.title) + "<p class=\"note\">" +
           mosaic.caption + "</p></figure>";
}

// Names the --maps switch values that would produce the missing figure.
std::string missing(const char* what, const char* switches) {
    return "<p class=\"note\">" + std::string(what) + " needs <code>--maps " + switches +
           "</code>.</p>";
}

std::string carpetFigure(const Carpet& carpet, float range, const std::string& title) {
    return "<figure><figcaption><b>" + escapeHtml(title) + "</b></figcaption>" +
           imageTag(carpetImage(carpet, range), title) + "</figure>";
}

}  // namespace

// Stops at the shorter of `values` and the mask, and keeps only finite values.
std::vector<float> analysedValues(const ReportInputs& inputs, const std::vector<float>& values) {
    std::vector<float> chosen;
    for (std::size_t i = 0; i < values.size() && i < inputs.analysed.size(); ++i) {
        if (inputs.analysed[i] && std::isfinite(values[i])) chosen.push_back(values[i]);
    }
    return chosen;
}

std::string mapsSection(const ReportInputs& inputs) {
    std::string html = "<section id=\"maps\"><h2>3. Maps</h2>";
    const auto& tsnr = inputs.map(MapKind::kTsnrDiff);
    const auto& r2adj = inputs.map(MapKind::kR2adjDiff);
    const auto& f = inputs.map(MapKind::kF);
    html += tsnr ? mosaicFigure(inputs, robustMosaic(inputs, *tsnr, "ΔtSNR: model 2 − model 1"))
                 : missing("The ΔtSNR map", "tSNR3");
    html += r2adj ? mosaicFigure(inputs,
                                 robustMosaic(inputs, *r2adj, "Δ adjusted R²: model 2 − model 1"))
                  : missing("The Δ adjusted R² map", "R2adj3");
    // Chosen in order: z at the FDR threshold; otherwise ΔBIC when the statistics have no valid F
    // test; otherwise the saved F map; otherwise a note.
    if (const auto z = zMosaic(inputs)) {
        html += mosaicFigure(inputs, *z);
    } else if (inputs.statistics && !inputs.statistics->setup.fTest) {
        // Designs that are not nested have no valid F test: the information criterion decides.
        ReportMap bic;
        // The path field holds the text shown in the caption's code tag.
        bic.path = "ΔBIC";
        bic.values = inputs.statistics->maps.deltaBic;
        html += mosaicFigure(inputs, robustMosaic(inputs, bic,
                                                  "ΔBIC: model 2 − model 1, negative favours "
                                                  "model 2 (no valid F test)"));
    } else if (f) {
        html +=
            mosaicFigure(inputs, robustMosaic(inputs, *f,
                                              "F between the models (df " + std::to_string(f->df1) +
                                                  " and " + std::to_string(f->df2) + ")"));
    } else {
        html += missing("The F map", "Fmap");
    }
    html +=
        "<p class=\"note\">Axial slices from inferior to superior over the run's mean image "
        "(grey), seen from above: the subject's left (L) on the left, anterior (A) up, as "
        "the run's sform (or qform) places them. Only analysed voxels are coloured.</p>";
    return html + "</section>\n";
}

std::string distributionsSection(const ReportInputs& inputs) {
    std::string html =
        "<section id=\"distributions\"><h2>4. Distributions</h2><div class=\"grid\">";
    const auto& tsnr1 = inputs.map(MapKind::kTsnr1);
    const auto& tsnr2 = inputs.map(MapKind::kTsnr2);
    if (tsnr1 && tsnr2) {
        const std::vector<float> one = analysedValues(inputs, tsnr1->values);
        const std::vector<float> two = analysedValues(inputs, tsnr2->values);
        html += "<figure><figcaption><b>tSNR of both models</b></figcaption>" +
                imageTag(
                    histogramChart(
                        {{"model 1", one, kModel1Colour}, {"model 2", two, kModel2Colour}}, "tSNR"),
                    "histograms of tSNR") +
                "</figure>";
        // Pairs over the analysed voxels where both are finite.
        std::vector<float> x, y;
        // x and y stay paired voxel by voxel, unlike the two histogram lists, which are filtered
        // separately.
        for (std::size_t i = 0; i < tsnr1->values.size(); ++i) {
            if (inputs.analysed[i] && std::isfinite(tsnr1->values[i]) &&
                std::isfinite(tsnr2->values[i])) {
                x.push_back(tsnr1->values[i]);
                y.push_back(tsnr2->values[i]);
            }
        }
        html += "<figure><figcaption><b>tSNR of model 2 against model 1</b></figcaption>" +
                imageTag(scatterChart(x, y, "tSNR, model 1", "model 2"), "tSNR scatter") +
                "<p class=\"note\">Above the diagonal: model 2 has the higher tSNR.</p></figure>";
    } else {
        html += missing("The tSNR histograms and scatter", "tSNR1,tSNR2");
    }
    // The difference maps, each with its title and the switch named when it is absent.
    const struct {
        MapKind kind;
        const char* title;
        const char* switches;
    } differences[] = {{MapKind::kTsnrDiff, "ΔtSNR", "tSNR3"},
                       {MapKind::kR2adjDiff, "Δ adjusted R²", "R2adj3"}};
    for (const auto& d : differences) {
        const auto& map = inputs.map(d.kind);
        if (!map) {
            html += missing(d.title, d.switches);
            continue;
        }
        html += "<figure><figcaption><b>" + std::string(d.title) +
                ": model 2 − model 1</b></figcaption>" +
                imageTag(
                    histogramChart(
                        {{"model 2 - model 1", analysedValues(inputs, map->values), kModel2Colour}},
                        std::string(mapSwitch(d.kind)) + " (right of 0: model 2 better)"),
                    d.title) +
                "</figure>";
    }
    return html + "</div></section>\n";
}

std::string timeSection(const ReportInputs& inputs) {
    std::string html = "<section id=\"time\"><h2>5. Time</h2>";
    // Without a data carpet, or with zero rows, there is nothing to draw.
    if (!inputs.data || inputs.data->rows == 0) {
        return html + "<p class=\"note\">No voxel was analysed.</p></section>\n";
    }
    // One range, taken from the data carpet, grades every carpet, so cleaning shows as less
    // contrast against the same scale.
    const float range = carpetRange(*inputs.data);
    html += "<p class=\"note\">" + std::to_string(inputs.data->rows) +
            " analysed voxels (a fixed subsample), brightest at the top, one column per volume; "
            "each time course less its mean, in percent of the voxel's mean, from −" +
            shortNumber(range) + " % (black) to +" + shortNumber(range) +
            " % (white) in every carpet.</p><div class=\"grid carpets\">";
    html += carpetFigure(*inputs.data, range, "The data");
    if (inputs.cleaned1) html += carpetFigure(*inputs.cleaned1, range, "Cleaned by model 1");
    if (inputs.cleaned2) html += carpetFigure(*inputs.cleaned2, range, "Cleaned by model 2");
    html += "</div>";
    // The hint appears only when neither cleaned carpet is present.
    if (!inputs.cleaned1 && !inputs.cleaned2) {
        html += "<p class=\"note\">The cleaned data need <code>--residuals 1,2</code>.</p>";
    }
    return html + "</section>\n";
}

}  // namespace host::report
