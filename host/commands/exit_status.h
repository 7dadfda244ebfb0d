#pragma once
// How a command of the host ends: its exit status, and the error of a command line it cannot act
// on, which ends it with kExitUsage.

#include <stdexcept>

namespace host {

// The host's exit statuses.
enum ExitStatus : int {
    kExitSuccess = 0,  // every step succeeded
    kExitFailure =
        1,  // the plug-in refused or failed, showed a message box, or a host service failed
    kExitUsage = 2,  // a wrong command line, or a run or plug-in that cannot be read
};

// A command line the host cannot act on; the text says which part and why.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace host
