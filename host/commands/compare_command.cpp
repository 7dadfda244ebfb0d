/*
 * Turns the compare subcommand's arguments into dialog parameters. addCompareCommand declares RUN,
 * SDM1, SDM2 and the options with CLI11 and fills a CompareArguments. compareParameters then sets
 * the two design paths and sets each asked-for map and residual switch to "1". Every refusal is a
 * UsageError, so a wrong map name, model number or design path stops the command before any
 * session starts.
 */
#include "host/commands/compare_command.h"

#include <CLI/CLI.hpp>
#include <charconv>

#include "contract/dialog_parameters.h"
#include "host/commands/exit_status.h"

namespace host {
namespace {

constexpr const char* kMapsHelp =
    "the maps to save, comma-separated (default: all): tSNR1, tSNR2 (tSNR of each model's "
    "confound-cleaned time course), tSNR3 (tSNR of model 2 minus model 1), R2adj1, R2adj2 "
    "(adjusted R2 of each model), R2adj3 (model 2 minus model 1), Fmap (F between the models); "
    "or all, or none";

constexpr const char* kCompareFooter =
    "The maps land beside the SDM files (the comparison maps beside SDM2), the residual runs\n"
    "beside RUN. Example:\n"
    "  quorvis compare data/run1.nii.gz designs/task.sdm designs/task_motion.sdm \\\n"
    "          --maps tSNR3,R2adj3,Fmap --residuals 2 --preview --report\n"
    "  quorvis compare data/run1.nii.gz designs/task.sdm designs/task_motion.sdm --stats";

constexpr const char* kStatsHelp =
    "also checks that the designs are nested and writes, beside the F map, the z, -log10 p and "
    "FDR-thresholded F maps of the F test with degrees of freedom corrected for the run's AR(1) "
    "autocorrelation, the AIC and BIC difference maps and a JSON sidecar; switches on R2adj1 and "
    "R2adj2, from which they are derived (the Windows Quorvis.exe refuses it)";

// Splits every list at its commas, keeps empty pieces and joins all pieces in order. For
// "tSNR3,Fmap" the comma is at 5, giving "tSNR3". Then start is 6, find gives npos, and substr
// takes the rest, "Fmap". An empty list or "a," yields an empty piece, which the callers refuse as
// unknown.
std::vector<std::string> items(const std::vector<std::string>& lists) {
    std::vector<std::string> found;
    for (const std::string& list : lists) {
        std::size_t start = 0;
        while (true) {
            const std::size_t comma = list.find(',', start);
            found.push_back(list.substr(start, comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return found;
}

void switchOn(DialogParameters& parameters, const std::string& name) {
    parameters.set(name, "1");
}

// No --maps at all means "all". "all" switches on every map in the table, and a map's own name
// switches on that map. "none" is accepted but switches nothing, so "--maps none" leaves the maps
// off unless --stats switches some on later. A duplicate only sets "1" again.
void setMaps(DialogParameters& parameters, const std::vector<std::string>& lists) {
    const std::vector<std::string> names =
        lists.empty() ? std::vector<std::string>{"all"} : items(lists);
    for (const std::string& name : names) {
        bool known = name == "all" || name == "none";
        for (const contract::PluginMapName& map : contract::kPluginMapNames) {
            if (name == map.switchName || name == "all") switchOn(parameters, map.switchName);
            known = known || name == map.switchName;
        }
        if (!known) {
            // The list of valid names is built from the same table, so the message stays in step
            // with kPluginMapNames.
            std::string valid = "all, none";
            for (const contract::PluginMapName& map : contract::kPluginMapNames) {
                valid += std::string(", ") + map.switchName;
            }
            throw UsageError("--maps: unknown map \"" + name + "\"; the maps are " + valid);
        }
    }
}

// There is no default here: without --residuals there are no items and nothing is switched. "1"
// picks the first residual switch, "2" the second, and "none" is accepted and does nothing.
void setResiduals(DialogParameters& parameters, const std::vector<std::string>& lists) {
    for (const std::string& model : items(lists)) {
        if (model == "1" || model == "2") {
            switchOn(parameters, contract::kResidualSwitches[model == "1" ? 0 : 1]);
        } else if (model != "none") {
            throw UsageError("--residuals: unknown model \"" + model +
                             "\"; the models are 1 and 2, for example --residuals 1,2");
        }
    }
}

// A ParameterError from the dialog, such as a path it cannot hold, is rethrown as a UsageError so
// it is reported like any other wrong argument.
void setModel(DialogParameters& parameters, const char* name, const std::string& path) {
    try {
        parameters.set(name, path);
    } catch (const ParameterError& error) {
        throw UsageError(error.what());
    }
}

}  // namespace

// from_chars must consume the whole text, and the value must lie strictly between 0 and 1. "0.05"
// passes, while "0.05x", "0" and "1" fail, and a NaN fails the comparison too. CLI11 takes an
// empty return as valid and any other text as the error to show.
std::string fdrLevel(const std::string& text) {
    double q = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), q);
    if (error != std::errc() || end != text.data() + text.size() || !(q > 0.0 && q < 1.0)) {
        return "expected a number between 0 and 1, found \"" + text + "\"";
    }
    return "";
}

CLI::App& addCompareCommand(CLI::App& app, CompareArguments& arguments) {
    CLI::App& compare = *app.add_subcommand(
        "compare",
        "compares two designs on a run: fills the comparison dialog with SDM1 as model 1 and "
        "SDM2 as model 2, switches on the maps and residual runs asked for and runs \"start\"");
    compare.fallthrough();
    compare.footer(kCompareFooter);
    compare
        .add_option("RUN", arguments.run,
                    "the functional run: a 4D NIfTI file (.nii, .nii.gz) or an .fmr document")
        ->type_name("PATH")
        ->required();
    compare.add_option("SDM1", arguments.model1, "the design of model 1, e.g. the task alone")
        ->type_name("PATH")
        ->required();
    compare
        .add_option("SDM2", arguments.model2,
                    "the design of model 2, e.g. the task with confounds such as motion")
        ->type_name("PATH")
        ->required();
    // expected(1) without extra args makes each --maps take exactly one list, and TakeAll keeps
    // every repetition, so "--maps tSNR1 --maps Fmap" gives two lists.
    compare.add_option("--maps", arguments.maps, kMapsHelp)
        ->type_name("LIST")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    compare
        .add_option("--residuals", arguments.residuals,
                    "the models whose confound-cleaned runs to save: 1, 2 or 1,2 (default: none)")
        ->type_name("LIST")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    compare.add_flag("--preview", arguments.preview,
                     "also writes a PNG picture of each saved map: <map file>.png");
    CLI::Option* stats = compare.add_flag("--stats", arguments.stats, kStatsHelp);
    // needs(stats) refuses --fdr-q without --stats, and capture_default_str shows the 0.05 default
    // in --help.
    compare
        .add_option("--fdr-q", arguments.fdrQ,
                    "the false discovery rate of the FDR-thresholded F map, between 0 and 1")
        ->type_name("Q")
        ->capture_default_str()
        ->check(fdrLevel)
        ->needs(stats);
    compare.add_flag("--report", arguments.report,
                     "also writes a one-page HTML report of the comparison beside the F map: "
                     "<SDM2 without extension>_vs_<SDM1 name>_report.html");
    return compare;
}

DialogParameters compareParameters(const CompareArguments& arguments) {
    DialogParameters parameters;
    setModel(parameters, contract::kModelParameters[0], arguments.model1);
    setModel(parameters, contract::kModelParameters[1], arguments.model2);
    setMaps(parameters, arguments.maps);
    // This runs after setMaps, so "--maps none --stats" still switches on R2adj1 and R2adj2, from
    // which the statistics are derived.
    if (arguments.stats) {
        switchOn(parameters, contract::pluginMapName(contract::PluginMap::R2adj1).switchName);
        switchOn(parameters, contract::pluginMapName(contract::PluginMap::R2adj2).switchName);
    }
    setResiduals(parameters, arguments.residuals);
    return parameters;
}

}  // namespace host
