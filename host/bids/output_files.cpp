#include "host/bids/output_files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/files/atomic_file.h"

namespace host::bids {
namespace {

namespace fs = std::filesystem;

void makeFolder(const fs::path& path) {
    const fs::path folder = path.parent_path();
    if (folder.empty()) return;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw WriteError(folder.string() + ": cannot create the folder: " + error.message());
}

}  // namespace

std::optional<std::string> readExisting(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) throw WriteError(path.string() + ": cannot read the existing file");
    return bytes;
}

bool writeIfChanged(const fs::path& path, std::string_view bytes) {
    if (readExisting(path) == bytes) return false;
    makeFolder(path);
    AtomicFile file(path.string());
    file.write(bytes.data(), bytes.size());
    file.commit();
    return true;
}

void createOrVerify(const fs::path& path, std::string_view bytes, const std::string& advice) {
    makeFolder(path);
    if (!fs::exists(path)) {
        // Written in full under a temporary name, then linked to the final name: the link fails
        // when another job created the file meanwhile, and nobody ever reads a partial file.
        // The draft's name is this process's own, so two jobs never share it.
        AtomicFile draft(path.string() + ".draft-" + std::to_string(getpid()));
        draft.write(bytes.data(), bytes.size());
        draft.commit();
        std::error_code error;
        fs::create_hard_link(draft.target(), path, error);
        fs::remove(draft.target());
        if (error && error != std::errc::file_exists) {
            throw WriteError(path.string() + ": cannot create the file: " + error.message());
        }
    }
    if (readExisting(path) != bytes) {
        throw WriteError(path.string() +
                         ": holds something other than this run of quorvis "
                         "would write; " +
                         advice);
    }
}

void removeIfPresent(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error) throw WriteError(path.string() + ": cannot remove the file: " + error.message());
}

}  // namespace host::bids
