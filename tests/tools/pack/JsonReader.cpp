/*
 * Parses JSON text into a JsonValue tree by recursive descent and looks values up in it. parseJson
 * clears the target, then a Reader moves one position, at_, forward through the text: document
 * reads one value with parseValue, which calls itself for members and items, and then accepts only
 * blanks up to the end. A false return ends the parse at once and can leave the target partly
 * filled.
 */
#include "JsonReader.h"

#include <cstdlib>
#include <cctype>
#include <cstring>

namespace {

// One shared null lives until the program ends, so a failed lookup can return a reference and
// lookups can be chained.
const JsonValue& nullValue() {
    static const JsonValue none;
    return none;
}

class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    bool document(JsonValue* value) {
        if (!parseValue(value, 0)) return false;
        blanks();
        return at_ == text_.size();
    }

private:
    void blanks() {
        // strchr also finds the terminating zero of its list, so without the extra test a zero
        // byte in the text would pass as a blank.
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) &&
               text_[at_] != 0)
            ++at_;
    }

    bool word(const char* expected) {
        size_t length = std::strlen(expected);
        if (text_.compare(at_, length, expected) != 0) return false;
        at_ += length;
        return true;
    }

    bool parseString(std::string* out) {
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        ++at_;
        while (at_ < text_.size()) {
            // Unsigned, so that bytes from 0x80 up do not turn negative and fail the control
            // character test.
            unsigned char c = text_[at_++];
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') {
                *out += char(c);
                continue;
            }
            if (at_ >= text_.size()) return false;
            char e = text_[at_++];
            switch (e) {
            case '"': *out += '"'; break;
            case '\\': *out += '\\'; break;
            case '/': *out += '/'; break;
            case 'b': *out += '\b'; break;
            case 'f': *out += '\f'; break;
            case 'n': *out += '\n'; break;
            case 'r': *out += '\r'; break;
            case 't': *out += '\t'; break;
            case 'u': {
                if (at_ + 4 > text_.size()) return false;
                std::string hex = text_.substr(at_, 4);
                char* end = nullptr;
                unsigned long code = std::strtoul(hex.c_str(), &end, 16);
                // All four characters must be used up: "12g4" stops strtoul after two and is
                // rejected.
                if (end != hex.c_str() + 4) return false;
                at_ += 4;
                // Codes below 0x100 give one raw byte, larger ones UTF-8: 0x20ac becomes e2 82 ac.
                if (code < 0x100) {
                    *out += char(code);
                } else if (code < 0x800) {
                    *out += char(0xc0 | (code >> 6));
                    *out += char(0x80 | (code & 0x3f));
                } else {
                    *out += char(0xe0 | (code >> 12));
                    *out += char(0x80 | ((code >> 6) & 0x3f));
                    *out += char(0x80 | (code & 0x3f));
                }
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    bool parseValue(JsonValue* value, int depth) {
        // Bounds the recursion: the outermost value has depth 0, so 65 nested arrays still parse
        // and a 66th fails.
        if (depth > 64) return false;
        blanks();
        if (at_ >= text_.size()) return false;
        char c = text_[at_];
        if (c == '{') {
            value->kind = JsonValue::Object;
            ++at_;
            blanks();
            // Handled before the loop, which demands a name after each comma and so rejects a
            // trailing one.
            if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
            while (true) {
                blanks();
                std::string name;
                if (!parseString(&name)) return false;
                blanks();
                if (!word(":")) return false;
                JsonValue member;
                if (!parseValue(&member, depth + 1)) return false;
                // emplace does not insert a name that is already there, so a duplicate member
                // fails the parse.
                if (!value->members.emplace(name, member).second) return false;
                blanks();
                if (word("}")) return true;
                if (!word(",")) return false;
            }
        }
        if (c == '[') {
            value->kind = JsonValue::Array;
            ++at_;
            blanks();
            if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
            while (true) {
                JsonValue item;
                if (!parseValue(&item, depth + 1)) return false;
                value->items.push_back(item);
                blanks();
                if (word("]")) return true;
                if (!word(",")) return false;
            }
        }
        if (c == '"') {
            value->kind = JsonValue::String;
            return parseString(&value->text);
        }
        if (word("true") || word("false")) {
            value->kind = JsonValue::Bool;
            // at_ is now just past the word: "true" ends in "ue", "false" in "se".
            value->boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return true;
        }
        if (word("null")) return true;
        size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        while (at_ < text_.size() && (std::isdigit((unsigned char)text_[at_]) ||
                                      std::strchr(".eE+-", text_[at_])))
            ++at_;
        if (at_ == start) return false;
        std::string number = text_.substr(start, at_ - start);
        char* end = nullptr;
        value->kind = JsonValue::Number;
        value->number = std::strtod(number.c_str(), &end);
        // The loop gathers number characters in any order and strtod judges them: for "1-2" it
        // stops after the 1, short of the end, so the text is rejected.
        return end == number.c_str() + number.size();
    }

    const std::string& text_;
    size_t at_ = 0;
};

}  // namespace

// On a value that is not an object the map is empty, so this gives null too.
const JsonValue& JsonValue::operator[](const std::string& name) const {
    auto it = members.find(name);
    return it == members.end() ? nullValue() : it->second;
}

const JsonValue& JsonValue::operator[](size_t index) const {
    return index < items.size() ? items[index] : nullValue();
}

bool parseJson(const std::string& text, JsonValue* value) {
    *value = JsonValue();
    return Reader(text).document(value);
}
