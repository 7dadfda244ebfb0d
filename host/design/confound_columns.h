#pragma once
// The confound columns of a model, taken from a preprocessing confounds table
// (*_desc-confounds_timeseries.tsv, one row per volume) and made ready for a design: each set's
// columns by their usual names, a missing first value filled, every column demeaned over the run.

#include <string>
#include <vector>

#include "host/design/model_expression.h"
#include "host/design/tsv_table.h"

namespace host::design {

// What a first-row "n/a" becomes (derivative columns and framewise measures have no value for the
// first volume): 0, or the column's value at the second volume.
enum class NaFill { zero, next };

std::string naFillName(NaFill fill);  // "zero" or "next"
// Throws DesignError listing the choices for any other name.
NaFill parseNaFill(const std::string& name);

struct ConfoundColumn {
    std::string name;  // the table's column name, or "spike_<volume>" for a scrubbed volume
    std::string set;   // the set that asked for it, as written in the model (e.g. motion=full)
    std::vector<double> values;  // one per volume, mean 0
};

// The table's column names each set stands for, in the order the model gives the sets (a column
// asked for by two sets comes once, with the first). Throws DesignError naming the file, the set
// and the column for a column the table lacks, a prefix nothing matches, or fewer CompCor
// components than asked for.
std::vector<std::pair<std::string, std::string>> confoundNames(const std::vector<ConfoundSet>& sets,
                                                               const TsvTable& table);

// The prepared confound columns of `sets` for a run of `volumes` volumes. Throws DesignError
// naming the file, the column and the line for a row count other than `volumes`, an n/a other
// than in the first row (or in the second, when it would fill the first), and a cell that is not
// a number; and for the errors of confoundNames.
std::vector<ConfoundColumn> confoundColumns(const std::vector<ConfoundSet>& sets,
                                            const TsvTable& table, int volumes, NaFill fill);

}  // namespace host::design
