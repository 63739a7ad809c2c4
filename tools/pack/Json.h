#pragma once

#include <cstdint>
#include <string>

// Pieces of the JSON that list, verify and lint write for scripts.
namespace json {

// A JSON string literal of a byte string. Bytes from 0x80 up are read as
// Latin-1 (\u0080..\u00ff), so that any entry name gives valid JSON.
std::string quote(const std::string& bytes);
std::string number(uint64_t value);
inline const char* boolean(bool value) {
    return value ? "true" : "false";
}

}  // namespace json
