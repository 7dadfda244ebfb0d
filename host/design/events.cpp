/*
 * Turns the rows of an events table into Event values, checking each field, and lists the distinct
 * conditions. readEvents needs the onset and duration columns and reads trial_type and modulation
 * only when the table has them. conditionsOf works on the events that readEvents returns.
 */
#include "host/design/events.h"

#include <algorithm>
#include <optional>

#include "host/design/design_error.h"

namespace host::design {
namespace {

double requiredNumber(const TsvTable& table, std::size_t row, std::size_t column) {
    const std::optional<double> value = table.number(row, column);
    // A cell that holds no number, n/a included, is an error here. Only a missing modulation
    // column gives the default of 1.
    if (!value) {
        throw DesignError(table.where(row, column) + ": expected a number, found n/a");
    }
    return *value;
}

std::string trialTypeAt(const TsvTable& table, std::size_t row, std::size_t column) {
    const std::string& name = table.text(row, column);
    if (name.empty() || isNotAvailable(name) || name.find('"') != std::string::npos) {
        throw DesignError(table.where(row, column) + ": expected a condition name, found \"" +
                          name + "\"");
    }
    return name;
}

}  // namespace

std::vector<Event> readEvents(const TsvTable& table) {
    const std::size_t onset = table.require("onset");
    const std::size_t duration = table.require("duration");
    const std::optional<std::size_t> trialType = table.find("trial_type");
    const std::optional<std::size_t> modulation = table.find("modulation");
    std::vector<Event> events;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        Event event;
        event.onset = requiredNumber(table, row, onset);
        event.duration = requiredNumber(table, row, duration);
        // A duration of zero passes, as an impulse. Onset has no such check, so an event may start
        // before the first volume.
        if (event.duration < 0.0) {
            throw DesignError(table.where(row, duration) +
                              ": expected a duration of 0 or more seconds, found " +
                              table.text(row, duration));
        }
        if (modulation) event.modulation = requiredNumber(table, row, *modulation);
        // Without a trial_type column, every event falls under the single condition
        // kSingleCondition.
        event.trialType = trialType ? trialTypeAt(table, row, *trialType) : kSingleCondition;
        events.push_back(std::move(event));
    }
    return events;
}

std::vector<std::string> conditionsOf(const std::vector<Event>& events) {
    std::vector<std::string> names;
    for (const Event& event : events) names.push_back(event.trialType);
    // Sorting and then unique drops duplicates: b, a, b gives a, b. No events give an empty list.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace host::design
