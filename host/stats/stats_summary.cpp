/*
 * Renders a comparison's statistics as indented, labelled text lines for a front end to print.
 * summaryLines writes the designs, nesting, AR(1) and ΔBIC/ΔAIC lines in a fixed order, and
 * addFTestLines adds either one line giving the reason there is no F test or three lines of
 * degrees of freedom, FDR and clamping. Numbers pass through one formatter, so the text does not
 * depend on the platform's printf.
 */
#include "host/stats/stats_summary.h"

#include <charconv>

#include "host/stats/tail_probability.h"

namespace host::stats {
namespace {

// Four significant digits, the same on every platform.
std::string number(double value) {
    char text[32];
    // Formats like %g with precision 4 and no locale. 0.000123456 gives "0.0001235", and 1234567
    // gives "1.235e+06". The 32 bytes leave room for any double at this precision.
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    // to_chars writes no terminating null, so the string is cut at result.ptr.
    return std::string(text, result.ptr);
}

std::string count(std::size_t value) {
    return std::to_string(value);
}

std::string shape(const ModelShape& model, int number) {
    // For example, "model 1: 5 columns (rank 4)". A rank below the column count shows collinear
    // columns.
    return "model " + std::to_string(number) + ": " + std::to_string(model.columns) +
           " columns (rank " + std::to_string(model.rank) + ")";
}

std::string nestedLine(const NestedCheck& check) {
    return std::string(nestingName(check.verdict)) + ": the worst column of model " +
           std::to_string(check.smallerModel) + " in model " + std::to_string(check.largerModel) +
           "'s space is \"" + check.worstName + "\", relative residual " +
           number(check.worstResidual);
}

void addFTestLines(const ComparisonStatistics& statistics, std::vector<std::string>& lines) {
    const ComparisonSetup& setup = statistics.setup;
    // With no F test, only the stored reason is printed and the df, FDR and clamp lines are
    // skipped.
    if (!setup.fTest) {
        lines.push_back("  F test      none: " + setup.noFTest);
        return;
    }
    const FTestScaling& test = *setup.fTest;
    // The degrees of freedom can be non-integer, so they go through number() rather than
    // std::to_string.
    lines.push_back("  df of F     naive " + number(test.naive.numerator) + " and " +
                    number(test.naive.denominator) + "; effective " +
                    number(test.effective.numerator) + " and " +
                    number(test.effective.denominator) + " (effective F = naive F x " +
                    number(test.scale / test.naiveScale) + ")");
    std::string fdr = "  FDR q " + number(statistics.fdrQ) + "  " + count(statistics.significant) +
                      " of " + count(statistics.tested) + " voxels significant";
    // The threshold part is appended only when an FDR cut exists. Otherwise the line ends after
    // the count of significant voxels.
    if (statistics.fdrCut) {
        fdr += ": effective F >= " + number(statistics.fdrCut->f) +
               ", p <= " + number(statistics.fdrCut->p) + ", z >= " + number(statistics.fdrCut->z);
    }
    lines.push_back(fdr);
    lines.push_back("  clamped     " + count(statistics.clamped) +
                    " voxels with p below 1e-300 (z " + number(kLargestZ) + ", -log10 p " +
                    number(kLargestMinusLog10P) + ")");
}

}  // namespace

std::vector<std::string> summaryLines(const ComparisonStatistics& statistics,
                                      const std::string& sidecar) {
    const ComparisonSetup& setup = statistics.setup;
    std::vector<std::string> lines;
    // The empty first line separates the block from whatever the front end printed before it.
    lines.push_back("");
    lines.push_back("Statistics of model 2 against model 1 (" + sidecar + ")");
    lines.push_back("  designs     " + std::to_string(setup.volumes) + " volumes; " +
                    shape(setup.model1, 1) + "; " + shape(setup.model2, 2));
    lines.push_back("  nested      " + nestedLine(setup.nesting));
    lines.push_back("  AR(1)       rho " + number(setup.ar1.rho) + " from model " +
                    std::to_string(setup.fullModel) + "'s residuals in " + count(setup.ar1.voxels) +
                    " voxels (lag-1 correlation " + number(setup.ar1.observed) +
                    " before the bias correction)");
    addFTestLines(statistics, lines);
    // Each pair lists model 2 before model 1, reading index 1 before index 0 of the favours
    // arrays.
    lines.push_back("  dBIC        favours model 2 in " + count(statistics.bicFavours[1]) +
                    " voxels, model 1 in " + count(statistics.bicFavours[0]) +
                    " (dAIC: " + count(statistics.aicFavours[1]) + " and " +
                    count(statistics.aicFavours[0]) + ")");
    for (const std::string& warning : setup.warnings) lines.push_back("  warning     " + warning);
    return lines;
}

}  // namespace host::stats
