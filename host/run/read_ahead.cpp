/*
 * Runs a producer thread that fills a ring of three chunks from the stream while the caller's
 * thread takes them through next(). Each chunk's filled flag, guarded by the mutex and signalled
 * on one condition variable, passes it back and forth. The producer fills chunks in ring order and
 * stops after the chunk that ends the data, fails or comes short. next() releases the previous
 * chunk before it waits for the following one.
 */
#include "host/run/read_ahead.h"

#include <algorithm>

namespace host {
namespace {

// Chunks in flight: one the caller converts, the others being filled or waiting.
constexpr std::size_t kChunksInFlight = 3;

}  // namespace

ReadAhead::ReadAhead(RunFileStream& stream, std::size_t total, std::size_t chunkBytes)
    : stream_(stream), total_(total), ring_(kChunksInFlight) {
    // Each chunk is at most total bytes and never zero bytes long; e.g. total 1000 with chunkBytes
    // 4194304 gives chunks of 1000.
    const std::size_t bytes = std::max<std::size_t>(std::min(chunkBytes, total), 1);
    for (Chunk& chunk : ring_) chunk.bytes.resize(bytes);
    thread_ = std::thread([this] { produce(); });
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::span<unsigned char> ReadAhead::next() {
    std::unique_lock lock(mutex_);
    if (consumed_ > 0) {  // the caller is done with the previous chunk: it may be filled again
        ring_[(consumed_ - 1) % ring_.size()].filled = false;
        changed_.notify_all();
    }
    Chunk& chunk = ring_[consumed_ % ring_.size()];
    // A chunk still unfilled once finished_ is set lies past the last one, so the caller gets an
    // empty span.
    changed_.wait(lock, [&] { return chunk.filled || finished_; });
    if (!chunk.filled) return {};
    ++consumed_;
    if (chunk.failure) std::rethrow_exception(chunk.failure);
    return {chunk.bytes.data(), chunk.size};
}

void ReadAhead::produce() noexcept {
    const std::size_t chunkBytes = ring_[0].bytes.size();
    std::size_t done = 0;
    for (std::size_t index = 0;; ++index) {
        Chunk& chunk = ring_[index % ring_.size()];
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || !chunk.filled; });
            if (stopping_) return;
        }
        // Only this thread touches an unfilled chunk.
        std::size_t size = 0;
        std::exception_ptr failure;
        try {
            size = stream_.read(chunk.bytes.data(), std::min(chunkBytes, total_ - done));
        } catch (...) {
            failure = std::current_exception();
        }
        done += size;
        // A short read means the stream ended early, so nothing more can come.
        const bool last = failure || done == total_ || size < chunkBytes;
        {
            const std::lock_guard lock(mutex_);
            chunk.size = size;
            chunk.failure = failure;
            chunk.filled = true;
            finished_ = last;
        }
        changed_.notify_all();
        if (last) return;
    }
}

}  // namespace host
