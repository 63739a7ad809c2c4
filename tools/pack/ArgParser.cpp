/*
 * Sorts a command line into common options, the command's own options and operands. parse walks
 * argv once and offers each option first to the help check, then to parseCommonOption, then to the
 * rules; store files the result under the rule's long name, where has and value look it up.
 * Results add up in the members, so an ArgParser is meant for one parse call, and after a failure
 * it still holds what came before the fault.
 */
#include "tools/pack/ArgParser.h"

#include <cstring>

#include "tools/pack/ProgressBar.h"
#include "tools/pack/ToolMessages.h"

int parseCommonOption(int argc, char** argv, int* index, ToolOutput* output,
                      std::string* error) {
    std::string arg = argv[*index];
    if (arg == "-q" || arg == "--quiet") {
        output->verbosity = Verbosity::Quiet;
        return 1;
    }
    if (arg == "-v" || arg == "--verbose") {
        output->verbosity = Verbosity::Verbose;
        return 1;
    }
    const std::string progress = "--progress";
    // Only the prefix is compared, so the next character decides: "--progress=auto" carries its
    // value, while "--progressive" reaches the final return 0 and is left to the caller's rules.
    if (arg.compare(0, progress.size(), progress) != 0) return 0;
    std::string value;
    if (arg.size() == progress.size()) {
        if (*index + 1 >= argc) {
            *error = "option --progress needs a value (auto, always, never)";
            return -1;
        }
        value = argv[++*index];
    } else if (arg[progress.size()] == '=') {
        value = arg.substr(progress.size() + 1);
    } else {
        return 0;
    }
    ProgressMode mode;
    if (!parseProgressMode(value, &mode)) {
        *error = "--progress wants auto, always or never, not " + value;
        return -1;
    }
    output->progress = mode;
    return 1;
}

ArgParser::ArgParser(const ToolOutput& output, std::vector<OptionRule> rules)
    : output_(output), rules_(std::move(rules)) {}

ArgParser::~ArgParser() = default;

// A short name needs its letter at position 1, behind the dash; rules with a null short name are
// skipped.
const OptionRule* ArgParser::findShort(char letter) const {
    for (const OptionRule& rule : rules_)
        if (rule.shortName && rule.shortName[1] == letter) return &rule;
    return nullptr;
}

const OptionRule* ArgParser::findLong(const std::string& name) const {
    for (const OptionRule& rule : rules_)
        if (name == rule.longName) return &rule;
    return nullptr;
}

// emplace keeps the first value and reports the second. As both spellings share the long name as
// key, "-o a --output b" counts as given twice. A flag is stored with an empty value, which is
// enough for has.
bool ArgParser::store(const OptionRule& rule, const std::string& value) {
    if (!values_.emplace(rule.longName, value).second) {
        error_ = std::string("option ") + rule.longName + " given twice";
        return false;
    }
    return true;
}

bool ArgParser::parse(int argc, char** argv) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" is shorter than two characters and so becomes an operand, which lets it name
        // a standard stream.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Parsing goes on after a help request, so a bad option later on the line still makes
        // parse fail.
        if (arg == "-h" || arg == "--help") {
            help_ = true;
            continue;
        }
        int common = parseCommonOption(argc, argv, &i, &output_, &error_);
        if (common < 0) return false;
        if (common > 0) continue;
        const OptionRule* rule = nullptr;
        std::string value;
        bool inlineValue = false;
        if (arg[1] == '-') {
            // The first equals sign splits: "--output=a=b" gives the value "a=b".
            size_t equals = arg.find('=');
            rule = findLong(arg.substr(0, equals));
            if (rule && equals != std::string::npos) {
                value = arg.substr(equals + 1);
                inlineValue = true;
            }
        } else {
            // Short flags cannot be bundled: in "-lx" the "x" counts as a value, which a flag
            // refuses below.
            rule = findShort(arg[1]);
            if (rule && arg.size() > 2) {
                value = arg.substr(2);
                inlineValue = true;
            }
        }
        if (!rule) {
            error_ = "unknown option " + arg;
            return false;
        }
        if (!rule->takesValue && inlineValue) {
            error_ =
                std::string("option ") + rule->longName + " takes no value";
            return false;
        }
        // The inlineValue flag, not an empty value, decides here: "--output=" gives an empty value
        // and leaves the next argument alone. Otherwise the next argument is taken even if it
        // starts with a dash, as in "-o -".
        if (rule->takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                error_ =
                    std::string("option ") + rule->longName + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!store(*rule, value)) return false;
    }
    return true;
}

bool ArgParser::has(const char* longName) const {
    return values_.count(longName) != 0;
}

const std::string* ArgParser::value(const char* longName) const {
    auto it = values_.find(longName);
    return it == values_.end() ? nullptr : &it->second;
}

// Ten digits at most, leading zeros included, keep the sum within unsigned long long. The range is
// checked before the cast, since unsigned long may have only 32 bits.
bool parseNumber(const std::string& text, unsigned long low, unsigned long high,
                 unsigned long* value) {
    if (text.empty() || text.size() > 10) return false;
    unsigned long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + unsigned(c - '0');
    }
    if (number < low || number > high) return false;
    *value = (unsigned long)number;
    return true;
}
