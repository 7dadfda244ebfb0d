#pragma once
// A save must never replace a file the session reads from: the run (its NIfTI file, or its FMR
// document and time-course file) and the designs named in the dialog. Names alone do not tell,
// since "./run.stc", "run.stc" and a link to it are one file, so the file system is asked.

#include <string>
#include <vector>

namespace host {

// The first of `inputs` that is the same file as `target`, or null (also when `target` does not
// exist: a file not yet written can replace nothing).
const std::string* sameFileAmong(const std::string& target, const std::vector<std::string>& inputs);

// Throws WriteError ("cannot write <target>: it is <input>, an input of this session") when
// `target` exists and is the same file as one of `inputs`.
void refuseOverwritingInput(const std::string& target, const std::vector<std::string>& inputs);

}  // namespace host
