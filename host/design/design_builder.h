#pragma once
// Designs from the files a researcher has for a run: the events (task regressors), the confounds
// table (confound sets) and the run's timing. One builder serves every model of a run: the inputs
// are read once, and two models built from the same inputs share their columns value for value,
// so a model whose sets are part of another's lies exactly in that model's column space.

#include <optional>
#include <string>
#include <vector>

#include "host/design/confound_columns.h"
#include "host/design/events.h"
#include "host/design/hrf.h"
#include "host/design/model_expression.h"
#include "host/design/run_timing.h"
#include "host/design/tsv_table.h"

namespace host::design {

enum class ColumnKind { task, confound, constant };
std::string columnKindName(ColumnKind kind);  // "task", "confound", "constant"

struct DesignColumn {
    std::string name;
    ColumnKind kind;
    std::string source;          // the condition's events, or the confound set that asked for it
    std::vector<double> values;  // one per volume
};

struct Design {
    std::string label;  // e.g. "model-1"
    ModelExpression model;
    std::vector<DesignColumn> columns;  // task columns, confounds, the constant last
    int firstConfoundPredictor = 1;     // 1-based: the first confound, or the constant

    int volumes() const { return static_cast<int>(columns.front().values.size()); }
};

// Everything a design depends on besides its model expression.
struct DesignInputs {
    std::string run;        // the run's path, as given
    std::string events;     // *_events.tsv; empty: none (then no model may ask for task)
    std::string confounds;  // confounds table; empty: none (then no model may ask for confounds)
    BoldSidecar sidecar;
    RunTiming timing;
    HrfModel hrf = HrfModel::spm;
    std::vector<std::string> conditions;  // empty: every trial_type, sorted by name
    NaFill naFill = NaFill::zero;
};

class DesignBuilder {
  public:
    // Reads the events and confounds tables. Throws DesignError for a file that cannot be read,
    // a condition that no event has, and conditions without events.
    explicit DesignBuilder(DesignInputs inputs);

    // The design of `model`; `option` names the model expression in messages. Throws DesignError
    // when the model needs a file that was not given, and for the confound errors.
    Design build(const ModelExpression& model, const std::string& label,
                 const std::string& option) const;

    const DesignInputs& inputs() const { return inputs_; }
    const std::vector<std::string>& conditions() const { return conditions_; }

  private:
    DesignInputs inputs_;
    std::vector<Event> events_;
    std::vector<std::string> conditions_;
    std::optional<TsvTable> confounds_;
};

// True when every column of `inner` is a column of `outer` with the same values: then `inner`'s
// model is nested in `outer`'s.
bool isNestedIn(const Design& inner, const Design& outer);

// The notes a user should see about a design: columns that are zero throughout (a condition
// without events in the run, a constant confound), scrubbing that found no volume to take out,
// non_steady_state without such volumes.
std::vector<std::string> designNotes(const Design& design);

}  // namespace host::design
