#pragma once
// Writing a file so that readers only ever see the old file or the complete new one.
//
// The text goes to a temporary file beside the target (same folder, so the final rename stays on
// one file system and is atomic); commit() flushes it to the disk, renames it into place and
// syncs the folder, so the rename survives a power loss too. A file that is never committed, or
// whose writing fails, is removed again and the old file stays; so is one whose write an
// interrupt ends (see temporary_files.h).

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace host {

// A write that the host could not carry out; the text names the file and the reason.
class WriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AtomicFile {
  public:
    // Opens a new temporary file beside `target`. Throws WriteError when it cannot be created.
    explicit AtomicFile(std::string target);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFile();

    // Appends bytes. Throws WriteError when the disk refuses them. A write of kUncachedBytes or
    // more goes past the system's page cache where the file system allows it (uncached_write.h).
    void write(const void* data, std::size_t size);
    static constexpr std::size_t kUncachedBytes = std::size_t{16} << 20;
    // Makes the written bytes durable and puts them in place of the target. Throws WriteError;
    // the temporary file is then removed and the target left as it was.
    void commit();

    const std::string& target() const { return target_; }

  private:
    void writeLarge(const unsigned char* data, std::size_t size);
    [[noreturn]] void fail(const std::string& what, int error);
    void discard() noexcept;

    std::string target_;
    std::string temporary_;
    std::filesystem::path nativeTemporary_;  // the file system's name of temporary_
    std::FILE* file_ = nullptr;
    int temporarySlot_ = -1;  // where an interrupt finds the temporary file to remove
    bool committed_ = false;
};

}  // namespace host
