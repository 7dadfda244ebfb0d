#pragma once
// Runs a dataset's jobs side by side on one machine: each job in a child process of its own, at
// most a given number at a time. A job that crashes, aborts or runs out of memory takes only its
// own process down; the others go on. Each comparison is single-threaded, so N processes keep N
// cores busy.

#include <cstddef>
#include <functional>
#include <string>

namespace host::bids {

struct JobOutcome {
    std::size_t index = 0;
    bool succeeded = false;
    std::string problem;  // why it failed, as the process ended: "exit status 1", "signal 11 ..."
};

// Calls `job(i)` for i = 0 ... count - 1, each in a forked child whose exit status is job's
// return value (0: success), at most `processes` at once, and `finished` in the parent as each
// child ends. Throws std::runtime_error when no process can be started at all.
void runJobs(std::size_t count, int processes, const std::function<int(std::size_t)>& job,
             const std::function<void(const JobOutcome&)>& finished);

}  // namespace host::bids
