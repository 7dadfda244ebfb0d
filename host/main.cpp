// quorvis: a stand-in for the host application that Tandrel-kit plug-ins run in.

#include <iostream>

#include "host/command_line.h"
#include "host/console.h"
#include "host/plugin_session.h"
#include "host/temporary_files.h"

// The design and bids subcommands each run on their own and return their status before any session
// setup is done.
int main(int argc, char** argv) {
    host::CommandLine commandLine = host::parseCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.design)
        return host::runDesignCommand(*commandLine.design, std::cout, std::cerr);
    if (commandLine.bids) {
        return host::runBidsCommand(*commandLine.bids, std::cout, std::cerr,
                                    host::stderrIsTerminal());
    }
    // Without session options there is no session to run, so the exit status set by
    // parseCommandLine is returned before the interrupt handler is installed.
    if (!commandLine.options) return commandLine.exitStatus;
    host::removeTemporaryFilesOnInterrupt();
    // Standard input is handed to the session only when it is a terminal; otherwise the session
    // gets a null pointer.
    const host::SessionStreams streams{std::cout, std::cerr, host::stderrIsTerminal(),
                                       host::stdinIsTerminal() ? &std::cin : nullptr};
    return host::runSession(std::move(*commandLine.options), streams);
}
