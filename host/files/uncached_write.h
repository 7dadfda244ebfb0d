#pragma once
// Writing large stretches of a file past the system's page cache (O_DIRECT on Linux). A run of a
// gigabyte written through the cache is copied there first and then written back at the pace of
// the cache's write-back, which the sync that makes the file durable then waits for; written past
// the cache it goes to the disk at the disk's own speed and the sync has little left to do.

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// Bytes [begin, end) of a file.
struct FileStretch {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// `data` holds the bytes for [offset, offset + size) of the file at `path`. Writes the part of
// that stretch between its first and its last block boundary past the cache, through an aligned
// buffer, and returns it; the bytes before and after are left to the caller. Returns an empty
// stretch when the system or the file system cannot write past the cache, or the stretch holds no
// whole block. Throws std::system_error when the disk refuses the bytes.
FileStretch writeUncached(const std::string& path, std::uint64_t offset, const void* data,
                          std::size_t size);

}  // namespace host
