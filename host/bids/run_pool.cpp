/*
 * Runs numbered jobs in forked child processes, at most `processes` of them alive at once. runJobs
 * forks until it reaches that limit, then blocks in waitpid for any child. It turns the child's
 * wait status into a JobOutcome and calls `finished` in the parent before forking more. In each
 * child, runChild runs the job, flushes its streams and leaves through _exit with the job's return
 * value as its exit status.
 */
#include "host/bids/run_pool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>

namespace host::bids {
namespace {

// Describes how a failed child ended. For example, exit 2 gives "exit status 2", and a kill by
// signal 9 gives "ended by signal 9" followed by that signal's name from strsignal.
std::string problemOf(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        return "ended by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
    }
    return "ended with wait status " + std::to_string(status);
}

// The child runs its job and leaves without running the parent's exit handlers or flushing the
// parent's buffered output a second time.
[[noreturn]] void runChild(const std::function<int(std::size_t)>& job, std::size_t index) {
    // Stays 1 when the job throws, so an exception counts as a failed run.
    int status = 1;
    try {
        status = job(index);
    } catch (const std::exception& error) {
        std::cerr << "quorvis bids: " << error.what() << "\n";
    } catch (...) {
        std::cerr << "quorvis bids: an unexpected failure\n";
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // _exit skips exit handlers and stdio's own flushing, which is why every stream is flushed
    // just above.
    _exit(status);
}

}  // namespace

void runJobs(std::size_t count, int processes, const std::function<int(std::size_t)>& job,
             const std::function<void(const JobOutcome&)>& finished) {
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    // What the parent has buffered must not be written again by each child.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    while (next < count || !running.empty()) {
        // A `processes` below 1 is treated as 1.
        while (next < count && static_cast<int>(running.size()) < std::max(processes, 1)) {
            const pid_t child = fork();
            if (child == 0) runChild(job, next);
            if (child < 0) {
                // A failed fork is fatal only when no child is running. Otherwise the loop waits
                // for a child to end and tries again.
                if (running.empty()) {
                    throw std::runtime_error(std::string("cannot start a process: ") +
                                             std::strerror(errno));
                }
                break;  // try again when one has ended
            }
            running[child] = next++;
        }
        int status = 0;
        // A pid of -1 waits for whichever child ends first.
        const pid_t ended = waitpid(-1, &status, 0);
        if (ended < 0) {
            // A wait interrupted by a signal is simply retried.
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("waiting for a run's process: ") +
                                     std::strerror(errno));
        }
        const auto found = running.find(ended);
        // A process that is not one of this call's children is skipped.
        if (found == running.end()) continue;
        JobOutcome outcome;
        outcome.index = found->second;
        // Success means a normal exit with status 0; any ending by signal is a failure.
        outcome.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!outcome.succeeded) outcome.problem = problemOf(status);
        running.erase(found);
        finished(outcome);
    }
}

}  // namespace host::bids
