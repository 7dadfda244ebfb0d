/*
 * Parses the "bold" query of a filter file into per-entity conditions and tests run names against
 * them. parse walks each key once: the fixed keys are only validated and then dropped, and every
 * other key is mapped to its short entity key and stored as a Condition. read only loads the
 * file's bytes and hands them to parse. accepts checks a run against the stored conditions in
 * order and stops at the first one that fails.
 */
#include "host/bids/bids_filter.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace host::bids {
namespace {

using nlohmann::json;

// Empty text is not digits, so sameLabel compares it as a plain string.
bool isDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Run and echo are indices: "01" and 1 are the same run.
bool sameLabel(const std::string& key, const std::string& wanted, const std::string& label) {
    // Both sides must be all digits before the numeric compare: "01" against "1" gives 1 == 1 and
    // matches, while "1a" against "1" is compared as text and fails.
    if ((key == "run" || key == "echo") && isDigits(wanted) && isDigits(label)) {
        return std::stoull(wanted) == std::stoull(label);
    }
    return wanted == label;
}

// An integer becomes its decimal text, so 3 in the file becomes "3". Floats, booleans and objects
// are refused, and the message shows the value found.
std::string labelOf(const json& value, const std::string& where) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<long long>());
    throw FilterError(where + ": expected a label (a string or an integer), found " + value.dump());
}

// What a key other than an entity must say about a functional BOLD NIfTI file.
std::optional<std::vector<std::string>> fixedKey(const std::string& key) {
    if (key == "datatype") return std::vector<std::string>{"func"};
    if (key == "suffix") return std::vector<std::string>{"bold"};
    if (key == "extension") return std::vector<std::string>{".nii.gz", "nii.gz", ".nii", "nii"};
    return std::nullopt;
}

}  // namespace

BidsFilter BidsFilter::read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FilterError(path.string() + ": cannot read the filter file");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path.string());
}

BidsFilter BidsFilter::parse(const std::string& text, const std::string& source) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::parse_error& error) {
        throw FilterError(source + ": not valid JSON: " + error.what());
    }
    if (!document.is_object()) throw FilterError(source + ": expected a JSON object of queries");
    BidsFilter filter;
    const auto bold = document.find("bold");
    if (bold == document.end()) return filter;
    if (!bold->is_object()) {
        throw FilterError(source + ": \"bold\" must be an object of entity filters");
    }
    for (const auto& [name, value] : bold->items()) {
        const std::string where = source + ": \"bold\": \"" + name + "\"";
        Condition condition;
        std::vector<std::string> labels;
        // A null value sets absent with no labels, and a list must give at least one label. The
        // bare string "*" leaves the labels empty, which accepts later reads as "present with any
        // label".
        if (value.is_null()) {
            condition.absent = true;
        } else if (value.is_array()) {
            for (const json& member : value) labels.push_back(labelOf(member, where));
            if (labels.empty()) throw FilterError(where + ": an empty list matches no run");
        } else if (!(value.is_string() && value.get<std::string>() == "*")) {
            labels.push_back(labelOf(value, where));
        }
        if (const auto fixed = fixedKey(name)) {
            // A fixed key is accepted only when it is not null and names at least one label, each
            // from the allowed set. So "suffix": "bold" passes, while "suffix": null or "*"
            // throws.
            const bool fits = !condition.absent &&
                              std::all_of(labels.begin(), labels.end(),
                                          [&](const std::string& label) {
                                              return std::find(fixed->begin(), fixed->end(),
                                                               label) != fixed->end();
                                          }) &&
                              !labels.empty();
            if (!fits) {
                throw FilterError(where + ": this tool reads only functional BOLD NIfTI runs; " +
                                  value.dump() + " selects none");
            }
            // Fixed keys add no condition, because findRuns already keeps only preprocessed bold
            // NIfTI files.
            continue;
        }
        // Long names are stored under their short key ("session" becomes "ses"), so accepts can
        // look them up in the parsed file name directly.
        const auto key = entityKey(name);
        if (!key) throw FilterError(where + ": not a BIDS entity of functional files");
        condition.key = *key;
        condition.labels = std::move(labels);
        filter.conditions_.push_back(std::move(condition));
    }
    return filter;
}

bool BidsFilter::accepts(const BidsName& name) const {
    for (const Condition& condition : conditions_) {
        // The description entity is always read as missing. A desc condition of null therefore
        // passes every run, and any other desc condition rejects every run.
        const auto label = condition.key == "desc" ? std::nullopt : name.get(condition.key);
        if (condition.absent) {
            if (label) return false;
            continue;
        }
        if (!label) return false;
        // Empty labels without absent is the "*" case: the entity only has to be present.
        if (condition.labels.empty()) continue;
        const bool any = std::any_of(
            condition.labels.begin(), condition.labels.end(),
            [&](const std::string& wanted) { return sameLabel(condition.key, wanted, *label); });
        if (!any) return false;
    }
    return true;
}

}  // namespace host::bids
