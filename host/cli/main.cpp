// quorvis: a stand-in for the host application that Tandrel-kit plug-ins run in.

#include <iostream>

#include "host/cli/command_line.h"
#include "host/commands/plugin_session.h"
#include "host/files/temporary_files.h"
#include "host/services/console.h"

#if defined(_WIN32)
#include <windows.h>

#include <string>
#include <vector>
#endif

namespace {

int run(int argc, char** argv) {
    host::CommandLine commandLine = host::parseCommandLine(argc, argv, std::cout, std::cerr);
    if (commandLine.design)
        return host::runDesignCommand(*commandLine.design, std::cout, std::cerr);
    if (commandLine.bids) {
        return host::runBidsCommand(*commandLine.bids, std::cout, std::cerr,
                                    host::stderrIsTerminal());
    }
    if (!commandLine.options) return commandLine.exitStatus;
    host::removeTemporaryFilesOnInterrupt();
    const host::SessionStreams streams{std::cout, std::cerr, host::stderrIsTerminal(),
                                       host::stdinIsTerminal() ? &std::cin : nullptr};
    return host::runSession(std::move(*commandLine.options), streams);
}

}  // namespace

#if defined(_WIN32)
// Windows hands a narrow main its arguments in the user's code page, with "?" for every letter
// outside it: the host takes them as UTF-16 and works in UTF-8, as on every other system, and
// prints its UTF-8 messages to a console set to show them.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i) {
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text.data(), length, nullptr, nullptr);
        texts.push_back(std::move(text));
    }
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    SetConsoleOutputCP(CP_UTF8);
    return run(argc, arguments.data());
}
#else
int main(int argc, char** argv) {
    return run(argc, argv);
}
#endif
