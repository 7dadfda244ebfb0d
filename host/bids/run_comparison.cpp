/*
 * Takes one run from its files to its derivative outputs. compareRun makes a fresh working folder.
 * produce then builds the designs with the settings' design maker and runs the plug-in on them,
 * with a RunMetrics listener collecting the saved maps' values. It then copies the designs, maps,
 * optional report and statistics into the run's folder and writes its one-row summary last.
 * Whether the run succeeds or fails, compareRun removes the working folder and writes the captured
 * log. On failure it removes the summary and rethrows; on success it removes an earlier failure
 * record, which recordFailure writes separately.
 */
#include "host/bids/run_comparison.h"

#include <sstream>

#include "contract/dialog_parameters.h"
#include "host/bids/derivative_maps.h"
#include "host/bids/output_files.h"
#include "host/bids/run_metrics.h"
#include "host/bids/run_statistics.h"
#include "host/commands/compare_command.h"
#include "host/commands/plugin_session.h"
#include "host/files/atomic_file.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;

// A tab or line break would split the failure TSV's cells or row, so each one becomes a space.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// The last problem the session reported (a message box or a note of the host), to name in the
// failure; the whole log is kept in the run's log file.
std::string lastProblem(const std::string& log) {
    std::istringstream lines(log);
    std::string line, problem;
    // Keeps the last matching line, not the first. When no line matches, the suffix is empty and
    // the failure text reads unchanged.
    while (std::getline(lines, line)) {
        if (line.rfind("message box: ", 0) == 0 || line.rfind("quorvis: ", 0) == 0) problem = line;
    }
    return problem.empty() ? "" : " (" + problem + ")";
}

// The design files under their derivative names: <run>_desc-<model>_design.<extension>.
void keepDesignFile(const fs::path& file, const BoldRun& run, const fs::path& folder) {
    // An empty result from readExisting means the file was not there to copy, so the run fails
    // naming that file.
    const auto bytes = readExisting(file);
    if (!bytes) throw RunFailure(file.string() + ": the design file was not written");
    writeIfChanged(folder / designFileName(run, file.stem().string(), file.extension().string()),
                   *bytes);
}

// The report names the files as the plug-in saved them in the working folder; the dataset keeps
// them under its own names.
std::string withDerivativeNames(std::string html, const fs::path& work, const BoldRun& run) {
    // Each search resumes past the inserted text, so a replacement that itself contains `from` is
    // not replaced again, which would otherwise loop without end.
    const auto replaceAll = [&html](const std::string& from, const std::string& to) {
        for (std::size_t at = html.find(from); at != std::string::npos;
             at = html.find(from, at + to.size())) {
            html.replace(at, from.size(), to);
        }
    };
    for (const MapKind& kind : comparisonMaps()) {
        // The report holds full working-folder paths, so the whole path is swapped for the bare
        // derivative file name.
        replaceAll((work / kind.savedName).string(), statmapName(run.outputName(), kind));
    }
    for (const char* model : {kModel1Name, kModel2Name}) {
        replaceAll((work / (std::string(model) + ".sdm")).string(),
                   designFileName(run, model, ".sdm"));
    }
    replaceAll(statsJsonIn(work).string(), run.outputName().prefix() + "_stats.json");
    return html;
}

// The preprocessed run within its dataset, as the outputs name their source.
std::string sourcePath(const BoldRun& run) {
    return (run.folder / run.bold.filename()).generic_string();
}

// The statmaps of the maps the plug-in saved (an F map is missing when the models have equally
// many predictors).
void keepMaps(const fs::path& work, const BoldRun& run, const fs::path& folder) {
    // One sidecar object is reused for every map. Sources stays the same throughout. Design is set
    // for a map of a single model and erased for any other, so a map never inherits the design of
    // the map before it.
    nlohmann::ordered_json about;
    about["Sources"] = {sourcePath(run)};
    for (const MapKind& kind : comparisonMaps()) {
        const fs::path saved = work / kind.savedName;
        if (!fs::exists(saved)) continue;
        if (kind.model == kModel1Name || kind.model == kModel2Name) {
            about["Design"] = designFileName(run, kind.model, ".sdm");
        } else {
            about.erase("Design");
        }
        writeStatmap(saved, folder / statmapName(run.outputName(), kind), kind, about);
    }
}

// Runs the comparison through the plug-in as `quorvis compare` does; its log goes to `log`.
bool comparePlugin(const BoldRun& run, const fs::path& work, const ComparisonSettings& settings,
                   RunMetrics& metrics, std::ostringstream& log) {
    CompareArguments compare;
    compare.run = run.bold.string();
    compare.model1 = (work / (std::string(kModel1Name) + ".sdm")).string();
    compare.model2 = (work / (std::string(kModel2Name) + ".sdm")).string();
    Options options;
    options.run = compare.run;
    options.pluginPath = settings.pluginPath;
    options.statsFdrQ = settings.fdrQ;
    options.report = settings.report;
    options.parameters = compareParameters(compare);
    options.tasks = {contract::kStartTask};
    options.listeners = {&metrics};
    // The session's output and error streams both go into the one log. The comparison counts as
    // successful only when the session returns kExitSuccess.
    return runSession(std::move(options), SessionStreams{log, log}) == kExitSuccess;
}

void produce(const BoldRun& run, const ComparisonSettings& settings, const fs::path& work,
             std::ostringstream& log) {
    const fs::path folder = settings.outputDir / runFolder(run);
    // The designs are built first, because comparePlugin points the plug-in at model1 and model2
    // .sdm files in the working folder.
    RunDesigns designs = settings.designs(run, work);
    for (const std::string& note : designs.notes) log << "design: " << note << "\n";
    RunMetrics metrics(run.mask);
    if (!comparePlugin(run, work, settings, metrics, log)) {
        // The message names the log file, which compareRun writes after catching this.
        throw RunFailure(run.bold.string() + ": the comparison failed" + lastProblem(log.str()) +
                         "; its log: " + (settings.outputDir / logPath(run)).string());
    }
    // Design files are copied only after the comparison has succeeded, so a failed comparison
    // leaves earlier outputs as they were.
    for (const char* model : {kModel1Name, kModel2Name}) {
        keepDesignFile(work / (std::string(model) + ".sdm"), run, folder);
    }
    for (const fs::path& companion : designs.companions) keepDesignFile(companion, run, folder);
    keepMaps(work, run, folder);
    // On a duplicate key, later cells win: design cells first, then metrics, then statistics.
    SummaryRow row = entityCells(run.name);
    for (auto& [key, value] : designs.cells) row[key] = value;
    for (auto& [key, value] : metrics.cells()) row[key] = value;
    if (settings.report) {
        const fs::path page =
            work / (std::string(kModel2Name) + "_vs_" + kModel1Name + "_report.html");
        const auto html = readExisting(page);
        if (!html) throw RunFailure(run.bold.string() + ": the comparison wrote no report");
        writeIfChanged(folder / (run.outputName().prefix() + "_report.html"),
                       withDerivativeNames(*html, work, run));
    }
    if (settings.fdrQ) {
        const auto text = readExisting(statsJsonIn(work));
        if (!text) throw RunFailure(run.bold.string() + ": the statistics wrote no JSON");
        // Malformed statistics JSON makes parse throw a std::exception, which compareRun records
        // as this run's failure.
        const nlohmann::json stats = nlohmann::json::parse(*text);
        for (auto& [key, value] : statisticsCells(stats)) row[key] = value;
        writeIfChanged(folder / (run.outputName().prefix() + "_stats.json"),
                       derivativeStats(stats, run.outputName()).dump(2) + "\n");
    }
    // The summary is written last, so it exists only when every output before it was written
    // without a throw.
    writeIfChanged(settings.outputDir / summaryPath(run), summaryTsv({row}));
}

}  // namespace

std::string designFileName(const BoldRun& run, const std::string& model,
                           const std::string& extension) {
    BidsName name = run.outputName().with("desc", model);
    name.suffix = "design";
    name.extension = extension;
    return name.fileName();
}

fs::path runFolder(const BoldRun& run) {
    return run.folder;
}

fs::path logPath(const BoldRun& run) {
    return fs::path("logs") / (run.outputName().prefix() + "_log.txt");
}

fs::path failurePath(const BoldRun& run) {
    return fs::path("logs") / (run.outputName().prefix() + "_failure.tsv");
}

fs::path summaryPath(const BoldRun& run) {
    return run.folder / (run.outputName().prefix() + "_summary.tsv");
}

void compareRun(const BoldRun& run, const ComparisonSettings& settings) {
    // The working folder sits inside the run's own output folder, hidden by a leading dot and
    // named by the run's prefix, so two runs that share a folder get separate working folders.
    const fs::path work =
        settings.outputDir / runFolder(run) / ("." + run.outputName().prefix() + ".work");
    std::ostringstream log;
    std::string failure;
    try {
        // Removing the folder first clears anything an interrupted earlier call left behind.
        fs::remove_all(work);
        fs::create_directories(work);
        produce(run, settings, work, log);
    } catch (const std::exception& error) {
        failure = error.what();
        log << "quorvis bids: " << failure << "\n";
    }
    // Errors during cleanup are ignored, so they can neither replace the run's own outcome nor
    // stop the log from being written.
    std::error_code ignored;
    fs::remove_all(work, ignored);
    // The log is written on both paths. On failure it includes the line appended in the catch
    // block.
    writeIfChanged(settings.outputDir / logPath(run), log.str());
    if (!failure.empty()) {
        removeIfPresent(settings.outputDir / summaryPath(run));
        // Rethrows as a RunFailure carrying only the message text, whatever type of exception was
        // caught.
        throw RunFailure(failure);
    }
    // Only a success clears an earlier failure record.
    removeIfPresent(settings.outputDir / failurePath(run));
}

void recordFailure(const BoldRun& run, const fs::path& outputDir, const std::string& message) {
    // The header, then one row: the run's prefix, its source path and the message flattened to one
    // line.
    writeIfChanged(outputDir / failurePath(run),
                   std::string(kFailureHeader) + run.outputName().prefix() + "\t" +
                       sourcePath(run) + "\t" + oneLine(message) + "\n");
}

}  // namespace host::bids
