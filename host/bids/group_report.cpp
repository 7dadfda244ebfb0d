/*
 * Renders the group report as one HTML string. groupReportHtml puts the heading, four strip plots,
 * the ranking table, the sanity table, the failed runs, the group maps and the notes in that
 * order. Every helper reads cells through number, which gives no value for a missing, partly
 * numeric or non-finite cell, so such runs are absent from the plots and shown as n/a in the
 * tables. Text from rows, failures and notes goes through escaped before it enters the markup.
 * runNameOf and sanityIssues are shared outside the file as well.
 */
#include "host/bids/group_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace host::bids {
namespace {

// The order entities take in a run's name, whatever order the row stores them in.
constexpr const char* kEntityOrder[] = {"sub", "ses", "task", "acq", "run", "echo", "space"};

// Replaces the four characters that could end text or a double-quoted attribute; every attribute
// written here uses double quotes.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::optional<double> number(const SummaryRow& row, const std::string& column) {
    const auto found = row.find(column);
    if (found == row.end()) return std::nullopt;
    double value = 0.0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole cell must parse: "n/a" or "1.5x" give no value, and "inf" parses but is refused as
    // not finite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string shown(double value) {
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 4);
    return std::string(text, result.ptr);
}

struct Series {
    std::string label;
    std::string column;
    // column names the summary cell plotted; colour is used directly as the points' fill.
    std::string colour;
};

// One strip plot: a row of points per series on a shared axis, each point a run (its name as the
// point's title), spread vertically by a fixed pattern so equal values stay visible.
std::string stripPlot(const std::string& title, const std::vector<Series>& series,
                      const std::vector<SummaryRow>& rows) {
    double low = INFINITY;
    double high = -INFINITY;
    // The range spans every series, so all rows of one plot share one axis.
    for (const Series& s : series) {
        for (const SummaryRow& row : rows) {
            if (const auto value = number(row, s.column)) {
                low = std::min(low, *value);
                high = std::max(high, *value);
            }
        }
    }
    std::string svg = "<h3>" + escaped(title) + "</h3>\n";
    // When no run has a value in any series the plot is replaced by a sentence.
    if (!std::isfinite(low)) return svg + "<p>No run has this value.</p>\n";
    // Equal values would divide by zero in x; widening by 0.5 each way puts all values of 3.0 on
    // an axis from 2.5 to 3.5, at x = 390.
    if (high - low < 1e-12) {
        low -= 0.5;
        high += 0.5;
    }
    // A 130-pixel margin for the labels and a 520-pixel plot give the 680-pixel width; each series
    // gets a 46-pixel row.
    constexpr double kLeft = 130, kWidth = 520, kRow = 46;
    const double height = kRow * static_cast<double>(series.size()) + 30;
    // Maps low to x = 130 and high to x = 650.
    const auto x = [&](double value) { return kLeft + (value - low) / (high - low) * kWidth; };
    svg += "<svg width=\"680\" height=\"" + shown(height) + "\" role=\"img\" aria-label=\"" +
           escaped(title) + "\">\n";
    for (std::size_t s = 0; s < series.size(); ++s) {
        const double centre = kRow * (static_cast<double>(s) + 0.5);
        svg += "<text x=\"4\" y=\"" + shown(centre + 4) + "\">" + escaped(series[s].label) +
               "</text>\n";
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const auto value = number(rows[r], series[s].column);
            if (!value) continue;
            // The offset (r*7)%11 - 5 lies in -5..5 and repeats every 11 runs: runs 0, 1 and 2 get
            // -5, 2 and -2, drawn at twice that in pixels.
            const double jitter = static_cast<double>((r * 7) % 11) - 5.0;
            svg += "<circle cx=\"" + shown(x(*value)) + "\" cy=\"" + shown(centre + 2 * jitter) +
                   "\" r=\"4\" fill=\"" + series[s].colour + "\" fill-opacity=\"0.7\"><title>" +
                   escaped(runNameOf(rows[r])) + ": " + shown(*value) + "</title></circle>\n";
        }
    }
    // The axis sits 24 pixels above the bottom, leaving room for its labels 16 pixels below.
    const double axis = height - 24;
    svg += "<line x1=\"" + shown(kLeft) + "\" x2=\"" + shown(kLeft + kWidth) + "\" y1=\"" +
           shown(axis) + "\" y2=\"" + shown(axis) + "\" stroke=\"#444\"/>\n";
    for (int tick = 0; tick <= 4; ++tick) {
        // Five labelled values at low, the quarters and high.
        const double value = low + (high - low) * tick / 4.0;
        svg += "<text x=\"" + shown(x(value) - 12) + "\" y=\"" + shown(axis + 16) + "\">" +
               shown(value) + "</text>\n";
    }
    return svg + "</svg>\n";
}

std::string winnerCell(std::optional<double> one, std::optional<double> two) {
    // Either value missing gives n/a; equal values are a tie, so neither model wins on equality.
    if (!one || !two) return "<td>n/a</td>";
    if (*two > *one) return "<td class=\"two\">model 2</td>";
    if (*one > *two) return "<td class=\"one\">model 1</td>";
    return "<td>tie</td>";
}

std::string rankingTable(const std::vector<SummaryRow>& rows) {
    std::size_t tsnrTwo = 0, bicTwo = 0, bicRuns = 0;
    std::string body;
    for (const SummaryRow& row : rows) {
        const auto one = number(row, "median_tsnr_model1");
        const auto two = number(row, "median_tsnr_model2");
        const auto bic = number(row, "share_dbic_negative");
        // Counts only runs with both medians and model 2 strictly higher, yet the sentence divides
        // by all rows, runs without values included.
        tsnrTwo += one && two && *two > *one;
        if (bic) {
            ++bicRuns;
            // A share of exactly 0.5 is not a majority; this count's denominator is only the runs
            // that have the share.
            bicTwo += *bic > 0.5;
        }
        body += "<tr><td>" + escaped(runNameOf(row)) + "</td><td>" + (one ? shown(*one) : "n/a") +
                "</td><td>" + (two ? shown(*two) : "n/a") + "</td>" + winnerCell(one, two) +
                "<td>" + (bic ? shown(*bic) : "n/a") + "</td>" +
                (bic ? winnerCell(0.5, *bic) : std::string("<td>n/a</td>")) + "</tr>\n";
    }
    return "<p>Model 2 has the higher median tSNR in <b>" + std::to_string(tsnrTwo) + " of " +
           std::to_string(rows.size()) + "</b> runs; BIC favours model 2 in most voxels in <b>" +
           std::to_string(bicTwo) + " of " + std::to_string(bicRuns) + "</b> runs.</p>\n" +
           "<table><tr><th>run</th><th>median tSNR model 1</th><th>median tSNR model 2</th>"
           "<th>higher tSNR</th><th>share of voxels where BIC favours model 2</th>"
           "<th>BIC majority</th></tr>\n" +
           body + "</table>\n";
}

std::string sanityTable(const std::vector<SummaryRow>& rows) {
    const std::vector<SanityIssue> issues = sanityIssues(rows);
    std::string text = "<p>Limits: at least " + shown(kMinimumDf) +
                       " denominator degrees of freedom (effective when the statistics ran), mean "
                       "framewise displacement at most " +
                       shown(kMaximumMeanFd) + " mm.</p>\n";
    // The limits are stated even when no run breaks them.
    if (issues.empty()) return text + "<p>Every run is within the limits.</p>\n";
    text += "<table><tr><th>run</th><th>outside the limits</th></tr>\n";
    for (const SanityIssue& issue : issues) {
        text +=
            "<tr><td>" + escaped(issue.run) + "</td><td>" + escaped(issue.reason) + "</td></tr>\n";
    }
    return text + "</table>\n";
}

}  // namespace

std::string runNameOf(const SummaryRow& row) {
    std::string name;
    for (const char* key : kEntityOrder) {
        const auto found = row.find(key);
        if (found == row.end() || found->second == "n/a") continue;
        // Missing and "n/a" cells are skipped: sub 01, ses n/a and task rest give
        // "sub-01_task-rest"; a row without entities gives "".
        name += (name.empty() ? "" : "_") + std::string(key) + "-" + found->second;
    }
    return name;
}

std::vector<SanityIssue> sanityIssues(const std::vector<SummaryRow>& rows) {
    std::vector<SanityIssue> issues;
    for (const SummaryRow& row : rows) {
        std::string reason;
        std::optional<double> df = number(row, "effective_df");
        std::string which = "effective";
        if (!df) {
            const auto volumes = number(row, "n_volumes");
            const auto p2 = number(row, "p2");
            const auto p1 = number(row, "p1");
            // Without effective_df the naive value is volumes minus the larger parameter count:
            // 200 volumes, p1 = 6 and p2 = 9 give 191; with any of them missing there is no df and
            // no df reason.
            if (volumes && p1 && p2) df = *volumes - std::max(*p1, *p2);
            which = "naive";
        }
        // Strictly below 30: a df of exactly 30 passes.
        if (df && *df < kMinimumDf)
            reason = which + " df " + shown(*df) + " < " + shown(kMinimumDf);
        const auto fd = number(row, "mean_fd");
        if (fd && *fd > kMaximumMeanFd) {
            // Both reasons join with "; ", so one row lists every limit it breaks.
            reason += (reason.empty() ? "" : "; ") + std::string("mean FD ") + shown(*fd) +
                      " mm > " + shown(kMaximumMeanFd) + " mm";
        }
        // Runs within every limit produce no entry.
        if (!reason.empty()) issues.push_back({runNameOf(row), reason});
    }
    return issues;
}

std::string groupReportHtml(const GroupReportInput& input) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<title>quorvis group report</title>\n<style>\n"
        "body{font-family:sans-serif;max-width:60em;margin:2em auto;color:#222}\n"
        "table{border-collapse:collapse}td,th{border:1px solid #ccc;padding:2px 8px;"
        "text-align:left}\n.one{color:#b35900}.two{color:#0055aa}svg text{font-size:12px}\n"
        "</style></head><body>\n<h1>Model comparison over " +
        std::to_string(input.rows.size()) + " runs</h1>\n";
    html +=
        "<p>Each point is a run. Model 2 minus model 1: positive tSNR and adjusted R&sup2; "
        "differences, and negative BIC differences, favour model 2.</p>\n";
    html += "<h2 id=\"strips\">Per-run medians and shares</h2>\n";
    html += stripPlot("median tSNR per model",
                      {{"model 1", "median_tsnr_model1", "#b35900"},
                       {"model 2", "median_tsnr_model2", "#0055aa"}},
                      input.rows);
    html += stripPlot("median tSNR difference (model 2 - model 1)",
                      {{"median dtSNR", "median_dtsnr", "#0055aa"}}, input.rows);
    html += stripPlot("median adjusted R2 difference (model 2 - model 1)",
                      {{"median dR2adj", "median_dr2adj", "#0055aa"}}, input.rows);
    html += stripPlot("shares of analysed voxels",
                      {{"dtSNR > 0", "share_dtsnr_positive", "#0055aa"},
                       {"FDR significant", "share_fdr_significant", "#2a7f2a"},
                       {"BIC favours 2", "share_dbic_negative", "#7a2a7f"}},
                      input.rows);
    html += "<h2 id=\"ranking\">Ranking of the models by run</h2>\n" + rankingTable(input.rows);
    html += "<h2 id=\"sanity\">Runs outside the sanity limits</h2>\n" + sanityTable(input.rows);
    html += "<h2 id=\"failures\">Failed runs</h2>\n";
    // Failures are listed as given, in the order runGroupLevel read their records.
    if (input.failures.empty()) {
        html += "<p>No run failed.</p>\n";
    } else {
        html += "<table><tr><th>run</th><th>error</th></tr>\n";
        for (const FailedRun& failure : input.failures) {
            html += "<tr><td>" + escaped(failure.run) + "</td><td>" + escaped(failure.error) +
                    "</td></tr>\n";
        }
        html += "</table>\n";
    }
    html += "<h2 id=\"maps\">Group maps</h2>\n";
    // The sentence appears only when no map was written; notes below still explain any space that
    // was skipped.
    if (input.maps.empty()) html += "<p>No group maps: the runs share no template space.</p>\n";
    for (const GroupMap& map : input.maps) {
        html += "<p>" + escaped(map.file.generic_string()) + " (" + std::to_string(map.runs) +
                " runs)</p>\n";
    }
    for (const std::string& note : input.notes) html += "<p>" + escaped(note) + "</p>\n";
    return html + "</body></html>\n";
}

}  // namespace host::bids
