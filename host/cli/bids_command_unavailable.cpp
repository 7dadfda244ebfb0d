/*
 * Stands in for runBidsCommand in builds without dataset support: it says so and returns the usage
 * status.
 */
#include "host/cli/bids_command.h"
#include "host/commands/exit_status.h"

namespace host {

int runBidsCommand(const BidsArguments&, std::ostream&, std::ostream& err, bool) {
    err << "quorvis: bids: the Windows package compares single runs only; run datasets with the "
           "Linux build\n";
    return kExitUsage;
}

}  // namespace host
