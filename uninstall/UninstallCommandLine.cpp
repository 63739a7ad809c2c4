#include "uninstall/UninstallCommandLine.h"

#include <cstdio>

#include "package/EntryName.h"
#include "uninstall/UninstallNames.h"

namespace {

// The value after `name` when the argument is that switch.
bool switchValue(const std::string& argument, const char* name,
                 std::string* value) {
    std::string prefix = entryname::foldCase(name);
    if (entryname::foldCase(argument.substr(0, prefix.size())) != prefix)
        return false;
    *value = argument.substr(prefix.size());
    return true;
}

bool parseHandle(const std::string& text, uint32_t* handle) {
    if (text.empty() || text.size() > 8) return false;
    uint32_t value = 0;
    for (char c : text) {
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return false;
        value = value * 16 + uint32_t(digit);
    }
    *handle = value;
    return value != 0;
}

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(value));
    return text;
}

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& line) {
    std::vector<std::string> arguments;
    std::string current;
    bool inQuotes = false, started = false;
    for (char c : line) {
        if (c == '"') {
            inQuotes = !inQuotes;
            started = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (started) arguments.push_back(current);
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    if (started) arguments.push_back(current);
    return arguments;
}

bool parseUninstallArguments(const std::vector<std::string>& arguments,
                             UninstallOptions* options, std::string* fault) {
    bool valid = true;
    for (const std::string& argument : arguments) {
        std::string value;
        bool ok = true;
        if (entryname::foldCase(argument) ==
            entryname::foldCase(SwitchSilent)) {
            options->silent = true;
        } else if (argument == SwitchHelp) {
            options->help = true;
        } else if (switchValue(argument, SwitchLog, &value)) {
            options->logPath = value;
            ok = !value.empty();
        } else if (switchValue(argument, SwitchOrigin, &value)) {
            options->origin = value;
            ok = !value.empty();
        } else if (switchValue(argument, SwitchResultPipe, &value)) {
            ok = parseHandle(value, &options->resultPipe);
        } else if (switchValue(argument, SwitchParent, &value)) {
            ok = parseHandle(value, &options->parentProcess);
        } else {
            ok = false;
        }
        // The rest is still read, so that a "/S" after a bad switch keeps
        // the run silent.
        if (!ok && valid) {
            if (fault != nullptr) *fault = argument;
            valid = false;
        }
    }
    return valid;
}

std::string copyCommandLine(const std::string& copyPath,
                            const UninstallOptions& options) {
    std::string line = "\"";
    line += copyPath;
    line += "\" \"";
    line += SwitchOrigin;
    line += options.origin;
    line += '"';
    if (options.resultPipe != 0) {
        line += ' ';
        line += SwitchResultPipe;
        line += hex(options.resultPipe);
    }
    if (options.parentProcess != 0) {
        line += ' ';
        line += SwitchParent;
        line += hex(options.parentProcess);
    }
    if (options.silent) {
        line += ' ';
        line += SwitchSilent;
    }
    if (!options.logPath.empty()) {
        line += " \"";
        line += SwitchLog;
        line += options.logPath;
        line += '"';
    }
    return line;
}
