#pragma once
// The table with one row per run that a participant level writes (one small TSV per run, so jobs
// never share a file) and the group level joins: the run's entities, the design sizes and what
// the comparison found, with a JSON file describing every column as BIDS describes TSV columns.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/bids/bids_name.h"

namespace host::bids {

struct SummaryColumn {
    std::string name;
    std::string description;
    std::string units;  // empty: none
};

// Every column in order: the entities first, then the measures.
const std::vector<SummaryColumn>& summaryColumns();

// One run's row: column name to cell text. Columns it lacks are "n/a".
using SummaryRow = std::map<std::string, std::string>;

// The entity cells of a run ("sub" ... "space"), "n/a" for entities it lacks.
SummaryRow entityCells(const BidsName& run);

// A number as the table holds it: six significant digits, "n/a" for a value that is not finite.
std::string cell(double value);

// The header line and one line per row, tab-separated.
std::string summaryTsv(const std::vector<SummaryRow>& rows);
// Reads a table written by summaryTsv (or joined from such tables). Throws std::runtime_error
// naming the file and line when a row's cell count differs from the header's.
std::vector<SummaryRow> parseSummaryTsv(const std::string& text, const std::string& source);

// The column descriptions, as the sidecar of every summary table.
nlohmann::ordered_json summaryColumnsJson();

}  // namespace host::bids
