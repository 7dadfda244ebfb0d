/*
 * Asks the file system, not the spelling of the names, whether a target path and each input name
 * one file, so "./run.stc", "run.stc" and a link all match. refuseOverwritingInput turns a match
 * into a WriteError before anything is written.
 */
#include "host/files/input_guard.h"

#include <filesystem>
#include <system_error>

#include "host/files/atomic_file.h"
#include "platform/native_path.h"

namespace host {

const std::string* sameFileAmong(const std::string& target,
                                 const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
        // With the error_code overload, a failure such as a missing file sets the code and the
        // match is false instead of an exception; empty input names are skipped.
        std::error_code unknown;  // a file that does not exist is no input that could be lost
        if (!input.empty() && std::filesystem::equivalent(platform::nativePath(target),
                                                          platform::nativePath(input), unknown)) {
            return &input;
        }
    }
    return nullptr;
}

void refuseOverwritingInput(const std::string& target, const std::vector<std::string>& inputs) {
    if (const std::string* input = sameFileAmong(target, inputs)) {
        throw WriteError("cannot write " + target + ": it is " + *input +
                         ", an input of this session");
    }
}

}  // namespace host
