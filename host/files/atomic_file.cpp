#include "host/files/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/files/temporary_files.h"
#include "host/files/uncached_write.h"
#include "platform/native_path.h"
#include "platform/path_names.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace host {
namespace {

// A name no other writer in this process or another one uses at the same time: the process id
// and a counter. The leading dot keeps it out of ordinary directory listings.
std::string temporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = platform::folderOf(target);
    const std::string name = platform::fileName(target);
#if defined(_WIN32)
    const long pid = _getpid();
#else
    const long pid = static_cast<long>(getpid());
#endif
    return folder + "." + name + ".tmp-" + std::to_string(pid) + "-" + std::to_string(++counter);
}

// Opens the temporary file only if it does not exist yet, so an unrelated file is never
// overwritten under that name; errno tells why it could not be.
std::FILE* createExclusive(const std::filesystem::path& path) {
#if defined(_WIN32)
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0644);
    return fd < 0 ? nullptr : _fdopen(fd, "wb");
#else
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) close(fd);
    return file;
#endif
}

int syncToDisk(std::FILE* file) {
#if defined(_WIN32)
    return _commit(_fileno(file));
#else
    return fsync(fileno(file));
#endif
}

// The rename is an entry of the folder, which reaches the disk only with the folder itself.
// Returns 0, or the error of a folder that could be opened but not synced; a file system that
// cannot sync folders (EINVAL) has nothing to do.
int syncFolderOf(const std::string& target) {
#if defined(_WIN32)
    static_cast<void>(target);
    return 0;
#else
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;  // a folder one may write to but not read: the rename stays unsynced
    const int error = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return error == EINVAL ? 0 : error;
#endif
}

long long offsetOf(std::FILE* file) {
#if defined(_WIN32)
    return _ftelli64(file);
#else
    return ftello(file);
#endif
}

int seekTo(std::FILE* file, std::uint64_t offset) {
#if defined(_WIN32)
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

bool replaceFile(const std::filesystem::path& from, const std::string& to) {
#if defined(_WIN32)
    const std::filesystem::path target = platform::nativePath(to);
    return MoveFileExW(from.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    // A temporary file of the same name is a leftover of a killed process that had this process
    // id (always 1 in a container): the next name is tried.
    constexpr int kAttempts = 1000;
    for (int attempt = 0; attempt < kAttempts && file_ == nullptr; ++attempt) {
        temporary_ = temporaryNameFor(target_);
        nativeTemporary_ = platform::nativePath(temporary_);
        file_ = createExclusive(nativeTemporary_);
        if (file_ == nullptr && errno != EEXIST) break;
    }
    if (file_ == nullptr) {
        const int error = errno;
        throw WriteError("cannot write " + target_ + ": " + std::strerror(error));
    }
    temporarySlot_ = rememberTemporaryFile(nativeTemporary_.c_str());
}

AtomicFile::~AtomicFile() {
    if (!committed_) discard();
}

void AtomicFile::write(const void* data, std::size_t size) {
    if (file_ == nullptr) throw WriteError("cannot write " + target_ + ": already closed");
    if (size >= kUncachedBytes) return writeLarge(static_cast<const unsigned char*>(data), size);
    if (size != 0 && std::fwrite(data, 1, size, file_) != size) fail("cannot write", errno);
}

// The whole blocks of a large write go past the page cache; the bytes before the first block
// boundary and after the last one go through the stream like any other.
void AtomicFile::writeLarge(const unsigned char* data, std::size_t size) {
    if (std::fflush(file_) != 0) fail("cannot write", errno);
    const long long offset = offsetOf(file_);
    if (offset < 0) fail("cannot write", errno);
    FileStretch uncached;
    try {
        uncached = writeUncached(temporary_, static_cast<std::uint64_t>(offset), data, size);
    } catch (const std::system_error& error) {
        fail("cannot write", error.code().value());
    }
    if (uncached.end == uncached.begin) {
        if (std::fwrite(data, 1, size, file_) != size) fail("cannot write", errno);
        return;
    }
    const auto head = static_cast<std::size_t>(uncached.begin - static_cast<std::uint64_t>(offset));
    const auto tail = static_cast<std::size_t>(uncached.end - static_cast<std::uint64_t>(offset));
    if (std::fwrite(data, 1, head, file_) != head || std::fflush(file_) != 0 ||
        seekTo(file_, uncached.end) != 0 ||
        std::fwrite(data + tail, 1, size - tail, file_) != size - tail) {
        fail("cannot write", errno);
    }
}

void AtomicFile::commit() {
    if (file_ == nullptr) throw WriteError("cannot write " + target_ + ": already closed");
    if (std::fflush(file_) != 0) fail("cannot write", errno);
    if (syncToDisk(file_) != 0) fail("cannot write", errno);
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) fail("cannot write", errno);
    if (!replaceFile(nativeTemporary_, target_)) {
#if defined(_WIN32)
        // Windows' own reason ("The filename or extension is too long."), not a guessed errno.
        const auto code = static_cast<int>(GetLastError());
        discard();
        throw WriteError("cannot replace " + target_ + ": " + std::system_category().message(code));
#else
        fail("cannot replace", errno);
#endif
    }
    committed_ = true;
    forgetTemporaryFile(temporarySlot_);
    if (const int error = syncFolderOf(target_)) {
        throw WriteError("cannot write " + target_ + ": " + std::strerror(error));
    }
}

void AtomicFile::fail(const std::string& what, int error) {
    discard();
    throw WriteError(what + " " + target_ + ": " + std::strerror(error));
}

void AtomicFile::discard() noexcept {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ignored;  // gone already, or never made
    std::filesystem::remove(nativeTemporary_, ignored);
    forgetTemporaryFile(temporarySlot_);
    temporarySlot_ = -1;
}

}  // namespace host
