#pragma once
// One session of the host: open the run, load the plug-in, create it, initialise it, run each
// task as one dialog action, destroy it and unload it, then report how it went.

#include <deque>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/commands/exit_status.h"
#include "host/services/dialog_parameters.h"
#include "host/services/host_context.h"
#include "host/services/save_listener.h"

namespace host {

// What a session does, as the command line gives it.
struct Options {
    std::string run;                 // empty: no current document
    std::string pluginPath;          // empty: the plug-in beside the program
    DialogParameters parameters;     // the dialog with every --set applied
    std::vector<std::string> tasks;  // run in order
    std::deque<std::string> picks;   // answers of the file dialogs, in order
    bool printParameters = false;
    bool preview = false;             // a PNG picture beside each saved map
    std::optional<double> statsFdrQ;  // --stats, with its FDR level
    bool report = false;              // an HTML report of the comparison (compare form only)
    HostVersion hostVersion;
    std::vector<SaveListener*> listeners;  // the caller's own, told of every save after the others
};

// Where a session's text goes; the file dialog asks `terminal` (null: no terminal).
struct SessionStreams {
    std::ostream& out;
    std::ostream& err;
    bool errIsTerminal = false;
    std::istream* terminal = nullptr;
};

// Runs the session the options describe and returns its exit status.
int runSession(Options options, const SessionStreams& streams);

}  // namespace host
