/*
 * Builds the top-level CLI11 parser for the generic form, then adds the compare, design and bids
 * subcommands, and parses argv into a CommandLine. Generic options are first gathered as raw text
 * in RawOptions, then checked into Options. The design and bids subcommands refuse generic-form
 * inputs and return their own arguments instead. A CLI11 parse error, or help or version, returns
 * an exit status with nothing to run; UsageError is printed and gives the usage status.
 */
#include "host/cli/command_line.h"

#include <CLI/CLI.hpp>

#include "contract/dialog_parameters.h"
#include "host/commands/compare_command.h"
#include "host/commands/version.h"
#include "host/document/fmr_document.h"
#include "host/listeners/comparison_report_output.h"
#include "host/listeners/comparison_stats.h"
#include "host/listeners/map_previews.h"

namespace host {
namespace {

constexpr const char* kDescription =
    "quorvis: a small stand-in host for Tandrel-kit plug-ins. It opens RUN as the current FMR\n"
    "document, loads the plug-in, stands in for its dialog (parameters, file dialogs), runs each\n"
    "--task as one dialog action and writes the plug-in's log pane to standard output, followed\n"
    "by a summary of the files saved. `quorvis compare` does the common case in one command.";

constexpr const char* kFooter =
    "Examples:\n"
    "  quorvis compare run1.nii.gz run1_task.sdm run1_motion.sdm\n"
    "      every map of the two designs, beside the SDM files\n"
    "  quorvis compare run1.nii.gz run1_task.sdm run1_motion.sdm --maps tSNR3,R2adj3,Fmap \\\n"
    "          --residuals 1,2 --preview\n"
    "      three comparison maps with PNG previews, and both confound-cleaned runs\n"
    "  quorvis --set sdmfile1=run1_task.sdm --set sdmfile2=run1_motion.sdm \\\n"
    "          --set Fmap=1 --set R2adj3=1 --task start run1.nii.gz\n"
    "      the generic form: dialog parameters one by one, then the action \"start\"\n"
    "  quorvis design --bold run1_bold.nii.gz --events run1_events.tsv \\\n"
    "          --confounds run1_desc-confounds_timeseries.tsv --model2 task+motion=full+high_pass\n"
    "      the two designs from the run's BIDS files, in designs/\n"
    "  quorvis --task choose_sdm --pick design.sdm --print-params run1.nii.gz\n"
    "  quorvis bids data/study out participant --nprocs 2\n"
    "      every run of a BIDS dataset's preprocessed derivatives, as a BIDS App\n"
    "  quorvis compare --help, quorvis design --help, quorvis bids --help\n"
    "\n"
    "Exit status: 0 every step succeeded; 1 the plug-in refused or failed, showed a message box,\n"
    "or a host service failed (a file or preview it could not write); 2 a usage error, or a run\n"
    "or plug-in that cannot be read.";

// What the option table fills, before the values are checked.
struct RawOptions {
    std::string run;
    std::string pluginPath;
    std::vector<std::string> settings;
    std::vector<std::string> tasks;
    std::vector<std::string> picks;
    bool printParameters = false;
    // Parsed by parseHostVersion in checked(), so a bad --host-version is a usage error.
    std::string hostVersion = "3.0.0";
};

void addGenericForm(CLI::App& app, RawOptions& raw) {
    app.add_option("RUN", raw.run,
                   "the current document: a 4D NIfTI run (.nii, .nii.gz) or an .fmr document "
                   "written by quorvis; without it there is no current document")
        ->type_name("PATH");
    // TakeLast: when --plugin is repeated, only the last path counts.
    app.add_option("--plugin", raw.pluginPath,
                   "the plug-in library (default: Tandrel.so beside quorvis)")
        ->type_name("PATH")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // expected(1) with no extra args makes each --set take exactly one value, so the next word is
    // not read as a second value. TakeAll keeps every occurrence in order.
    app.add_option("--set", raw.settings, "sets a dialog parameter (repeatable)")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--task", raw.tasks,
                   "sets the parameter \"task\" and runs the plug-in's action (repeatable, run "
                   "in order), e.g. choose_sdm or start")
        ->type_name("TASK")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--pick", raw.picks,
                   "the answer of the next file dialog (repeatable); without one a terminal is "
                   "asked, otherwise the dialog is cancelled")
        ->type_name("PATH")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--print-params", raw.printParameters,
                 "prints every dialog parameter as NAME=VALUE after the tasks");
    app.add_option("--host-version", raw.hostVersion, "the version the host reports to the plug-in")
        ->type_name("X.Y.Z")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
        ->capture_default_str();
}

// An empty run means there is no current document. A runtime_error from documentPathFor becomes a
// UsageError, so an unreadable RUN path exits 2.
void checkRunPath(const std::string& run) {
    if (run.empty()) return;
    try {
        documentPathFor(run);
    } catch (const std::runtime_error& error) {
        throw UsageError(error.what());
    }
}

Options checked(const RawOptions& raw) {
    Options options;
    options.run = raw.run;
    options.pluginPath = raw.pluginPath;
    options.printParameters = raw.printParameters;
    options.hostVersion = parseHostVersion(raw.hostVersion);
    try {
        for (const std::string& setting : raw.settings) {
            const std::size_t equals = setting.find('=');
            // A setting with no '=' or with an empty name is refused. An empty value is allowed:
            // "a=" sets a to the empty string.
            if (equals == std::string::npos || equals == 0) {
                throw UsageError("--set " + setting + ": expected NAME=VALUE");
            }
            options.parameters.set(setting.substr(0, equals), setting.substr(equals + 1));
        }
        // Each task is set on a throwaway DialogParameters only so that a task text it refuses
        // becomes a usage error before anything runs; options.parameters is not touched.
        DialogParameters trial;
        for (const std::string& task : raw.tasks) trial.set(contract::kTaskParameter, task);
    } catch (const ParameterError& error) {
        throw UsageError(error.what());
    }
    options.tasks = raw.tasks;
    for (const std::string& pick : raw.picks) {
        // The limit is kMaxParameterText, so a longer path is refused here rather than when the
        // dialog answers.
        if (pick.size() > kMaxParameterText) {
            throw UsageError("--pick: the path has " + std::to_string(pick.size()) +
                             " characters; a file dialog returns at most 511");
        }
        options.picks.push_back(pick);
    }
    checkRunPath(options.run);
    return options;
}

// The compare form: its arguments fill the dialog, and the action is "start".
void useCompareForm(Options& options, const RawOptions& raw, const CompareArguments& compare) {
    // A top-level RUN was given as well as compare's own arguments.
    if (!raw.run.empty()) {
        throw UsageError("compare: unexpected argument \"" + raw.run +
                         "\"; compare takes RUN SDM1 SDM2 and its options");
    }
    if (!raw.settings.empty() || !raw.tasks.empty() || !raw.picks.empty()) {
        throw UsageError(
            "compare fills the dialog and runs \"start\" itself; --set, --task and --pick belong "
            "to the generic form");
    }
    // Each output that compare asks for must be built into this binary; otherwise the request is a
    // usage error before the run starts.
    if (compare.preview && !previewsAvailable()) {
        throw UsageError("--preview: this build of quorvis makes no previews");
    }
    if (compare.stats && !statsAvailable()) {
        throw UsageError("--stats: this build of quorvis makes no statistics");
    }
    if (compare.report && !reportsAvailable()) {
        throw UsageError("--report: this build of quorvis makes no reports");
    }
    checkRunPath(compare.run);
    options.run = compare.run;
    // statsFdrQ is set only with --stats, so it stays empty, and no statistics are made,
    // otherwise.
    if (compare.stats) options.statsFdrQ = compare.fdrQ;
    options.parameters = compareParameters(compare);
    options.tasks = {contract::kStartTask};
    options.preview = compare.preview;
    options.report = compare.report;
}

}  // namespace

HostVersion parseHostVersion(const std::string& text) {
    const std::size_t first = text.find('.');
    // The second dot is searched for only after a first one, so for example "3.0" ends in the
    // error. "3.0.0" gives {3, 0, 0}.
    const std::size_t second = first == std::string::npos ? first : text.find('.', first + 1);
    if (second != std::string::npos) {
        const auto major = parseInteger(text.substr(0, first));
        const auto minor = parseInteger(text.substr(first + 1, second - first - 1));
        const auto patch = parseInteger(text.substr(second + 1));
        if (major && minor && patch) return HostVersion{*major, *minor, *patch};
    }
    throw UsageError("--host-version " + text + ": expected X.Y.Z with three integers");
}

CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
    CLI::App app(kDescription, "quorvis");
    app.footer(kFooter);
    app.set_version_flag("--version", std::string("quorvis ") + kQuorvisVersion +
                                          ", a stand-in host for Tandrel-kit plug-ins");
    RawOptions raw;
    addGenericForm(app, raw);
    CompareArguments compare;
    // The subcommand references are kept so that parsed() can tell, after parsing, which form was
    // used.
    const CLI::App& compareCommand = addCompareCommand(app, compare);
    DesignArguments design;
    const CLI::App& designCommand = addDesignCommand(app, design);
    BidsArguments bids;
    const CLI::App& bidsCommand = addBidsCommand(app, bids);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints help, the version or the error. Status 0, from help or version, gives
        // success with nothing to run; any other status is a usage error.
        const int status = app.exit(error, out, err);
        return CommandLine{std::nullopt, status == 0 ? kExitSuccess : kExitUsage, std::nullopt};
    }
    try {
        // design is checked first, then bids; only when neither was parsed do the generic options
        // get checked.
        if (designCommand.parsed()) {
            if (!raw.run.empty() || !raw.settings.empty() || !raw.tasks.empty() ||
                !raw.picks.empty()) {
                throw UsageError(
                    "design builds designs without the plug-in; RUN, --set, --task "
                    "and --pick belong to the generic form");
            }
            return CommandLine{std::nullopt, kExitSuccess, design};
        }
        if (bidsCommand.parsed()) {
            if (!raw.run.empty() || !raw.settings.empty() || !raw.tasks.empty() ||
                !raw.picks.empty()) {
                throw UsageError(
                    "bids runs a session per run itself; RUN, --set, --task and "
                    "--pick belong to the generic form");
            }
            // --plugin falls through to the top-level app, so its value is copied into the bids
            // arguments here.
            bids.pluginPath = raw.pluginPath;
            return CommandLine{std::nullopt, kExitSuccess, std::nullopt, std::move(bids)};
        }
        Options options = checked(raw);
        // compare replaces the checked generic options with its own run, parameters and the single
        // "start" task.
        if (compareCommand.parsed()) useCompareForm(options, raw, compare);
        return CommandLine{std::move(options), kExitSuccess, std::nullopt};
    } catch (const UsageError& error) {
        err << "quorvis: " << error.what() << "\n";
        return CommandLine{std::nullopt, kExitUsage, std::nullopt};
    }
}

}  // namespace host
