#pragma once
// The bytes of a run file as a stream: inflated with ISA-L's igzip when the file is
// gzip-compressed (it starts with the gzip magic bytes), read as they are otherwise. A file of
// several gzip members reads as their concatenation; bytes after the last member that do not
// start another one are ignored, as gzip tools ignore them.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct inflate_state;

namespace host {

// Compressed data that cannot be inflated (a damaged block, a wrong checksum, a file that only
// looks like gzip), or a file the system refused to read.
class StreamDataError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RunFileStream {
  public:
    // Opens `path`; errno tells why when the result is null.
    static std::unique_ptr<RunFileStream> open(const std::string& path);
    ~RunFileStream();
    RunFileStream(const RunFileStream&) = delete;
    RunFileStream& operator=(const RunFileStream&) = delete;

    bool compressed() const { return inflater_ != nullptr; }
    // Reads up to `bytes` bytes; fewer only where the data end. Throws StreamDataError.
    std::size_t read(unsigned char* target, std::size_t bytes);

  private:
    explicit RunFileStream(std::FILE* file);
    std::size_t inflate(unsigned char* target, std::size_t bytes);
    bool refill();
    bool nextMember();

    std::FILE* file_;
    std::unique_ptr<inflate_state> inflater_;
    std::vector<unsigned char> input_;
    bool ended_ = false;  // the last member is complete, or the data ended
};

}  // namespace host
