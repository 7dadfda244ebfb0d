#include "platform/path_names.h"

namespace platform {
namespace {

// Index of the first character of the file name: just after the last separator, or after the
// drive of a drive-relative Windows path ("C:run.sdm"), or 0. A drive left in a file name would
// put a colon into the names of the maps made from it.
std::string::size_type fileNameStart(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    if (separator != std::string::npos) return separator + 1;
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    return drive ? 2 : 0;
}

// Index of the '.' that starts the extension, or npos when the file name has none.
std::string::size_type extensionStart(const std::string& path) {
    const auto dot = path.find_last_of('.');
    return dot != std::string::npos && dot >= fileNameStart(path) ? dot : std::string::npos;
}

}  // namespace

std::string fileName(const std::string& path) {
    return path.substr(fileNameStart(path));
}

std::string folderOf(const std::string& path) {
    return path.substr(0, fileNameStart(path));
}

std::string stripExtension(const std::string& path) {
    return path.substr(0, extensionStart(path));
}

std::string insertBeforeExtension(const std::string& path, const std::string& text) {
    const auto dot = extensionStart(path);
    if (dot == std::string::npos) return path + text;
    return path.substr(0, dot) + text + path.substr(dot);
}

}  // namespace platform
