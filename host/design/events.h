#pragma once
// A run's events as BIDS stores them (*_events.tsv): onset and duration in seconds from the start
// of the run's first volume, the condition in trial_type and, when present, a modulation that
// scales each event. Other columns are carried along unread.

#include <string>
#include <vector>

#include "host/design/tsv_table.h"

namespace host::design {

struct Event {
    double onset = 0.0;     // seconds; may be negative (before the first volume)
    double duration = 0.0;  // seconds; 0 is an impulse
    double modulation = 1.0;
    std::string trialType;
};

// The condition given to every event of a file without a trial_type column.
inline constexpr const char* kSingleCondition = "trial";

// The events of a table. Throws DesignError naming the file, the column and the line for a missing
// onset or duration column, an onset or duration that is not a number (n/a included), a negative
// duration, a modulation that is not a number, and a trial_type that is n/a, empty or holds a
// double quote (it becomes a predictor name).
std::vector<Event> readEvents(const TsvTable& table);

// The conditions of the events, sorted by name, each once.
std::vector<std::string> conditionsOf(const std::vector<Event>& events);

}  // namespace host::design
