#pragma once

#include <map>
#include <string>
#include <vector>

// A strict little JSON reader for the tests: what the tool writes for
// scripts must be read back by a parser, not by looking for substrings.
struct JsonValue {
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    bool boolean = false;
    double number = 0;
    std::string text;  // \u00XX escapes come back as the byte XX
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    // A missing member or item reads as null.
    const JsonValue& operator[](const std::string& name) const;
    const JsonValue& operator[](size_t index) const;
    bool has(const std::string& name) const { return members.count(name); }
};

// The whole text is one JSON value (blanks around it allowed); false for
// anything else.
bool parseJson(const std::string& text, JsonValue* value);
