/*
 * Runs the bids subcommand on parsed arguments. The participant level is either run in this
 * process through runParticipantLevel, or replaced by an sbatch script whose tasks run this
 * executable again with absolute paths and the same selection. The group level joins what earlier
 * participant runs wrote. runBidsCommand turns exceptions into exit statuses: 1 for write errors
 * and 2 for other runtime errors.
 */
#include "host/cli/bids_command.h"

#include <filesystem>

#include "host/bids/bids_filter.h"
#include "host/bids/group_level.h"
#include "host/bids/output_files.h"
#include "host/bids/participant_level.h"
#include "host/bids/run_designer.h"
#include "host/bids/slurm_script.h"
#include "host/bids/summary_table.h"
#include "host/commands/exit_status.h"
#include "host/files/atomic_file.h"
#include "host/services/module_loader.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace host::bids;

// Copies the arguments into the participant settings. Each label is normalised by
// participantLabel, and the derivatives folder defaults to BIDS_DIR/derivatives/fmriprep. The FDR
// level is set only when statistics are on; otherwise the settings keep their own value.
bids::ParticipantSettings participantSettings(const BidsArguments& arguments) {
    ParticipantSettings settings;
    LayoutQuery& query = settings.query;
    query.bidsDir = arguments.bidsDir;
    query.derivativesDir = arguments.derivatives.empty()
                               ? query.bidsDir / "derivatives" / "fmriprep"
                               : fs::path(arguments.derivatives);
    for (const std::string& label : arguments.participantLabels) {
        query.participants.push_back(participantLabel(label));
    }
    query.task = arguments.task;
    query.space = arguments.space;
    if (!arguments.filterFile.empty()) query.filter = BidsFilter::read(arguments.filterFile);
    settings.comparison.outputDir = arguments.outputDir;
    settings.comparison.pluginPath = arguments.pluginPath;
    settings.comparison.designs = designMakerFor(arguments.model1, arguments.model2);
    if (!arguments.noStats) settings.comparison.fdrQ = arguments.fdrQ;
    settings.comparison.report = !arguments.noReport;
    settings.processes = arguments.processes;
    return settings;
}

std::string absolute(const std::string& path) {
    // Resolved against the current directory now, so that cluster jobs started from another
    // directory find the same files.
    return fs::absolute(path).lexically_normal().string();
}

// The command line of one level as the cluster runs it: absolute paths, the same selection.
std::vector<std::string> levelCommand(const BidsArguments& arguments, const std::string& level) {
    // The participant command leaves out --participant-label because the script appends each
    // task's labels itself.
    std::vector<std::string> command = {executableFolder() + "quorvis"};
    if (!arguments.pluginPath.empty()) {
        command.insert(command.end(), {"--plugin", absolute(arguments.pluginPath)});
    }
    command.insert(command.end(),
                   {"bids", absolute(arguments.bidsDir), absolute(arguments.outputDir), level});
    // The group level takes only the output folder, so the selection options are not passed to it.
    if (level == "group") return command;
    command.insert(
        command.end(),
        {"--derivatives", absolute(participantSettings(arguments).query.derivativesDir.string()),
         "--model1", arguments.model1, "--model2", arguments.model2, "--nprocs",
         std::to_string(arguments.processes)});
    if (arguments.noReport) command.push_back("--no-report");
    if (arguments.noStats) {
        command.push_back("--no-stats");
    } else {
        // The FDR level is formatted by cell(), so it carries six significant digits; 0.05 becomes
        // "0.05".
        command.insert(command.end(), {"--fdr-q", cell(arguments.fdrQ)});
    }
    if (arguments.task) command.insert(command.end(), {"--task", *arguments.task});
    if (arguments.space) command.insert(command.end(), {"--space", *arguments.space});
    if (!arguments.filterFile.empty()) {
        command.insert(command.end(), {"--bids-filter-file", absolute(arguments.filterFile)});
    }
    return command;
}

int writeSlurmScript(const BidsArguments& arguments, std::ostream& out, std::ostream& err) {
    const ParticipantSettings settings = participantSettings(arguments);
    std::vector<std::string> participants;
    for (const BoldRun& run : findRuns(settings.query)) {
        const std::string label = run.name.get("sub").value_or("");
        // Only consecutive duplicates are dropped, so each participant appears once only if
        // findRuns lists its runs together.
        if (participants.empty() || participants.back() != label) participants.push_back(label);
    }
    SlurmRequest request;
    request.participants = participants;
    request.chunk = static_cast<std::size_t>(arguments.chunk);
    request.participantCommand = levelCommand(arguments, "participant");
    request.groupCommand = levelCommand(arguments, "group");
    request.logFolder = fs::path(absolute(arguments.outputDir)) / "logs" / "slurm";
    request.cpusPerTask = arguments.processes;
    // The script is built before any folder is created, so a SlurmError leaves nothing behind on
    // disk.
    const std::string script = slurmScript(request);
    // sbatch does not create the folder of a job's log, so it must exist before the first task.
    fs::create_directories(request.logFolder);
    if (arguments.writeSlurm.empty()) {
        out << script;
    } else {
        writeIfChanged(arguments.writeSlurm, script);
        // The owner gets execute permission, which is added to the permissions the file already
        // has.
        fs::permissions(arguments.writeSlurm, fs::perms::owner_exec, fs::perm_options::add);
        // Ceiling division, matching slurmScript's chunking: five participants with chunk 2 give 3
        // tasks.
        const std::size_t tasks = (participants.size() + request.chunk - 1) / request.chunk;
        err << "quorvis bids: wrote " << arguments.writeSlurm << ": " << participants.size()
            << " participants in " << tasks << " array task(s), then the group level; submit "
            << "it with: sbatch " << arguments.writeSlurm << "\n";
    }
    return kExitSuccess;
}

int runLevel(const BidsArguments& arguments, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
    const bool slurm = arguments.slurmArray || !arguments.writeSlurm.empty();
    if (arguments.level == "group") {
        // Both slurm options only describe the participant level, so passing either with group is
        // a usage error.
        if (slurm)
            throw UsageError("--slurm-array and --write-slurm belong to the participant level");
        if (!arguments.participantLabels.empty() || arguments.task || arguments.space ||
            !arguments.filterFile.empty()) {
            err << "quorvis bids: the group level takes every run in " << arguments.outputDir
                << "; the run selection options are left out\n";
        }
        runGroupLevel(arguments.outputDir, out);
        return kExitSuccess;
    }
    if (slurm) return writeSlurmScript(arguments, out, err);
    const LevelResult result =
        runParticipantLevel(participantSettings(arguments), err, errIsTerminal);
    // The run and failure counts both come from the participant level's result.
    out << "quorvis bids: " << result.runs - result.failed << " of " << result.runs
        << " runs compared into " << arguments.outputDir;
    if (result.failed > 0) {
        out << "; " << result.failed << " failed (see "
            << (fs::path(arguments.outputDir) / "logs").string() << "/*_failure.tsv)";
    }
    out << "\n";
    // Any failed run gives exit status 1 even though the other runs were written.
    return result.failed == 0 ? kExitSuccess : kExitFailure;
}

}  // namespace

int runBidsCommand(const BidsArguments& arguments, std::ostream& out, std::ostream& err,
                   bool errIsTerminal) {
    // WriteError is caught first, so a file that could not be written exits 1 rather than 2, the
    // status every other runtime error gets.
    try {
        return runLevel(arguments, out, err, errIsTerminal);
    } catch (const WriteError& error) {
        err << "quorvis bids: " << error.what() << "\n";
        return kExitFailure;
    } catch (const std::runtime_error& error) {
        // Usage, layout, filter and script errors: nothing was compared.
        err << "quorvis bids: " << error.what() << "\n";
        return kExitUsage;
    }
}

}  // namespace host
