#include "core/CommandLine.h"

#include <cstring>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    if (text.size() < length) return false;
    for (size_t i = 0; i < length; ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

bool equalsIgnoringCase(const std::string& text, const char* word) {
    return text.size() == std::strlen(word) &&
           startsWithIgnoringCase(text, word);
}

// Where the destination switch begins: "/D=" at the start of an argument
// (start of the text or after white space), outside quotes, the last one.
// npos when there is none.
size_t findDestinationSwitch(const std::string& text) {
    size_t found = std::string::npos;
    bool quoted = false;
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (quoted) continue;
        const bool argumentStart = i == 0 || isBlank(text[i - 1]);
        if (argumentStart && text[i] == '/' && lower(text[i + 1]) == 'd' &&
            text[i + 2] == '=')
            found = i;
    }
    return found;
}

std::string trimmedDestination(std::string value) {
    while (!value.empty() && isBlank(value.back())) value.pop_back();
    // A quoted folder is accepted too: the quotes are not part of it.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::vector<std::string> splitCommandLine(const char* text) {
    std::vector<std::string> arguments;
    if (text == nullptr) return arguments;
    const char* p = text;
    while (true) {
        while (isBlank(*p)) ++p;
        if (*p == '\0') return arguments;
        std::string argument;
        bool quoted = false;
        while (*p != '\0' && (quoted || !isBlank(*p))) {
            size_t backslashes = 0;
            while (*p == '\\') ++backslashes, ++p;
            if (*p == '"') {
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                    ++p;
                } else if (quoted && p[1] == '"') {
                    argument += '"';  // "" inside quotes
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
                continue;
            }
            argument.append(backslashes, '\\');
            if (*p == '\0' || (!quoted && isBlank(*p))) break;
            argument += *p++;
        }
        arguments.push_back(argument);
    }
}

SetupSwitches parseSetupSwitches(const char* commandLine) {
    SetupSwitches switches;
    std::string text = commandLine != nullptr ? commandLine : "";
    const size_t destination = findDestinationSwitch(text);
    if (destination != std::string::npos) {
        switches.hasDestination = true;
        switches.destination = trimmedDestination(text.substr(destination + 3));
        text.erase(destination);
    }
    for (const std::string& argument : splitCommandLine(text.c_str())) {
        if (equalsIgnoringCase(argument, "/S"))
            switches.silent = true;
        else if (argument == "/?")
            switches.showHelp = true;
        else if (startsWithIgnoringCase(argument, "/LANG="))
            switches.language = argument.substr(6);
        else if (startsWithIgnoringCase(argument, "/LOG="))
            switches.logFile = argument.substr(5);
        else if (startsWithIgnoringCase(argument, "/D=")) {
            // The whole switch in quotes ("/D=C:\My Apps"), as a shell
            // passes one argument with spaces: it is not the last one
            // taken verbatim above, but it names the folder just as well.
            switches.hasDestination = true;
            switches.destination = argument.substr(3);
        }
    }
    return switches;
}
