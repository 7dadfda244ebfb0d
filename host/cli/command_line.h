#pragma once
// The host's command line: the generic form `quorvis [OPTIONS] [RUN]`, which plays the dialog
// parameter by parameter, and `quorvis compare RUN SDM1 SDM2 ...` for the common case. One option
// table yields both the parser and --help. Everything a user can get wrong here is refused before
// the run is read or the plug-in is loaded.

#include <optional>
#include <ostream>
#include <string>

#include "host/cli/bids_command.h"
#include "host/commands/design_command.h"
#include "host/commands/exit_status.h"
#include "host/commands/plugin_session.h"
#include "host/services/host_context.h"

namespace host {

struct CommandLine {
    std::optional<Options> options;  // none: stop with exitStatus, unless design or bids is set
    int exitStatus = kExitSuccess;
    std::optional<DesignArguments> design = std::nullopt;  // `quorvis design`: no plug-in session
    std::optional<BidsArguments> bids = std::nullopt;      // `quorvis bids`: one session per run
};

// Parses the command line. --help and --version print to `out`; a usage error prints its
// message to `err` and gives kExitUsage.
CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);

// "X.Y.Z" with three decimal integers. Throws UsageError.
HostVersion parseHostVersion(const std::string& text);

}  // namespace host
