/*
 * Runs the participant level: it finds the BOLD runs, prepares the output dataset, logs how many
 * runs, participants and processes there are, then hands the runs to runJobs. The job callback
 * compares one run and writes a failure record when it throws; the outcome callback reports each
 * finished run to Progress, taking a failed run's message from its record. The returned
 * LevelResult holds the run count and the count of failures Progress saw.
 */
#include "host/bids/participant_level.h"

#include <set>

#include "host/bids/dataset_files.h"
#include "host/bids/output_files.h"
#include "host/bids/progress.h"
#include "host/bids/run_pool.h"
#include "host/bids/summary_table.h"

namespace host::bids {
namespace {

// The message a failed run's record holds; a process that died before writing one gets it now.
std::string failureMessage(const BoldRun& run, const std::filesystem::path& outputDir,
                           const std::string& problem) {
    const auto text = readExisting(outputDir / failurePath(run));
    if (text) {
        // The message is the record's text after its last tab, trailing newlines removed.
        const std::size_t tab = text->find_last_of('\t');
        if (tab != std::string::npos) {
            std::string message = text->substr(tab + 1);
            while (!message.empty() && message.back() == '\n') message.pop_back();
            return message;
        }
    }
    // No record, or one without a tab, means the process ended before recording; a record is
    // written now from the problem the pool reported.
    const std::string message = run.bold.string() + ": the run's process " + problem;
    recordFailure(run, outputDir, message);
    return message;
}

}  // namespace

LevelResult runParticipantLevel(const ParticipantSettings& settings, std::ostream& log,
                                bool terminal) {
    const std::vector<BoldRun> runs = findRuns(settings.query);
    const std::filesystem::path& outputDir = settings.comparison.outputDir;
    prepareOutputDataset(outputDir);
    std::set<std::string> participants;
    // Runs without a sub entity are counted together as one participant named "".
    for (const BoldRun& run : runs) participants.insert(run.name.get("sub").value_or(""));
    log << "quorvis bids: " << runs.size() << (runs.size() == 1 ? " run" : " runs") << " of "
        << participants.size() << (participants.size() == 1 ? " participant" : " participants")
        << " in " << settings.query.derivativesDir.string() << "; " << settings.processes
        << (settings.processes == 1 ? " process" : " processes") << "\n"
        << std::flush;
    Progress progress(log, terminal, runs.size());
    runJobs(
        runs.size(), settings.processes,
        [&](std::size_t index) {
            // An exception becomes a failure record and status 1, so one failing run leaves the
            // other runs going.
            try {
                compareRun(runs[index], settings.comparison);
                return 0;
            } catch (const std::exception& error) {
                recordFailure(runs[index], outputDir, error.what());
                return 1;
            }
        },
        [&](const JobOutcome& outcome) {
            const BoldRun& run = runs[outcome.index];
            const std::string message =
                outcome.succeeded ? "" : failureMessage(run, outputDir, outcome.problem);
            progress.finished(run.outputName().prefix(), outcome.succeeded, message);
        });
    // Closed once every job has finished, before the failure count is taken for the result.
    progress.close();
    return LevelResult{runs.size(), progress.failed()};
}

}  // namespace host::bids
