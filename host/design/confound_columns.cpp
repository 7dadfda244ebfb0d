/*
 * Turns confound sets into prepared columns. A Selection maps each set to table column names, each
 * tagged with the set's text, and a column asked for twice keeps its first tag and position.
 * confoundColumns checks the row count and reads each named column, filling a first-row n/a. It
 * then appends one spike column per flagged volume of each scrub set and demeans every column.
 */
#include "host/design/confound_columns.h"

#include <algorithm>
#include <array>
#include <optional>

#include "host/design/design_error.h"

namespace host::design {
namespace {

using NamedColumns = std::vector<std::pair<std::string, std::string>>;  // column, set

const std::vector<std::string> kMotion = {"trans_x", "trans_y", "trans_z",
                                          "rot_x",   "rot_y",   "rot_z"};

// The columns of motion, wm_csf and global_signal: the base series, then as the option asks
// their temporal derivatives, their squares and the squares of the derivatives.
std::vector<std::string> expansions(const std::vector<std::string>& bases,
                                    const std::string& option) {
    // Names are grouped by suffix. motion=derivatives gives the six base names, then the six
    // "_derivative1" names (12). full gives 24.
    std::vector<const char*> suffixes = {""};
    if (option == "derivatives" || option == "full") suffixes.push_back("_derivative1");
    if (option == "power2" || option == "full") suffixes.push_back("_power2");
    if (option == "full") suffixes.push_back("_derivative1_power2");
    std::vector<std::string> names;
    for (const char* suffix : suffixes) {
        for (const std::string& base : bases) names.push_back(base + suffix);
    }
    return names;
}

std::vector<std::string> withPrefix(const TsvTable& table, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& column : table.columns()) {
        // A column shorter than the prefix never matches, and an empty prefix matches every
        // column.
        if (column.compare(0, prefix.size(), prefix) == 0) names.push_back(column);
    }
    return names;
}

class Selection {
  public:
    explicit Selection(const TsvTable& table) : table_(table) {}

    void add(const ConfoundSet& set) {
        // set_ must be set before dispatching, because take tags columns with it and every error
        // message quotes it.
        set_ = set.text();
        if (set.name == "motion") return exact(expansions(kMotion, set.option));
        if (set.name == "wm_csf") return exact(expansions({"csf", "white_matter"}, set.option));
        if (set.name == "global_signal") return exact(expansions({"global_signal"}, set.option));
        // high_pass fails without any cosine column, while non_steady_state may match none;
        // designNotes reports that case.
        if (set.name == "high_pass") return prefix("cosine", true);
        if (set.name == "non_steady_state") return prefix("non_steady_state_outlier", false);
        if (set.name == "compcor") return compcor(set.option);
        if (set.name == "cols") {
            for (const std::string& name : splitAt(set.option, ',')) {
                if (name.back() == '*') {
                    prefix(name.substr(0, name.size() - 1), true);
                } else {
                    exact({name});
                }
            }
        }
        // scrub adds spike columns made from the data, not columns of the table.
    }

    const NamedColumns& names() const { return names_; }

  private:
    void take(const std::string& column) {
        // The search is linear over names taken so far. A repeat is dropped, so the first set's
        // tag and position stand.
        const bool seen = std::any_of(names_.begin(), names_.end(),
                                      [&](const auto& named) { return named.first == column; });
        if (!seen) names_.emplace_back(column, set_);
    }

    void exact(const std::vector<std::string>& columns) {
        for (const std::string& column : columns) {
            if (!table_.find(column)) {
                throw DesignError(table_.path() + ": no column \"" + column + "\", which " + set_ +
                                  " needs");
            }
            take(column);
        }
    }

    void prefix(const std::string& start, bool required) {
        const std::vector<std::string> columns = withPrefix(table_, start);
        if (columns.empty() && required) {
            throw DesignError(table_.path() + ": no column starting with \"" + start +
                              "\", which " + set_ + " needs");
        }
        for (const std::string& column : columns) take(column);
    }

    void compcor(const std::string& option) {
        // The option reads "kind:count", e.g. "temporal:5" takes the first five t_comp_cor_
        // columns in table order. Any kind other than temporal or anat_separated uses a_comp_cor_.
        const std::size_t colon = option.find(':');
        const std::string kind = option.substr(0, colon);
        const std::string count = option.substr(colon + 1);
        std::vector<std::string> prefixes = {"a_comp_cor_"};
        if (kind == "temporal") prefixes = {"t_comp_cor_"};
        if (kind == "anat_separated") prefixes = {"c_comp_cor_", "w_comp_cor_"};
        // anat_separated applies the count to each prefix on its own, so "anat_separated:3" takes
        // three c_comp_cor_ and three w_comp_cor_ columns.
        for (const std::string& start : prefixes) {
            std::vector<std::string> columns = withPrefix(table_, start);
            // "all" takes every match but still fails when there is none.
            const std::size_t wanted = count == "all" ? columns.size() : std::stoul(count);
            if (columns.empty() || columns.size() < wanted) {
                throw DesignError(table_.path() + ": " + set_ + " asks for " +
                                  (count == "all" ? std::string("the") : count) + " \"" + start +
                                  "XX\" columns, the file has " + std::to_string(columns.size()));
            }
            columns.resize(wanted);
            for (const std::string& column : columns) take(column);
        }
    }

    const TsvTable& table_;
    NamedColumns names_;
    std::string set_;
};

void checkRowCount(const TsvTable& table, int volumes) {
    if (table.rowCount() != static_cast<std::size_t>(volumes)) {
        throw DesignError(table.path() + ": " + std::to_string(table.rowCount()) +
                          " rows of confounds, the run has " + std::to_string(volumes) +
                          " volumes; expected one row per volume");
    }
}

// The column's values with a first-row n/a filled; n/a anywhere else is an error.
std::vector<double> filledColumn(const TsvTable& table, std::size_t column, NaFill fill) {
    std::vector<double> values(table.rowCount());
    for (std::size_t row = 0; row < values.size(); ++row) {
        const std::optional<double> value = table.number(row, column);
        if (value) {
            values[row] = *value;
        } else if (row > 0 || (fill == NaFill::next && values.size() < 2)) {
            throw DesignError(table.where(row, column) +
                              ": n/a; only the first volume may lack a value");
        }
    }
    // With next, the first value copies the second: n/a, 0.12, 0.08 becomes 0.12, 0.12, 0.08
    // before demeaning.
    if (!table.number(0, column) && fill == NaFill::next) {
        const std::optional<double> next = table.number(1, column);
        if (!next) {
            throw DesignError(table.where(1, column) +
                              ": n/a; --na-fill next needs a value in the second row");
        }
        values[0] = *next;
    }
    return values;
}

void demean(std::vector<double>& values) {
    double sum = 0.0;
    for (double value : values) sum += value;
    // The mean includes the filled first value. A spike over 100 volumes becomes 0.99 at its
    // volume and -0.01 elsewhere.
    const double mean = sum / static_cast<double>(values.size());
    for (double& value : values) value -= mean;
}

// One spike column per volume whose framewise displacement or std_dvars exceeds its limit; the
// first volume's n/a exceeds nothing.
std::vector<ConfoundColumn> spikeColumns(const TsvTable& table, const ConfoundSet& set) {
    // The option reads "fd,dvars", e.g. "0.5,1.5": a volume is flagged when framewise_displacement
    // > 0.5 or std_dvars > 1.5. A value equal to its limit is not flagged.
    const std::vector<std::string> limits = splitAt(set.option, ',');
    const std::array<std::pair<std::size_t, double>, 2> measures = {{
        {table.require("framewise_displacement"), std::stod(limits[0])},
        {table.require("std_dvars"), std::stod(limits[1])},
    }};
    std::vector<ConfoundColumn> spikes;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        const bool over = std::any_of(measures.begin(), measures.end(), [&](const auto& m) {
            const std::optional<double> value = table.number(row, m.first);
            return value && *value > m.second;
        });
        if (!over) continue;
        std::vector<double> spike(table.rowCount(), 0.0);
        spike[row] = 1.0;
        // The spike name uses the zero-based row, so the first volume gives "spike_0".
        spikes.push_back({"spike_" + std::to_string(row), set.text(), std::move(spike)});
    }
    return spikes;
}

}  // namespace

std::string naFillName(NaFill fill) {
    // Any value other than next is named "zero".
    return fill == NaFill::next ? "next" : "zero";
}

NaFill parseNaFill(const std::string& name) {
    if (name == "zero") return NaFill::zero;
    if (name == "next") return NaFill::next;
    throw DesignError("--na-fill: unknown choice \"" + name + "\"; the choices are zero, next");
}

NamedColumns confoundNames(const std::vector<ConfoundSet>& sets, const TsvTable& table) {
    Selection selection(table);
    for (const ConfoundSet& set : sets) selection.add(set);
    return selection.names();
}

std::vector<ConfoundColumn> confoundColumns(const std::vector<ConfoundSet>& sets,
                                            const TsvTable& table, int volumes, NaFill fill) {
    checkRowCount(table, volumes);
    std::vector<ConfoundColumn> columns;
    // Named columns come first, in the order the sets are given. Spike columns follow.
    for (const auto& [name, set] : confoundNames(sets, table)) {
        columns.push_back({name, set, filledColumn(table, table.require(name), fill)});
    }
    for (const ConfoundSet& set : sets) {
        if (set.name != "scrub") continue;
        for (ConfoundColumn& spike : spikeColumns(table, set)) {
            // Two scrub sets that flag the same volume give one spike column, tagged with the
            // first set.
            const bool seen = std::any_of(columns.begin(), columns.end(),
                                          [&](const auto& c) { return c.name == spike.name; });
            if (!seen) columns.push_back(std::move(spike));
        }
    }
    for (ConfoundColumn& column : columns) demean(column.values);
    return columns;
}

}  // namespace host::design
