/*
 * Reads a tab-separated file whole and parses it into a header of distinct, non-empty column names
 * and rows of exactly as many cells. Cells stay text until number() converts one. That gives none
 * for n/a and otherwise throws, naming the cell's file, column and line. Callers look a column up
 * once with find or require, then read cells by row and column index.
 */
#include "host/design/tsv_table.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/design/design_error.h"
#include "platform/native_path.h"

namespace host::design {
namespace {

std::string withoutCarriageReturn(std::string line) {
    // getline splits on LF only, so a CRLF file leaves a CR on each line, which is removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

// Empty parts are kept: two adjacent tabs give an empty cell, and an empty text gives one empty
// part. At npos, substr takes the rest of the text.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

TsvTable TsvTable::read(const std::string& path) {
    // Binary mode keeps CRs in the text, so parse removes them the same way on every platform.
    std::ifstream file(platform::nativePath(path), std::ios::binary);
    if (!file) {
        throw DesignError(path + ": cannot open: " + std::strerror(errno));
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) throw DesignError(path + ": cannot be read");
    return parse(text.str(), path);
}

TsvTable TsvTable::parse(const std::string& text, const std::string& path) {
    TsvTable table;
    table.path_ = path;
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(withoutCarriageReturn(line));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Only trailing blank lines were dropped. A blank line inside the data still counts as a row
    // and fails the cell count, unless the table has one column.
    if (lines.empty()) throw DesignError(path + ": the file is empty; expected a header row");
    table.columns_ = splitAt(lines.front(), '\t');
    for (std::size_t c = 0; c < table.columns_.size(); ++c) {
        const std::string& name = table.columns_[c];
        if (name.empty()) {
            throw DesignError(path + ": line 1: column " + std::to_string(c + 1) +
                              " has no name (is the file tab-separated?)");
        }
        for (std::size_t before = 0; before < c; ++before) {
            if (table.columns_[before] == name) {
                throw DesignError(path + ": line 1: the column name \"" + name +
                                  "\" appears twice");
            }
        }
    }
    for (std::size_t l = 1; l < lines.size(); ++l) {
        std::vector<std::string> row = splitAt(lines[l], '\t');
        if (row.size() != table.columns_.size()) {
            throw DesignError(path + ": line " + std::to_string(l + 1) + ": expected " +
                              std::to_string(table.columns_.size()) +
                              " tab-separated cells as in the header, found " +
                              std::to_string(row.size()));
        }
        table.rows_.push_back(std::move(row));
    }
    return table;
}

std::optional<std::size_t> TsvTable::find(const std::string& column) const {
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c] == column) return c;
    }
    return std::nullopt;
}

std::size_t TsvTable::require(const std::string& column) const {
    if (const auto found = find(column)) return *found;
    throw DesignError(path_ + ": no column \"" + column + "\"");
}

std::optional<double> TsvTable::number(std::size_t row, std::size_t column) const {
    const std::string& cell = rows_[row][column];
    // Blanks around a number, as some writers pad their columns, are not part of it.
    const std::size_t begin = cell.find_first_not_of(' ');
    const std::size_t end = cell.find_last_not_of(' ');
    // Only spaces are trimmed; an all-space cell becomes empty and is refused below.
    const std::string text = begin == std::string::npos ? "" : cell.substr(begin, end - begin + 1);
    if (isNotAvailable(text)) return std::nullopt;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not take a leading '+', so it is skipped here; a lone "+" then leaves
    // nothing and is refused.
    if (first != last && *first == '+') ++first;
    double value = 0.0;
    const auto [stop, error] = std::from_chars(first, last, value);
    // Rejects trailing text such as "1.5s", values out of double's range, and "inf" or "nan",
    // which from_chars accepts but which are not finite.
    if (text.empty() || error != std::errc() || stop != last || !std::isfinite(value)) {
        throw DesignError(where(row, column) + ": expected a number or n/a, found \"" + cell +
                          "\"");
    }
    return value;
}

std::string TsvTable::where(std::size_t row, std::size_t column) const {
    return path_ + ": column \"" + columns_[column] + "\", line " + std::to_string(row + 2);
}

}  // namespace host::design
