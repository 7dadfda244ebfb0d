/*
 * Builds design matrices from a run's events and confounds tables. Both tables are read and the
 * chosen conditions checked once, at construction, and each build call reuses them. build places
 * one task column per condition, then the confound columns, then a constant column. isNestedIn and
 * designNotes inspect finished designs.
 */
#include "host/design/design_builder.h"

#include <algorithm>

#include "host/design/design_error.h"
#include "host/design/task_regressors.h"

namespace host::design {

std::string columnKindName(ColumnKind kind) {
    switch (kind) {
        case ColumnKind::task:
            return "task";
        case ColumnKind::confound:
            return "confound";
        case ColumnKind::constant:
            return "constant";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

DesignBuilder::DesignBuilder(DesignInputs inputs) : inputs_(std::move(inputs)) {
    if (!inputs_.events.empty()) {
        events_ = readEvents(TsvTable::read(inputs_.events));
        const std::vector<std::string> present = conditionsOf(events_);
        // Without --conditions, every trial_type in the file is used, in the order conditionsOf
        // gives.
        conditions_ = inputs_.conditions.empty() ? present : inputs_.conditions;
        for (const std::string& condition : conditions_) {
            if (std::find(present.begin(), present.end(), condition) == present.end()) {
                std::string known;
                // Builds the comma-separated list of the file's conditions for the error message.
                for (const std::string& name : present) known += (known.empty() ? "" : ", ") + name;
                throw DesignError(inputs_.events + ": no event has trial_type \"" + condition +
                                  "\" (--conditions); the file has " + known);
            }
        }
    }
    if (inputs_.events.empty() && !inputs_.conditions.empty()) {
        throw DesignError("--conditions chooses among the events; give them with --events");
    }
    // confounds_ stays empty without --confounds, which build reports only when a model asks for
    // confound sets.
    if (!inputs_.confounds.empty()) confounds_ = TsvTable::read(inputs_.confounds);
}

Design DesignBuilder::build(const ModelExpression& model, const std::string& label,
                            const std::string& option) const {
    Design design{label, model, {}, 1};
    const FrameTimes& frames = inputs_.timing.frames;
    if (model.task) {
        if (inputs_.events.empty()) {
            throw DesignError(option + " " + model.text + ": task needs the events (--events)");
        }
        // Events are matched by exact trial_type, and columns follow the order of conditions_.
        for (const std::string& condition : conditions_) {
            std::vector<Event> chosen;
            std::copy_if(events_.begin(), events_.end(), std::back_inserter(chosen),
                         [&](const Event& event) { return event.trialType == condition; });
            design.columns.push_back({condition, ColumnKind::task, inputs_.events,
                                      taskRegressor(chosen, frames, hrfShape(inputs_.hrf))});
        }
    }
    // The 1-based position of the first confound column: with three conditions it is 4, and with
    // no task it is 1. Without confounds it points at the constant column.
    design.firstConfoundPredictor = static_cast<int>(design.columns.size()) + 1;
    if (!model.confounds.empty()) {
        if (!confounds_) {
            throw DesignError(option + " " + model.text +
                              ": confound sets need the confounds table (--confounds)");
        }
        for (ConfoundColumn& column :
             confoundColumns(model.confounds, *confounds_, frames.count, inputs_.naFill)) {
            design.columns.push_back(
                {column.name, ColumnKind::confound, column.set, std::move(column.values)});
        }
    }
    // The constant column is always last, with one 1.0 per frame.
    design.columns.push_back({"Constant", ColumnKind::constant, "",
                              std::vector<double>(static_cast<std::size_t>(frames.count), 1.0)});
    return design;
}

bool isNestedIn(const Design& inner, const Design& outer) {
    // Columns are compared by exact values, not by name. Inner {A, Constant} is nested in outer
    // {A, B, Constant}, since both designs end with the same constant column.
    return std::all_of(inner.columns.begin(), inner.columns.end(), [&](const DesignColumn& a) {
        return std::any_of(outer.columns.begin(), outer.columns.end(),
                           [&](const DesignColumn& b) { return a.values == b.values; });
    });
}

std::vector<std::string> designNotes(const Design& design) {
    std::vector<std::string> notes;
    for (const DesignColumn& column : design.columns) {
        // An exact-zero test. A column with no values also counts as zero.
        const bool zero = std::all_of(column.values.begin(), column.values.end(),
                                      [](double value) { return value == 0.0; });
        if (zero) {
            notes.push_back(design.label + ": column \"" + column.name +
                            "\" is 0 throughout the run and explains nothing");
        }
    }
    // The other sets fail when the table lacks their columns; these two may rightly add none.
    for (const ConfoundSet& set : design.model.confounds) {
        if (set.name != "scrub" && set.name != "non_steady_state") continue;
        const bool used =
            std::any_of(design.columns.begin(), design.columns.end(),
                        [&](const DesignColumn& c) { return c.source == set.text(); });
        if (!used) {
            notes.push_back(design.label + ": " + set.text() +
                            (set.name == "scrub" ? " found no volume over its limits"
                                                 : " found no non-steady-state volume"));
        }
    }
    return notes;
}

}  // namespace host::design
