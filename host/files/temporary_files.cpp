#include "host/files/temporary_files.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#if defined(_WIN32)
#include <stdio.h>  // _wremove
#else
#include <unistd.h>
#endif

namespace host {
namespace {

// Far more than the writes that are ever open at once (a map, or a run and its document).
constexpr int kSlots = 64;
using NativeChar = std::filesystem::path::value_type;
std::atomic<const NativeChar*> temporaryFiles[kSlots];

// Only async-signal-safe calls: unlink, then the signal again with its default action.
extern "C" void removeAndReraise(int signalNumber) {
    for (std::atomic<const NativeChar*>& slot : temporaryFiles) {
        if (const NativeChar* path = slot.exchange(nullptr)) {
#if defined(_WIN32)
            _wremove(path);
#else
            unlink(path);
#endif
        }
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

}  // namespace

int rememberTemporaryFile(const NativeChar* path) noexcept {
    for (int i = 0; i < kSlots; ++i) {
        const NativeChar* empty = nullptr;
        if (temporaryFiles[i].compare_exchange_strong(empty, path)) return i;
    }
    return -1;
}

void forgetTemporaryFile(int slot) noexcept {
    if (slot >= 0) temporaryFiles[slot].store(nullptr);
}

void removeTemporaryFilesOnInterrupt() {
    for (const int signalNumber : {
             SIGINT, SIGTERM
#if defined(SIGHUP)
                 ,
                 SIGHUP
#endif
         }) {
        std::signal(signalNumber, removeAndReraise);
    }
}

}  // namespace host
