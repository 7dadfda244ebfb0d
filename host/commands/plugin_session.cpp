/*
 * Runs one plug-in session. runSession opens the run and builds the HostContext. It attaches the
 * save listeners: the run summary, then previews, statistics and report as asked, then the
 * caller's own. It refuses outputs that would replace the run's sources, loads the plug-in library
 * and drives the plug-in through its tasks. Afterwards it finishes the statistics, prints the
 * summary and writes the report. Creating, initialising, executing and destroying the plug-in all
 * go through callPlugin, so an escaping exception becomes a noted failure.
 */
#include "host/commands/plugin_session.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "contract/dialog_parameters.h"
#include "contract/zorq_plugin_interface.h"
#include "host/document/fmr_document.h"
#include "host/files/atomic_file.h"
#include "host/listeners/comparison_report_output.h"
#include "host/listeners/comparison_stats.h"
#include "host/listeners/map_previews.h"
#include "host/run/nifti_io.h"
#include "host/services/comparison_outputs.h"
#include "host/services/host_context.h"
#include "host/services/module_loader.h"
#include "host/services/run_summary.h"

namespace host {
namespace {

using CreatePluginFunction = ZorqPluginInterface* (*)();
using DescriptorFunction = const char* (*)();

// Calls into the plug-in. An exception it lets escape is a fault of the plug-in, reported and
// taken as a failed call.
bool callPlugin(HostContext& host, const char* operation, const std::function<bool()>& call) {
    // std::exception is caught for its message, and anything else is caught too. Either way the
    // host goes on to destroy the plug-in and unload the library.
    try {
        return call();
    } catch (const std::exception& failure) {
        host.console().note(std::string("the plug-in's ") + operation +
                            " let an exception escape: " + failure.what());
    } catch (...) {
        host.console().note(std::string("the plug-in's ") + operation +
                            " let an unknown exception escape");
    }
    return false;
}

std::string descriptorText(const LoadedLibrary& library, const char* name) {
    const auto function = reinterpret_cast<DescriptorFunction>(library.function(name));
    const char* text = function();
    // A null text becomes an empty string, since building a std::string from a null pointer is
    // undefined.
    return text == nullptr ? "" : text;
}

// Shows what the plug-in says about itself, as a host lists it among its plug-ins.
void showDescriptor(const LoadedLibrary& library, Console& console) {
    console.note("plug-in \"" + descriptorText(library, "getPluginName") + "\" version \"" +
                 descriptorText(library, "getPluginVersion") + "\" by \"" +
                 descriptorText(library, "getAuthor") + "\": \"" +
                 descriptorText(library, "getPluginDescription") + "\"; GUI script \"" +
                 descriptorText(library, "getGUIScript") + "\"; help file \"" +
                 descriptorText(library, "getHelpFile") + "\"");
}

// Creates the plug-in, initialises it and runs the tasks; false when any step failed. The
// plug-in is destroyed before the library is unloaded.
bool drivePlugin(const LoadedLibrary& library, const std::vector<std::string>& tasks,
                 HostContext& host) {
    const auto create = reinterpret_cast<CreatePluginFunction>(library.function("createPlugin"));
    std::unique_ptr<ZorqPluginInterface> plugin;
    // The lambda's true is ignored: success is judged by whether an object exists afterwards. That
    // check also covers an exception thrown by create.
    callPlugin(host, "createPlugin", [&] {
        plugin.reset(create());
        return true;
    });
    if (!plugin) {
        host.console().note(library.path() + ": createPlugin gave no plug-in");
        return false;
    }
    bool succeeded = callPlugin(host, "initPlugin", [&] { return plugin->initPlugin(); });
    // When initPlugin fails no task runs; the note mentions skipped tasks only when there were
    // some.
    if (!succeeded) {
        host.console().note(tasks.empty() ? "the plug-in did not initialise"
                                          : "the plug-in did not initialise; no task was run");
    } else {
        // Each task name is set as the task parameter just before execute. A failed task makes the
        // session fail, but the later tasks still run.
        for (const std::string& task : tasks) {
            host.parameters().set(contract::kTaskParameter, task);
            if (!callPlugin(host, "execute", [&] { return plugin->execute(); })) {
                host.console().note("task \"" + task + "\": the plug-in's execute returned false");
                succeeded = false;
            }
        }
    }
    // Resetting inside callPlugin catches an exception from the destructor. It happens while the
    // library, owned by runSession, is still loaded.
    callPlugin(host, "destructor", [&] {
        plugin.reset();
        return true;
    });
    return succeeded;
}

// Writes the report after the summary; false, with the reason noted, when it cannot be written.
bool writeReport(ComparisonReportOutput& report, const RunSummary& summary,
                 const ComparisonStats* stats, Console& console) {
    try {
        // The statistics are passed only when --stats prepared them. A failure to write is noted
        // and returned as false, which keeps runSession from exiting with 0.
        report.write(summary, stats != nullptr ? stats->statistics() : nullptr, console);
        return true;
    } catch (const std::bad_alloc&) {
        console.note("report: not enough memory to write it");
    } catch (const std::runtime_error& error) {
        console.note(std::string("report: ") + error.what());
    }
    return false;
}

// A comparison whose outputs would replace a file the run was read from is refused before the
// plug-in is even loaded, so that none of its outputs is written either.
bool outputsSpareRunSources(const Options& options, HostContext& host, const ComparisonStats* stats,
                            const ComparisonReportOutput* report) {
    // Only the "start" task with an open document writes comparison outputs, so without both there
    // is nothing to check. With --preview, each statistics output ending in .map also gets a .png,
    // which is checked too.
    const bool compares =
        std::find(options.tasks.begin(), options.tasks.end(), "start") != options.tasks.end();
    if (!compares || !host.document()) return true;
    std::vector<std::string> outputs =
        comparisonOutputs(host.parameters(), *host.document(), options.preview);
    if (stats != nullptr) {
        for (const std::string& path : stats->outputs()) {
            outputs.push_back(path);
            if (options.preview && path.ends_with(".map")) outputs.push_back(path + ".png");
        }
    }
    if (report != nullptr) outputs.push_back(report->path());
    try {
        refuseOutputsOverRunSources(outputs, *host.document());
        return true;
    } catch (const WriteError& error) {
        host.console().note(error.what());
        return false;
    }
}

void printParameters(const DialogParameters& parameters, std::ostream& out) {
    for (const auto& [name, value] : parameters.all()) out << name << "=" << value << "\n";
    // Flushes so the listing is out before runSession returns its status.
    out.flush();
}

}  // namespace

int runSession(Options options, const SessionStreams& streams) {
    Console console(streams.out, streams.err, streams.errIsTerminal);
    std::optional<FmrDocument> document;
    try {
        // Opening the run first means an unreadable run or one too large for memory gives 2 before
        // any plug-in is loaded. No RUN leaves the document empty.
        if (!options.run.empty()) document.emplace(openDocument(options.run));
    } catch (const std::bad_alloc&) {
        console.note(options.run + ": not enough memory to hold the run");
        return kExitUsage;
    } catch (const std::runtime_error& error) {
        console.note(error.what());
        return kExitUsage;
    }

    HostContext host(console, std::move(options.parameters), std::move(document),
                     std::move(options.picks), options.hostVersion, streams.terminal);
    // active lives until runSession returns, across every plug-in call.
    const ActiveHost active(host);
    RunSummary summary;
    // Listeners are added in the order they are told of saves: the summary first, the caller's own
    // last.
    host.addListener(summary);
    std::unique_ptr<SaveListener> previews;
    if (options.preview) {
        previews = makeMapPreviews(console);
        host.addListener(*previews);
    }
    std::unique_ptr<ComparisonStats> stats;
    // Statistics and the report need the run, so without a document --stats and --report are
    // skipped. A failure preparing statistics becomes a fault: the session goes on but cannot end
    // with 0.
    if (options.statsFdrQ && host.document()) {
        try {
            stats = prepareComparisonStats(*options.statsFdrQ, host.parameters(),
                                           host.document()->run(), console);
            host.addListener(*stats);
        } catch (const std::exception& error) {
            host.fault("statistics", error.what());
        }
    }
    std::unique_ptr<ComparisonReportOutput> report;
    if (options.report && host.document()) {
        report = makeComparisonReportOutput(
            host.document()->run(), options.run,
            host.parameters().text(contract::kModelParameters[0]).value_or(""),
            host.parameters().text(contract::kModelParameters[1]).value_or(""));
        host.addListener(report->listener());
    }
    for (SaveListener* listener : options.listeners) host.addListener(*listener);
    // Checked before the library is loaded, so a refused comparison writes none of its outputs.
    if (!outputsSpareRunSources(options, host, stats.get(), report.get())) return kExitFailure;
    bool succeeded = false;
    try {
        // The default plug-in is the one beside the program. library outlives drivePlugin, so the
        // plug-in is destroyed before the library unloads. A ModuleError gives 2.
        const LoadedLibrary library(options.pluginPath.empty()
                                        ? executableFolder() + defaultPluginFileName()
                                        : options.pluginPath);
        showDescriptor(library, console);
        succeeded = drivePlugin(library, options.tasks, host);
    } catch (const ModuleError& error) {
        console.note(error.what());
        return kExitUsage;
    }
    host.checkBusyCursorStopped();
    // Statistics are finished only after a successful plug-in run with no message box. They get
    // the previews listener, which is null without --preview.
    if (stats && succeeded && host.messageBoxCount() == 0) {
        try {
            stats->finish(summary, previews.get());
        } catch (const std::exception& error) {
            host.fault("statistics", error.what());
        }
    }
    if (!summary.empty()) summary.print(streams.out);
    // The report is attempted even when the plug-in failed; with no report, reported counts as
    // true.
    const bool reported = report == nullptr || writeReport(*report, summary, stats.get(), console);
    if (options.printParameters) printParameters(host.parameters(), streams.out);
    const bool clean =
        succeeded && reported && host.messageBoxCount() == 0 && host.faultCount() == 0;
    return clean ? kExitSuccess : kExitFailure;
}

}  // namespace host
