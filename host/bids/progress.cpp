/*
 * Draws the progress of a participant level. On a terminal, the constructor draws an empty bar.
 * Each finished() call then blanks the bar it drew last, prints a line of its own for a failure,
 * and redraws the bar with the time left. Off a terminal, each finished() call writes one plain
 * line instead. close() ends the bar's line after the last run, so that later output starts on a
 * line of its own.
 */
#include "host/bids/progress.h"

#include <cmath>

namespace host::bids {
namespace {

constexpr std::size_t kBarWidth = 30;

// Rounds to whole seconds and counts a negative value as zero. For example, 125.4 gives "2 min 5
// s", and 59.6 rounds to 60 and gives "1 min 0 s".
std::string duration(double seconds) {
    const long total = std::lround(std::max(seconds, 0.0));
    if (total < 60) return std::to_string(total) + " s";
    return std::to_string(total / 60) + " min " + std::to_string(total % 60) + " s";
}

}  // namespace

Progress::Progress(std::ostream& out, bool terminal, std::size_t total)
    : out_(out), terminal_(terminal), total_(total), start_(std::chrono::steady_clock::now()) {
    if (terminal_) {
        // A NaN time left leaves the estimate out, since no run has ended yet to time.
        const std::string bar = barText(0, total_, 0, std::nan(""));
        out_ << bar << std::flush;
        drawnWidth_ = bar.size();
    }
}

std::string Progress::barText(std::size_t done, std::size_t total, std::size_t failed,
                              double secondsLeft) {
    // An empty total draws a full bar instead of dividing by zero. Otherwise the filled part
    // rounds down: 3 of 8 runs fill 3 * 30 / 8 = 11 characters.
    const std::size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
    std::string text = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') +
                       "] " + std::to_string(done) + "/" + std::to_string(total) + " runs";
    if (failed > 0) text += ", " + std::to_string(failed) + " failed";
    if (std::isfinite(secondsLeft) && done < total) {
        text += ", about " + duration(secondsLeft) + " left";
    }
    return text;
}

void Progress::finished(const std::string& run, bool succeeded, const std::string& problem) {
    ++done_;
    if (!succeeded) ++failed_;
    const std::string line = "quorvis bids: " + std::to_string(done_) + "/" +
                             std::to_string(total_) + " " + run + ": " +
                             (succeeded ? "done" : "FAILED: " + problem);
    if (!terminal_) {
        out_ << line << "\n" << std::flush;
        return;
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The mean time per finished run, times the runs still to come. For example, 100 s spent on 4
    // of 10 runs gives 25 * 6 = 150 s. done_ was just incremented, so it is at least 1 here.
    const double left = elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_);
    // Spaces as wide as the old bar wipe it out; without them, a shorter new bar would leave the
    // old bar's tail visible.
    out_ << "\r" << std::string(drawnWidth_, ' ') << "\r";
    if (!succeeded) out_ << line << "\n";
    const std::string bar = barText(done_, total_, failed_, left);
    out_ << bar << std::flush;
    drawnWidth_ = bar.size();
}

void Progress::close() {
    if (terminal_ && drawnWidth_ > 0) out_ << "\n" << std::flush;
    drawnWidth_ = 0;
}

}  // namespace host::bids
