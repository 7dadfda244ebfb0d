/*
 * Loads the plug-in library and looks up its exported functions through the platform's loader,
 * turning each loader failure into a ModuleError whose text begins with the path as the caller
 * gave it. A LoadedLibrary holds the handle from construction to destruction, so the function
 * addresses it returns are usable only while it lives. executableFolder and defaultPluginFileName
 * give the running program's folder and the plug-in's file name on this system.
 */
#include "host/services/module_loader.h"

#include "platform/native_path.h"
#include "platform/path_names.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

namespace host {
namespace {

#if defined(_WIN32)
// The text of the calling thread's last Windows error, with the trailing line breaks
// FormatMessageA appends removed; when no text is found the length is 0 and the reason is empty.
std::string lastErrorText() {
    char text[512] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, GetLastError(), 0, text, sizeof text, nullptr);
    std::string reason(text, length);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r')) reason.pop_back();
    return reason;
}
#endif

// Either separator counts, so "lib/x.so" and "lib\x.dll" are both taken as paths with a folder.
bool hasFolder(const std::string& path) {
    return path.find_first_of("/\\") != std::string::npos;
}

}  // namespace

LoadedLibrary::LoadedLibrary(const std::string& path) : path_(path) {
    // A bare name gets "./" so the loader takes it from the current folder instead of searching;
    // "Tandrel.so" becomes "./Tandrel.so", while error texts still name the path as given.
    const std::string located = hasFolder(path) ? path : "./" + path;
#if defined(_WIN32)
    handle_ = LoadLibraryW(platform::nativePath(located).c_str());
    if (handle_ == nullptr) throw ModuleError(path + ": cannot load: " + lastErrorText());
#else
    // RTLD_NOW resolves every symbol at load, so a library with an unresolved dependency fails
    // here rather than at its first call; RTLD_LOCAL keeps its symbols out of lookups for
    // libraries loaded later.
    handle_ = dlopen(located.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw ModuleError(path + ": cannot load: " + (reason == nullptr ? "unknown" : reason));
    }
#endif
}

LoadedLibrary::~LoadedLibrary() {
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

// The address comes back as a generic function pointer that must be cast to the entry's real
// signature before any call; a missing export means the library is not a plug-in of this host.
void (*LoadedLibrary::function(const char* name) const)() {
#if defined(_WIN32)
    const FARPROC address = GetProcAddress(static_cast<HMODULE>(handle_), name);
#else
    void* const address = dlsym(handle_, name);
#endif
    if (address == nullptr) {
        throw ModuleError(path_ + ": not a plug-in of this host: it does not export " +
                          std::string(name));
    }
    return reinterpret_cast<void (*)()>(address);
}

std::string executableFolder() {
#if defined(_WIN32)
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A zero length is a failure and a full buffer may hold a truncated path, so both give ""
    // rather than a wrong folder.
    if (length == 0 || length >= MAX_PATH) return "";
    const std::string program(path, length);
#else
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    // readlink does not terminate the text, so the returned length alone bounds the path; a result
    // filling the whole buffer may be cut short and is refused.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return "";
    const std::string program(path, static_cast<std::size_t>(length));
#endif
    return platform::folderOf(program);
}

const char* defaultPluginFileName() {
#if defined(_WIN32)
    return "Tandrel.dll";
#else
    return "Tandrel.so";
#endif
}

}  // namespace host
