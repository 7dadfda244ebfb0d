#pragma once
// A tab-separated table with a header row, as BIDS stores events and preprocessing tools store
// confound time series: text cells, "n/a" for a missing value, lines ending in LF or CRLF.

#include <optional>
#include <string>
#include <vector>

namespace host::design {

class TsvTable {
  public:
    // Reads the file. Throws DesignError naming the file (and the line) when it cannot be opened,
    // is empty, has an empty or repeated column name, or a row whose cell count differs from the
    // header's. A last line without its line end is read; blank lines at the end are skipped.
    static TsvTable read(const std::string& path);

    // A table from text, for tables that do not come from a file; `path` names it in messages.
    static TsvTable parse(const std::string& text, const std::string& path);

    const std::string& path() const { return path_; }
    const std::vector<std::string>& columns() const { return columns_; }
    std::size_t rowCount() const { return rows_.size(); }

    // The index of a column, or none.
    std::optional<std::size_t> find(const std::string& column) const;
    // The index of a column; throws DesignError naming the file and the column when it is missing.
    std::size_t require(const std::string& column) const;

    const std::string& text(std::size_t row, std::size_t column) const {
        return rows_[row][column];
    }
    // The cell as a number; none for "n/a". Throws DesignError naming the file, the column and the
    // line (the header is line 1) for text that is not a finite decimal number.
    std::optional<double> number(std::size_t row, std::size_t column) const;
    // Where a cell stands, for messages: "<path>: column \"<name>\", line <n>".
    std::string where(std::size_t row, std::size_t column) const;

  private:
    std::string path_;
    std::vector<std::string> columns_;
    std::vector<std::vector<std::string>> rows_;
};

// The parts of `text` between the separators (one more than there are separators).
std::vector<std::string> splitAt(const std::string& text, char separator);

// True for BIDS's marker of a missing value.
inline bool isNotAvailable(const std::string& cell) {
    return cell == "n/a";
}

}  // namespace host::design
