#pragma once
// Progress of a long participant level: on a terminal, one line redrawn in place (a bar, runs done
// of the total, failures, and the time left estimated from the time per run so far); otherwise,
// as in a cluster's log file, one plain line per finished run. Failures always get a line of their
// own, so they stay on screen when the bar moves on.

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

namespace host::bids {

class Progress {
  public:
    Progress(std::ostream& out, bool terminal, std::size_t total);

    void finished(const std::string& run, bool succeeded, const std::string& problem);
    // Ends the bar's line.
    void close();

    std::size_t done() const { return done_; }
    std::size_t failed() const { return failed_; }

    // "[#####-----] 5/10 runs, 1 failed, about 1 min 20 s left".
    static std::string barText(std::size_t done, std::size_t total, std::size_t failed,
                               double secondsLeft);

  private:
    std::ostream& out_;
    bool terminal_;
    std::size_t total_;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    std::size_t drawnWidth_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace host::bids
