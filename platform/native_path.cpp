#include "platform/native_path.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

#if defined(_WIN32)
namespace {

// CreateDirectory's limit (MAX_PATH less room for an 8.3 file name): from here on a path is
// given in the form without a length limit.
constexpr std::size_t kLongPath = 248;

std::wstring wideText(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// "\\?\C:\..." or "\\?\UNC\server\share\...": the name goes to the file system as it is, so it
// must be absolute, with backslashes and without "." or ".." (Windows does not resolve them).
std::filesystem::path withoutLengthLimit(const std::filesystem::path& path) {
    const std::wstring& text = path.native();
    if (text.starts_with(LR"(\\?\)") || text.starts_with(LR"(\\.\)")) return path;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || absolute.native().size() < kLongPath) return path;
    absolute = absolute.lexically_normal().make_preferred();
    const std::wstring& full = absolute.native();
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

}  // namespace

std::filesystem::path nativePath(const std::string& utf8) {
    return withoutLengthLimit(std::filesystem::path(wideText(utf8)));
}

std::string utf8Text(const std::filesystem::path& path) {
    std::wstring wide = path.native();
    if (wide.starts_with(LR"(\\?\UNC\)"))
        wide.replace(0, 8, LR"(\\)");
    else if (wide.starts_with(LR"(\\?\)"))
        wide.erase(0, 4);
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

#else

std::filesystem::path nativePath(const std::string& utf8) {
    return std::filesystem::path(utf8);
}

std::string utf8Text(const std::filesystem::path& path) {
    return path.native();
}

#endif

}  // namespace platform
