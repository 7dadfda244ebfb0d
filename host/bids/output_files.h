#pragma once
// Writing the files of a derivative dataset so that a second call changes no byte and jobs that
// share the output folder never see each other's half-written files.
//
// Per-run files are written only when their bytes differ from what is on disk (atomically, by
// temporary name and rename), so an unchanged file keeps its bytes and its time stamp. Files that
// every job writes (the dataset description) are created once, atomically, by whichever job comes
// first; the others check that the file says what they would have written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host::bids {

// The file's bytes; none when it does not exist. Throws host::WriteError when it cannot be read.
std::optional<std::string> readExisting(const std::filesystem::path& path);

// Writes `bytes` to `path` (creating its folder) unless the file holds them already; true when it
// wrote. Throws host::WriteError naming the file.
bool writeIfChanged(const std::filesystem::path& path, std::string_view bytes);

// Creates `path` with `bytes` when it does not exist; when it does (made by another job a moment
// ago, or by an earlier call) its bytes must equal `bytes`. Throws host::WriteError naming the file
// when it cannot be created or holds something else, with `advice` on what to do.
void createOrVerify(const std::filesystem::path& path, std::string_view bytes,
                    const std::string& advice);

// Removes the file when it exists. Throws host::WriteError naming it when it cannot.
void removeIfPresent(const std::filesystem::path& path);

}  // namespace host::bids
