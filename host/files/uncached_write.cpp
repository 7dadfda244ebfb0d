#include "host/files/uncached_write.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace host {

#if defined(__linux__)
namespace {

// Alignment of file offsets, sizes and memory that every Linux file system accepts for O_DIRECT.
constexpr std::uint64_t kBlock = 4096;
// Bytes per write: large enough that the disk streams, small enough to stay a modest buffer.
constexpr std::size_t kBufferBytes = std::size_t{8} << 20;

struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

struct AlignedFree {
    void operator()(void* block) const noexcept { std::free(block); }
};

}  // namespace

FileStretch writeUncached(const std::string& path, std::uint64_t offset, const void* data,
                          std::size_t size) {
    const std::uint64_t begin = (offset + kBlock - 1) / kBlock * kBlock;
    const std::uint64_t end = (offset + size) / kBlock * kBlock;
    if (end <= begin) return {};
    const FdCloser file{open(path.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC)};
    if (file.fd < 0) return {};  // no O_DIRECT on this file system (tmpfs, for one)
    std::unique_ptr<unsigned char, AlignedFree> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(kBlock, kBufferBytes)));
    if (!buffer) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::uint64_t at = begin; at < end;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, end - at));
        std::memcpy(buffer.get(), bytes + (at - offset), n);
        const ssize_t written = pwrite(file.fd, buffer.get(), n, static_cast<off_t>(at));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EINVAL && at == begin) return {};  // refused: write cached
        if (written < 0) throw std::system_error(errno, std::generic_category());
        if (written == 0) throw std::system_error(ENOSPC, std::generic_category());
        if (static_cast<std::size_t>(written) % kBlock != 0) {
            return {begin, at + static_cast<std::uint64_t>(written) / kBlock * kBlock};
        }
        at += static_cast<std::uint64_t>(written);
    }
    return {begin, end};
}

#else

FileStretch writeUncached(const std::string&, std::uint64_t, const void*, std::size_t) {
    return {};
}

#endif

}  // namespace host
