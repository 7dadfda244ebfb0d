/*
 * Writes each progress message as the plug-in's name and the text, flushed, optionally after a
 * line break.
 */
#include "plugin/log_message.h"

#include "plugin/descriptor.h"

namespace plugin {

void logMessage(std::ostream& log, std::string_view text) {
    log << kPluginName << text << std::flush;
}

void logMessageOnNewLine(std::ostream& log, std::string_view text) {
    log << '\n' << kPluginName << text << std::flush;
}

}  // namespace plugin
