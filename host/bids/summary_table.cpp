/*
 * Defines the summary table's fixed column order: the BIDS entities first, then the measures. It
 * formats numbers for cells, writes rows as TSV in that order and reads such TSV back into rows,
 * and builds the BIDS sidecar that describes each column. Writing always follows summaryColumns().
 * Reading keys each cell by the file's own header, so joined tables read back by column name.
 */
#include "host/bids/summary_table.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace host::bids {
namespace {

// This order is both the order of the entity columns and the set of keys that entityCells fills.
const std::vector<std::string> kEntityColumns = {"sub", "ses",  "task", "acq",
                                                 "run", "echo", "space"};

// Only mean_fd has units; every other column's units stay empty, so the sidecar gives it no
// "Units".
std::vector<SummaryColumn> makeColumns() {
    std::vector<SummaryColumn> columns;
    for (const std::string& key : kEntityColumns) {
        columns.push_back({key, "the run's BIDS entity \"" + key + "\"", ""});
    }
    const std::vector<SummaryColumn> measures = {
        {"n_volumes", "volumes of the run (N)", ""},
        {"p1", "predictors of model 1, the constant included", ""},
        {"p2", "predictors of model 2, the constant included", ""},
        {"df_lost", "degrees of freedom model 2 spends beyond model 1 (p2 - p1)", ""},
        {"spikes", "spike (scrubbing) columns of model 2", ""},
        {"rho", "AR(1) coefficient of the run, from model 2's residuals", ""},
        {"effective_df", "effective denominator degrees of freedom of the F test under AR(1)", ""},
        {"nested", "whether model 1 lies in model 2's column space (true/false)", ""},
        {"analysed_voxels",
         "voxels analysed (time course above 100 throughout, within the "
         "brain mask when there is one)",
         ""},
        {"median_tsnr_model1", "median tSNR of model 1 over the analysed voxels", ""},
        {"median_tsnr_model2", "median tSNR of model 2 over the analysed voxels", ""},
        {"median_dtsnr", "median of tSNR(model 2) - tSNR(model 1)", ""},
        {"iqr_dtsnr", "interquartile range of tSNR(model 2) - tSNR(model 1)", ""},
        {"share_dtsnr_positive", "share of analysed voxels where model 2 has the higher tSNR", ""},
        {"median_dr2adj", "median of adjusted R2(model 2) - adjusted R2(model 1)", ""},
        {"share_fdr_significant",
         "share of analysed voxels where the F test is significant at "
         "the FDR level",
         ""},
        {"share_dbic_negative", "share of analysed voxels where BIC favours model 2", ""},
        {"mean_fd", "mean framewise displacement of the run", "mm"},
    };
    columns.insert(columns.end(), measures.begin(), measures.end());
    return columns;
}

// A trailing tab yields a final empty cell, and an empty line yields one empty cell: "a\tb\t"
// gives {"a", "b", ""}. When no tab is left, tab - start is past the end, and substr stops at the
// string's end.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return cells;
        start = tab + 1;
    }
}

}  // namespace

const std::vector<SummaryColumn>& summaryColumns() {
    // A function-local static, built once on first use, so every caller sees the same vector in
    // the same order.
    static const std::vector<SummaryColumn> columns = makeColumns();
    return columns;
}

SummaryRow entityCells(const BidsName& run) {
    SummaryRow row;
    for (const std::string& key : kEntityColumns) row[key] = run.get(key).value_or("n/a");
    return row;
}

std::string cell(double value) {
    if (!std::isfinite(value)) return "n/a";
    // General format with six significant digits fits easily in 32 characters. For example,
    // 0.123456789 gives "0.123457" and 1234567 gives "1.23457e+06".
    char text[32];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

// Cells follow summaryColumns(); a column missing from a row is written "n/a", and row keys that
// are not columns are not written.
std::string summaryTsv(const std::vector<SummaryRow>& rows) {
    std::string text;
    for (const SummaryColumn& column : summaryColumns()) {
        text += (text.empty() ? "" : "\t") + column.name;
    }
    text += '\n';
    for (const SummaryRow& row : rows) {
        bool first = true;
        for (const SummaryColumn& column : summaryColumns()) {
            const auto found = row.find(column.name);
            text += (first ? "" : "\t") + (found == row.end() ? std::string("n/a") : found->second);
            first = false;
        }
        text += '\n';
    }
    return text;
}

std::vector<SummaryRow> parseSummaryTsv(const std::string& text, const std::string& source) {
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    const std::vector<std::string> header = splitTabs(line);
    std::vector<SummaryRow> rows;
    for (int number = 2; std::getline(in, line); ++number) {
        if (line.empty()) continue;
        const std::vector<std::string> cells = splitTabs(line);
        if (cells.size() != header.size()) {
            throw std::runtime_error(source + ": line " + std::to_string(number) + " has " +
                                     std::to_string(cells.size()) + " cells, the header " +
                                     std::to_string(header.size()));
        }
        SummaryRow row;
        // Keys come from the file's header, not from summaryColumns(), so a column unknown here is
        // still kept in the row.
        for (std::size_t c = 0; c < cells.size(); ++c) row[header[c]] = cells[c];
        rows.push_back(std::move(row));
    }
    return rows;
}

nlohmann::ordered_json summaryColumnsJson() {
    // ordered_json keeps the columns in table order in the sidecar.
    nlohmann::ordered_json json;
    for (const SummaryColumn& column : summaryColumns()) {
        json[column.name]["Description"] = column.description;
        if (!column.units.empty()) json[column.name]["Units"] = column.units;
    }
    return json;
}

}  // namespace host::bids
