#pragma once
// The temporary files of writes in progress, known to the process so that an interrupt (Ctrl-C,
// a terminal closing, a job scheduler's SIGTERM) removes them instead of leaving them beside the
// outputs. A kill that cannot be caught (SIGKILL, a power loss) still leaves them; their names
// start with a dot and never replace anything.

#include <filesystem>

namespace host {

// Records a temporary file's path, in the file system's form (platform/native_path.h); returns a
// slot to forget it with, or -1 when every slot is taken (the file is then simply not removed on an
// interrupt). `path` must stay valid until forgotten.
int rememberTemporaryFile(const std::filesystem::path::value_type* path) noexcept;
void forgetTemporaryFile(int slot) noexcept;

// From now on SIGINT, SIGTERM and SIGHUP (where the system has them) first remove the remembered
// files, then end the process as the signal would have.
void removeTemporaryFilesOnInterrupt();

}  // namespace host
