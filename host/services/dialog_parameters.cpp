/*
 * Keeps the dialog's parameters as texts by name. Each new value is checked against the
 * 511-character limit, and switches are also checked as decimal integers. Integer reads parse the
 * stored text on every call.
 */
#include "host/services/dialog_parameters.h"

#include <charconv>

#include "contract/dialog_parameters.h"

namespace host {

std::optional<int> parseInteger(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Rejects an empty text, a value out of int range and any trailing character: "12x" stops at
    // the x. A leading plus sign or space is not parsed at all.
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

DialogParameters::DialogParameters() {
    for (const char* name : contract::kTextParameters) values_[name] = "";
    for (const char* name : contract::kOutputSwitches) values_[name] = "0";
}

bool DialogParameters::isSwitch(const std::string& name) {
    for (const char* known : contract::kOutputSwitches) {
        if (name == known) return true;
    }
    return false;
}

void DialogParameters::set(const std::string& name, const std::string& text) {
    if (text.size() > kMaxParameterText) {
        throw ParameterError("parameter \"" + name + "\": the text has " +
                             std::to_string(text.size()) +
                             " characters; a dialog parameter holds at most 511");
    }
    if (isSwitch(name) && !parseInteger(text)) {
        throw ParameterError("parameter \"" + name + "\": expected an integer, found \"" + text +
                             "\"");
    }
    // Any name is accepted, so a name the dialog lacks becomes a new parameter.
    values_[name] = text;
}

std::optional<std::string> DialogParameters::text(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

int DialogParameters::integer(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) return 0;
    // A text that is not a switch, such as a path, reads as 0.
    return parseInteger(found->second).value_or(0);
}

}  // namespace host
