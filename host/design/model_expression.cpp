/*
 * Parses a model expression by splitting it at '+'. Each term is a preset, which expands into its
 * own terms, the task or none flag, or a confound set whose option is checked and normalised. Sets
 * with equal name and normalised option are kept once, in first-seen order. parse then applies the
 * rules that span terms. Every error goes through fail, which prefixes the option name and the
 * whole text.
 */
#include "host/design/model_expression.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "host/design/design_error.h"
#include "host/design/tsv_table.h"

namespace host::design {
namespace {

struct Preset {
    const char* name;
    const char* expansion;
};

constexpr std::array<Preset, 3> kPresets = {{
    {"simple", "motion=full+wm_csf=basic+high_pass"},
    {"scrubbing", "motion=full+wm_csf=full+high_pass+scrub=0.2,3"},
    {"compcor", "motion=full+high_pass+compcor=anat_combined:all"},
}};

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const char* name) { return value == name; });
}

bool positiveNumber(const std::string& text) {
    double value = 0.0;
    // from_chars must consume the whole text, so "0.5mm" fails. The value must also be finite and
    // above zero, so "inf" and "0" fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
           std::isfinite(value) && value > 0.0;
}

bool compcorCount(const std::string& text) {
    if (text == "all") return true;
    // Allowing at most three digits keeps stoi within int range. "0" and "000" fail the > 0 test,
    // while "05" passes as 5.
    return !text.empty() && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           std::stoi(text) > 0;
}

class Parser {
  public:
    Parser(const std::string& text, const std::string& option) : option_(option) {
        model_.text = text;
    }

    ModelExpression parse() {
        for (const std::string& term : splitAt(model_.text, '+')) addTerm(term, false);
        // "none" sets only none_, so "none" alone yields no task and no confound sets: the
        // constant only.
        if (none_ && (model_.task || !model_.confounds.empty())) {
            fail("\"none\" is the constant alone and joins no other set");
        }
        const auto has = [&](const char* name) {
            return std::any_of(model_.confounds.begin(), model_.confounds.end(),
                               [&](const ConfoundSet& set) { return set.name == name; });
        };
        if (has("compcor") && !has("high_pass")) {
            fail(
                "compcor needs high_pass in the same model (the CompCor components are computed "
                "from high-pass filtered data); add +high_pass");
        }
        return model_;
    }

  private:
    // [[noreturn]] lets checkedOption end after a fail call without returning a value. A message
    // reads like "--model2 task+foo: unknown set ...".
    [[noreturn]] void fail(const std::string& why) const {
        throw DesignError(option_ + " " + model_.text + ": " + why);
    }

    void addTerm(const std::string& term, bool fromPreset) {
        const std::size_t equals = term.find('=');
        // The name is everything before the first '=' and the option is everything after it, so an
        // option may itself hold '='. A term such as "=full" has an empty name.
        const std::string name = term.substr(0, equals);
        const bool hasOption = equals != std::string::npos;
        const std::string option = hasOption ? term.substr(equals + 1) : "";
        if (name.empty()) fail("empty term; sets are joined by a single +");
        // Only a bare name at the top level can be a preset: "compcor" alone expands to the
        // preset, while "compcor=temporal" is the set. Terms from an expansion are passed with
        // fromPreset true, so they are never expanded again.
        if (!hasOption && !fromPreset) {
            for (const Preset& preset : kPresets) {
                if (name == preset.name) {
                    for (const std::string& part : splitAt(preset.expansion, '+')) {
                        addTerm(part, true);
                    }
                    return;
                }
            }
        }
        if (name == "task" || name == "none") {
            if (hasOption) fail("\"" + name + "\" takes no option");
            (name == "task" ? model_.task : none_) = true;
            return;
        }
        add(ConfoundSet{name, checkedOption(name, option, hasOption)});
    }

    std::string checkedOption(const std::string& name, const std::string& option,
                              bool hasOption) const {
        if (oneOf(name, {"motion", "wm_csf", "global_signal"})) {
            // motion defaults to full, and wm_csf and global_signal default to basic. "motion="
            // with an empty option fails the list check.
            if (!hasOption) return name == "motion" ? "full" : "basic";
            if (oneOf(option, {"basic", "power2", "derivatives", "full"})) return option;
            fail(name + "=" + option + ": expected basic, power2, derivatives or full");
        }
        if (oneOf(name, {"high_pass", "non_steady_state"})) {
            if (hasOption) fail("\"" + name + "\" takes no option");
            return "";
        }
        if (name == "compcor") {
            const std::size_t colon = option.find(':');
            const std::string kind = option.substr(0, colon);
            // The count defaults to all, so "compcor=temporal" is stored as "temporal:all". It
            // then equals an explicit "temporal:all" when sets are deduplicated.
            const std::string count = colon == std::string::npos ? "all" : option.substr(colon + 1);
            if (!oneOf(kind, {"anat_combined", "anat_separated", "temporal"}) ||
                !compcorCount(count)) {
                fail("compcor=" + option +
                     ": expected anat_combined, anat_separated or temporal, then :K (a number of "
                     "components) or :all");
            }
            return kind + ":" + count;
        }
        if (name == "scrub") {
            // Without an option, the limits are 0.5 and 1.5. The stored option is the two limits
            // as written, joined by a comma.
            const std::vector<std::string> limits = splitAt(hasOption ? option : "0.5,1.5", ',');
            if (limits.size() != 2 || !positiveNumber(limits[0]) || !positiveNumber(limits[1])) {
                fail("scrub=" + option +
                     ": expected FD,DVARS, the framewise-displacement limit in mm and the "
                     "std_dvars limit, both positive, e.g. scrub=0.5,1.5");
            }
            return limits[0] + "," + limits[1];
        }
        if (name == "cols") {
            const std::vector<std::string> names = splitAt(option, ',');
            // Each entry must be non-empty and not a lone "*". A prefix such as "rot_*" passes.
            if (std::any_of(names.begin(), names.end(), [](const std::string& column) {
                    return column.empty() || column == "*";
                })) {
                fail("cols=" + option + ": expected column names or prefixes P*, comma-separated");
            }
            return option;
        }
        fail("unknown set \"" + name + "\"; the sets are " + kModelSets);
    }

    void add(const ConfoundSet& set) {
        // Sets compare by name and normalised option. "motion+motion=full" keeps one motion=full
        // set, while motion=basic beside motion=full keeps both.
        if (std::find(model_.confounds.begin(), model_.confounds.end(), set) ==
            model_.confounds.end()) {
            model_.confounds.push_back(set);
        }
    }

    std::string option_;
    ModelExpression model_;
    bool none_ = false;
};

}  // namespace

ModelExpression parseModelExpression(const std::string& text, const std::string& option) {
    return Parser(text, option).parse();
}

}  // namespace host::design
