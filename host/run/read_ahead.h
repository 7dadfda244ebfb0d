#pragma once
// Reading a run file on a second thread: while the reader's thread converts one chunk into the
// run's memory (and takes the page faults of memory touched for the first time), the second
// thread inflates the next ones. A few chunks of a few megabytes are all the extra memory it
// takes.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "host/run/run_file_stream.h"

namespace host {

class ReadAhead {
  public:
    // Starts reading `total` bytes of `stream` (which must outlive this) in chunks of
    // `chunkBytes`.
    ReadAhead(RunFileStream& stream, std::size_t total, std::size_t chunkBytes);
    // Stops the second thread and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next chunk, `chunkBytes` long except the last of `total`; shorter where the stream
    // ended early, and empty after the last. Valid until the next call. Rethrows what the stream
    // threw.
    std::span<unsigned char> next();

  private:
    struct Chunk {
        std::vector<unsigned char> bytes;
        std::size_t size = 0;
        bool filled = false;
        std::exception_ptr failure;
    };
    void produce() noexcept;

    RunFileStream& stream_;
    std::size_t total_;
    std::vector<Chunk> ring_;
    std::size_t consumed_ = 0;  // chunks handed out, including the one the caller holds
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    bool finished_ = false;  // the second thread has filled its last chunk
    std::thread thread_;
};

}  // namespace host
