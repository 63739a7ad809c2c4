/*
 * Turns the text of a manifest into ManifestLine records, in the order of the text.
 * Manifest::parse cuts the text into lines and drops blank lines and comments; parseLine then has
 * splitFields break up what remains and reads the fields from left to right: an optional number, a
 * path, then words. The first fault ends the parse. No file is touched here, so whether a path
 * exists is not checked.
 */
#include "tools/pack/Manifest.h"

#include "tools/pack/ArgParser.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

struct Field {
    std::string text;
    bool quoted = false;
};

// Splits a line into blank-separated fields; a field in double quotes may
// hold blanks. False on a quote that is not closed.
bool splitFields(const std::string& line, std::vector<Field>* fields) {
    size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) return true;
        Field field;
        if (line[i] == '"') {
            field.quoted = true;
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            field.text = line.substr(i + 1, close - i - 1);
            i = close + 1;
            // A closing quote has to end the field: "a"b is refused, and reported with the same
            // message as a quote left open.
            if (i < line.size() && !isBlank(line[i])) return false;
        } else {
            size_t end = i;
            while (end < line.size() && !isBlank(line[end])) ++end;
            field.text = line.substr(i, end - i);
            i = end;
        }
        fields->push_back(field);
    }
}

bool parseLine(const std::string& line, ManifestLine* out, std::string* fault) {
    std::vector<Field> fields;
    if (!splitFields(line, &fields)) {
        *fault = "unbalanced double quote";
        return false;
    }
    size_t next = 0;
    // An unquoted first field "#N" makes a numbered entry; a path that
    // begins with "#" is written in quotes.
    if (!fields[0].quoted && fields[0].text[0] == '#') {
        unsigned long number = 0;
        if (!parseNumber(fields[0].text.substr(1), 0, 0xFFFFFFFFul, &number)) {
            *fault = "bad entry number " + fields[0].text;
            return false;
        }
        out->numbered = true;
        out->number = uint32_t(number);
        ++next;
        if (next == fields.size()) {
            *fault = "numbered entry without a file";
            return false;
        }
    }
    std::string path = fields[next++].text;
    // One leading slash is dropped, so /date and date name the same file. A lone "/" or an empty
    // pair of quotes leaves nothing and is refused below.
    if (!path.empty() && path[0] == '/') path.erase(0, 1);
    if (path.empty()) {
        *fault = "empty path";
        return false;
    }
    out->path = path;
    // The word counts only without quotes; repeating it changes nothing.
    for (; next < fields.size(); ++next) {
        if (fields[next].quoted || fields[next].text != ManifestWordStored) {
            *fault = "unknown word \"" + fields[next].text + "\"";
            return false;
        }
        out->stored = true;
    }
    return true;
}

}  // namespace

bool Manifest::parse(const std::string& text, std::vector<ManifestLine>* lines,
                     int* faultLine, std::string* fault) {
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before any line is skipped, so that the number matches what an editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = 0;
        while (first < line.size() && isBlank(line[first])) ++first;
        if (first == line.size() || line[first] == ';') continue;
        ManifestLine parsed;
        parsed.lineNumber = number;
        // On a fault the lines parsed so far stay in the caller's vector.
        if (!parseLine(line, &parsed, fault)) {
            *faultLine = number;
            return false;
        }
        lines->push_back(parsed);
    }
    return true;
}
