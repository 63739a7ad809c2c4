#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/pack/ToolMessages.h"

// One option a command accepts: "-o" / "--output", with or without a value.
struct OptionRule {
    const char* shortName;  // "-o", or null
    const char* longName;   // "--output"; the key for has() and value()
    bool takesValue;
};

// The options every command understands, before or after the command name:
// -q/--quiet, -v/--verbose, --progress=auto|always|never. They set the
// verbosity and progress mode in `output`; the last one given wins. Answers
// 1 when argv[*index] was one (and moves *index past a separate value), 0
// when it is not, -1 with `error` set for a bad value.
int parseCommonOption(int argc, char** argv, int* index, ToolOutput* output,
                      std::string* error);

// The options and operands of one command, in the usual style: "-o OUT",
// "-oOUT", "--output OUT", "--output=OUT", "--" ends the options. "-h" and
// "--help" and the common options are always understood.
class ArgParser {
public:
    // `output` is what the options before the command set; the common
    // options among the command's own change the copy output() gives.
    ArgParser(const ToolOutput& output, std::vector<OptionRule> rules);
    virtual ~ArgParser();

    // Parses argv[1] to argv[argc - 1] (argv[0] names the command). False
    // with error() set on an unknown option, a missing value or an option
    // given twice.
    bool parse(int argc, char** argv);

    bool helpAsked() const { return help_; }
    bool has(const char* longName) const;
    // The option's value, or null when it was not given.
    const std::string* value(const char* longName) const;
    const std::vector<std::string>& operands() const { return operands_; }
    const std::string& error() const { return error_; }
    const ToolOutput& output() const { return output_; }

private:
    const OptionRule* findShort(char letter) const;
    const OptionRule* findLong(const std::string& name) const;
    bool store(const OptionRule& rule, const std::string& value);

    ToolOutput output_;
    std::vector<OptionRule> rules_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> operands_;
    std::string error_;
    bool help_ = false;
};

// A decimal number in [low, high]; false for anything else.
bool parseNumber(const std::string& text, unsigned long low, unsigned long high,
                 unsigned long* value);
