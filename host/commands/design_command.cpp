/*
 * Builds the two designs of a run and reports them. addDesignCommand declares the options with
 * CLI11 and fills a DesignArguments. runDesignCommand turns them into a RunDesignRequest, hands it
 * to design::designRun together with readRunHeader, and prints the run's timing, conditions,
 * columns and written files. A WriteError ends the command with kExitFailure, and any other
 * std::runtime_error ends it with kExitUsage.
 */
#include "host/commands/design_command.h"

#include <CLI/CLI.hpp>
#include <sstream>

#include "host/commands/exit_status.h"
#include "host/design/design_error.h"
#include "host/design/run_designs.h"
#include "host/files/atomic_file.h"
#include "host/run/nifti_io.h"
#include "platform/native_path.h"

namespace host {
namespace {

constexpr const char* kModelHelp =
    "sets joined by +: task, none (the constant alone), motion=basic|power2|derivatives|full, "
    "wm_csf=..., global_signal=..., high_pass, compcor=anat_combined|anat_separated|temporal:K "
    "(needs high_pass), scrub=FD,DVARS, non_steady_state, cols=NAME,PREFIX*,...; presets "
    "simple, scrubbing, compcor";

constexpr const char* kDesignFooter =
    "Writes OUT_DIR/<run>_model-1.sdm and <run>_model-2.sdm, each with a .tsv copy (a header\n"
    "row of column names) and a .json sidecar of every input, choice and column; <run> is the\n"
    "run's file name without _bold.nii.gz. Task columns come first (one per condition), then the\n"
    "confounds (each demeaned over the run), then the constant. Example:\n"
    "  quorvis design --bold sub-01_task-nback_bold.nii.gz \\\n"
    "      --events sub-01_task-nback_events.tsv \\\n"
    "      --confounds sub-01_task-nback_desc-confounds_timeseries.tsv \\\n"
    "      --model1 task --model2 task+motion=full+high_pass+wm_csf --out-dir designs\n"
    "  quorvis compare sub-01_task-nback_bold.nii.gz designs/sub-01_task-nback_model-1.sdm \\\n"
    "      designs/sub-01_task-nback_model-2.sdm";

// The time unit code of NIfTI-1's packed xyzt_units.
constexpr int kTimeUnitMask = 0x38;

std::string seconds(double value) {
    std::ostringstream text;
    text.precision(9);
    text << value << " s";
    return text.str();
}

// The pieces of every --conditions value are kept in the order given, across values. An empty
// piece is refused, and the message quotes the whole list it came from.
std::vector<std::string> conditionList(const std::vector<std::string>& lists) {
    std::vector<std::string> names;
    for (const std::string& list : lists) {
        for (std::string& name : design::splitAt(list, ',')) {
            if (name.empty()) throw UsageError("--conditions " + list + ": an empty name");
            names.push_back(std::move(name));
        }
    }
    return names;
}

// The hrf name, the na-fill choice and the condition lists are parsed here, before designRun reads
// any file. Each model carries its label and the option it came from.
design::RunDesignRequest requestFor(const DesignArguments& arguments) {
    design::RunDesignRequest request;
    request.run = arguments.bold;
    request.events = arguments.events;
    request.confounds = arguments.confounds;
    // Both timing values stay optional: an empty one leaves the choice to the sidecar and header,
    // as the option help describes.
    request.timing = {arguments.repetitionTime, arguments.sliceTimeRef};
    request.hrf = design::parseHrfModel(arguments.hrf);
    request.conditions = conditionList(arguments.conditions);
    request.naFill = design::parseNaFill(arguments.naFill);
    request.models = {{"model-1", arguments.model1, "--model1"},
                      {"model-2", arguments.model2, "--model2"}};
    request.outDir = platform::nativePath(arguments.outDir);
    return request;
}

// The m-th entry of result.files belongs to the m-th design, so files must have at least as many
// entries as designs. The SDM is printed with its full path, the .tsv and .json by file name only,
// and the notes come last.
void report(const design::RunDesignResult& result, const std::string& hrf, std::ostream& out) {
    const design::RunTiming& timing = result.timing;
    out << "run " << result.runName << ": " << timing.frames.count << " volumes, TR "
        << seconds(timing.frames.repetitionTime) << " (" << timing.repetitionTimeSource
        << "), first volume at " << seconds(timing.frames.first) << " (" << timing.firstFrameSource
        << ")\n";
    if (!result.conditions.empty()) {
        out << "conditions:";
        for (const std::string& condition : result.conditions) out << " " << condition;
        out << " (" << hrf << " response)\n";
    }
    for (std::size_t m = 0; m < result.designs.size(); ++m) {
        const design::Design& design = result.designs[m];
        out << design.label << " (" << design.model.text << "): " << design.columns.size()
            << " columns, FirstConfoundPredictor " << design.firstConfoundPredictor << ":";
        for (const design::DesignColumn& column : design.columns) out << " " << column.name;
        out << "\n  wrote " << platform::utf8Text(result.files[m].sdm) << ", "
            << platform::utf8Text(result.files[m].tsv.filename()) << ", "
            << platform::utf8Text(result.files[m].json.filename()) << "\n";
    }
    for (const std::string& note : result.notes) out << "note: " << note << "\n";
}

}  // namespace

// Reads only the shape of the NIfTI run and returns the volume count, the repetition time and the
// time-unit bits of xyzt_units. runDesignCommand passes this function to designRun rather than
// calling it.
design::RunHeader readRunHeader(const std::string& run) {
    const RunShape shape = readNiftiRunShape(run);
    return {shape.nrOfVolumes, shape.geometry.repetitionTime,
            shape.geometry.xyztUnits & kTimeUnitMask};
}

CLI::App& addDesignCommand(CLI::App& app, DesignArguments& arguments) {
    CLI::App& design = *app.add_subcommand(
        "design",
        "builds the designs of model 1 and model 2 for a run from its BIDS events, its "
        "confounds table and its JSON sidecar, as SDM files for `quorvis compare`");
    design.footer(kDesignFooter);
    design
        .add_option("--bold", arguments.bold,
                    "the run: a 4D NIfTI file (.nii, .nii.gz); its header gives the number of "
                    "volumes, its *_bold.json sidecars (BIDS inheritance) the timing")
        ->type_name("PATH")
        ->required();
    design
        .add_option("--events", arguments.events,
                    "the BIDS events (*_events.tsv: onset, duration, trial_type, modulation)")
        ->type_name("PATH");
    design
        .add_option("--confounds", arguments.confounds,
                    "the confounds table (*_desc-confounds_timeseries.tsv)")
        ->type_name("PATH");
    // --model1 defaults to "task", shown in --help by capture_default_str. --model2 has no default
    // and is required.
    design.add_option("--model1", arguments.model1, std::string("model 1: ") + kModelHelp)
        ->type_name("SETS")
        ->capture_default_str();
    design.add_option("--model2", arguments.model2, "model 2, as --model1")
        ->type_name("SETS")
        ->required();
    design.add_option("--out-dir", arguments.outDir, "the folder to write to (made when missing)")
        ->type_name("PATH")
        ->capture_default_str();
    design.add_option("--hrf", arguments.hrf, "the response: spm or glover")
        ->type_name("NAME")
        ->capture_default_str();
    design
        .add_option("--conditions", arguments.conditions,
                    "the trial types to model, comma-separated, in this order (default: every "
                    "trial_type, sorted by name)")
        ->type_name("LIST")
        ->expected(1)
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    design
        .add_option("--na-fill", arguments.naFill,
                    "what a first-row n/a of a confound becomes: zero, or next (the second "
                    "row's value)")
        ->type_name("CHOICE")
        ->capture_default_str();
    // add_option_function stores into the optional only when the option is given. An absent --tr
    // therefore stays empty, which a plain double could not tell apart from a given value.
    design
        .add_option_function<double>(
            "--tr", [&arguments](const double& value) { arguments.repetitionTime = value; },
            "the repetition time in seconds, overriding the sidecar and the header")
        ->type_name("SECONDS");
    // Stays empty unless given, like --tr, so the default of 0 and the sidecar's StartTime are
    // applied after parsing.
    design
        .add_option_function<double>(
            "--slice-time-ref",
            [&arguments](const double& value) { arguments.sliceTimeRef = value; },
            "when each volume was acquired, as a fraction of the TR (default 0, the start); "
            "the sidecar's StartTime takes precedence")
        ->type_name("FRACTION");
    return design;
}

// WriteError is caught first, so a file that cannot be written ends with 1. Every other
// std::runtime_error, UsageError included, ends with 2.
int runDesignCommand(const DesignArguments& arguments, std::ostream& out, std::ostream& err) {
    try {
        const design::RunDesignRequest request = requestFor(arguments);
        report(design::designRun(request, readRunHeader), arguments.hrf, out);
        return kExitSuccess;
    } catch (const WriteError& error) {
        err << "quorvis design: " << error.what() << "\n";
        return kExitFailure;
    } catch (const std::runtime_error& error) {
        err << "quorvis design: " << error.what() << "\n";
        return kExitUsage;
    }
}

}  // namespace host
