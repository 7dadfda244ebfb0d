/*
 * Sends all terminal output through one mutex. While the busy cursor is shown on a terminal, a
 * ticker thread redraws an elapsed-time line on standard error every 200 ms. Every other write
 * first erases that line, so text never lands after it, and the next tick draws it again on the
 * new line. showBusy and stopBusy nest by depth, and only the outermost pair starts and ends the
 * thread.
 */
#include "host/services/console.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace host {
namespace {

constexpr auto kTickInterval = std::chrono::milliseconds(200);

}  // namespace

Console::Console(std::ostream& out, std::ostream& err, bool errIsTerminal)
    : out_(out), err_(err), errIsTerminal_(errIsTerminal) {}

Console::~Console() {
    endTicker(std::unique_lock(mutex_));
}

void Console::endTicker(std::unique_lock<std::mutex> lock) {
    stopTicker_ = true;
    // Moving the thread out leaves ticker_ empty, so a later showBusy can assign a new thread to
    // it; assigning over a joinable std::thread would terminate the program.
    std::thread ticker = std::move(ticker_);
    lock.unlock();  // the ticker takes the lock to draw, so it is joined without it
    wake_.notify_all();
    if (ticker.joinable()) ticker.join();
    lock.lock();
    // Runs after the join, so no tick can redraw the line once it is wiped.
    eraseIndicator();
}

void Console::logText(std::string_view text) {
    std::lock_guard lock(mutex_);
    eraseIndicator();
    if (text.empty()) return;
    out_ << text;
    if (text.back() != '\n') out_ << '\n';
    out_.flush();
}

void Console::messageBox(std::string_view text) {
    std::lock_guard lock(mutex_);
    writeLines(err_, "message box: ", text);
}

void Console::note(std::string_view text) {
    std::lock_guard lock(mutex_);
    writeLines(err_, "quorvis: ", text);
}

void Console::prompt(std::string_view text) {
    std::lock_guard lock(mutex_);
    eraseIndicator();
    err_ << text;
    err_.flush();
}

void Console::writeLines(std::ostream& stream, std::string_view prefix, std::string_view text) {
    eraseIndicator();
    stream << prefix << text;
    if (text.empty() || text.back() != '\n') stream << '\n';
    stream.flush();
}

void Console::showBusy() {
    std::lock_guard lock(mutex_);
    // Only the outermost call records the start time and starts the ticker. Without a terminal,
    // the depth is still counted.
    if (busyDepth_++ > 0) return;
    busySince_ = std::chrono::steady_clock::now();
    if (!errIsTerminal_) return;
    stopTicker_ = false;
    ticker_ = std::thread([this] { tick(); });
}

bool Console::stopBusy() {
    std::unique_lock lock(mutex_);
    if (busyDepth_ == 0) return false;
    if (--busyDepth_ > 0) return true;
    endTicker(std::move(lock));
    return true;
}

int Console::busyDepth() const {
    std::lock_guard lock(mutex_);
    return busyDepth_;
}

void Console::tick() {
    std::unique_lock lock(mutex_);
    // wait_for returns false on each 200 ms timeout, which draws once more, and true once
    // stopTicker_ is set. The lock is held while drawing.
    while (!wake_.wait_for(lock, kTickInterval, [this] { return stopTicker_; })) {
        drawIndicator();
    }
}

void Console::drawIndicator() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - busySince_;
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << "busy " << elapsed.count() << " s";
    const std::string shown = text.str();
    err_ << '\r' << shown;
    // Pads with spaces up to the widest line drawn so far, so a shorter text leaves no characters
    // of an earlier one on screen.
    if (shown.size() < indicatorWidth_) err_ << std::string(indicatorWidth_ - shown.size(), ' ');
    err_.flush();
    indicatorWidth_ = std::max(indicatorWidth_, shown.size());
}

void Console::eraseIndicator() {
    if (indicatorWidth_ == 0) return;
    err_ << '\r' << std::string(indicatorWidth_, ' ') << '\r';
    err_.flush();
    indicatorWidth_ = 0;
}

bool stdinIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

bool stderrIsTerminal() {
#if defined(_WIN32)
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

}  // namespace host
