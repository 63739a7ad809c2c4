#include "tools/pack/ArgParser.h"

#include <cstring>

ArgParser::ArgParser(std::vector<OptionSpec> specs)
    : specs_(std::move(specs)) {}

ArgParser::~ArgParser() = default;

const OptionSpec* ArgParser::findShort(char letter) const {
    for (const OptionSpec& spec : specs_)
        if (spec.shortName && spec.shortName[1] == letter) return &spec;
    return nullptr;
}

const OptionSpec* ArgParser::findLong(const std::string& name) const {
    for (const OptionSpec& spec : specs_)
        if (name == spec.longName) return &spec;
    return nullptr;
}

bool ArgParser::store(const OptionSpec& spec, const std::string& value) {
    if (!values_.emplace(spec.longName, value).second) {
        error_ = std::string("option ") + spec.longName + " given twice";
        return false;
    }
    return true;
}

bool ArgParser::parse(int argc, char** argv) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands_.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help_ = true;
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string value;
        bool inlineValue = false;
        if (arg[1] == '-') {
            size_t equals = arg.find('=');
            spec = findLong(arg.substr(0, equals));
            if (spec && equals != std::string::npos) {
                value = arg.substr(equals + 1);
                inlineValue = true;
            }
        } else {
            spec = findShort(arg[1]);
            if (spec && arg.size() > 2) {
                value = arg.substr(2);
                inlineValue = true;
            }
        }
        if (!spec) {
            error_ = "unknown option " + arg;
            return false;
        }
        if (!spec->takesValue && inlineValue) {
            error_ =
                std::string("option ") + spec->longName + " takes no value";
            return false;
        }
        if (spec->takesValue && !inlineValue) {
            if (i + 1 >= argc) {
                error_ =
                    std::string("option ") + spec->longName + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (!store(*spec, value)) return false;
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
