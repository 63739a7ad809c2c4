/*
 * Makes one forward pass over a document and records each "&" in text or CDATA that does not
 * decode as a reference. The main loop hands every '<' to markup(), which returns the position to
 * go on from, and every later '&' in text to check(). Entity declarations met on the way are added
 * to the entities_ list that the decoder consults, so the order of the pass decides which names
 * are known. Unclosed markup runs to the end of the data, which ends the pass.
 */
#include "tools/pack/ReferenceCheck.h"

#include <cstring>

#include "xml/EntityReference.h"
#include "xml/StringPairList.h"

namespace {

bool startsWith(const uint8_t* data, size_t size, size_t at, const char* text) {
    size_t length = std::strlen(text);
    return at + length <= size && std::memcmp(data + at, text, length) == 0;
}

// Only the document's letters are raised to capitals, so `text` must itself be given in capitals
// to match.
bool startsWithNoCase(const uint8_t* data, size_t size, size_t at,
                      const char* text) {
    size_t length = std::strlen(text);
    if (at + length > size) return false;
    for (size_t k = 0; k < length; ++k) {
        unsigned char c = data[at + k];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != (unsigned char)text[k]) return false;
    }
    return true;
}

bool nameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
           c == ':';
}

class Scanner {
public:
    Scanner(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    std::vector<ReferenceFault> run() {
        bool seenMarkup = false;
        size_t i = 0;
        while (i < size_) {
            uint8_t c = data_[i];
            if (c == '<') {
                seenMarkup = true;
                i = markup(i);
                continue;
            }
            // Before the first '<' nothing is text, references included.
            if (c == '&' && seenMarkup) {
                check(i, true);
            }
            ++i;
        }
        // The faults are moved out, so a Scanner is good for one run.
        return std::move(faults_);
    }

private:
    // Counting resumes where the last call stopped, so newlines are not counted again for each
    // fault. This needs positions that never go back, which holds because faults are found in
    // document order.
    int lineAt(size_t at) {
        for (; counted_ < at && counted_ < size_; ++counted_)
            if (data_[counted_] == '\n') ++line_;
        return line_;
    }

    // Whether a reference starts at `at`; a finding when none does and
    // `report` is set. Returns the position of the reference's last byte.
    size_t check(size_t at, bool report) {
        size_t position = at;
        ReferenceText text;
        if (decodeReference(data_, &position, size_, entities_, &text))
            return position;
        if (!report) return at;
        size_t end = at + 1;
        while (end < size_ && nameCharacter(data_[end])) ++end;
        std::string word(reinterpret_cast<const char*>(data_) + at + 1,
                         end - at - 1);
        ReferenceFault fault;
        fault.line = lineAt(at);
        // For "&nbps;" the word is "nbps" and a ';' follows, so it is an undefined entity. "&T "
        // lacks the ';' and "&;" has an empty word, so both end up as a bare "&".
        if (end < size_ && data_[end] == ';' && !word.empty()) {
            fault.message = "undefined entity reference \"&" + word +
                            ";\": the setup drops the \"&\" and shows \"" +
                            word + ";\"; declare it (<!ENTITY " + word +
                            " \"...\"!>) or write \"&amp;" + word + ";\"";
        } else if (at + 1 < size_ && data_[at + 1] == '#') {
            fault.message =
                "\"&#" + word +
                "\" is no numeric reference (the setup reads "
                "hexadecimal \"&#HH;\" up to \"&#ff;\"): it drops the \"&\"";
        } else {
            fault.message =
                "bare \"&\": the setup drops it from the text; write \"&amp;\"";
        }
        faults_.push_back(fault);
        return at;
    }

    // Callers start behind the opening mark, so its own characters cannot serve as the end:
    // "<!-->" does not close itself.
    size_t skipPast(size_t from, const char* end) {
        for (size_t i = from; i < size_; ++i)
            if (startsWith(data_, size_, i, end)) return i + std::strlen(end);
        return size_;
    }

    // Returns the position after the markup that starts at `at` ('<').
    size_t markup(size_t at) {
        // These forms must be told apart before the tag loop below, which would take an apostrophe
        // in a comment for an opening quote and a '>' in it for the end.
        if (startsWith(data_, size_, at, "<!--"))
            return skipPast(at + 4, "-->");
        if (startsWith(data_, size_, at, "<?")) return skipPast(at + 2, "?>");
        if (startsWith(data_, size_, at, "<![CDATA[")) {
            size_t i = at + 9;
            // Only "]]>" ends the section, so a '<' inside it is plain text. After a reference
            // that decodes, i stands on its last byte and the loop steps past it.
            for (; i < size_ && !startsWith(data_, size_, i, "]]>"); ++i)
                if (data_[i] == '&') i = check(i, true);
            return i < size_ ? i + 3 : size_;
        }
        if (startsWithNoCase(data_, size_, at, "<!ENTITY ")) return entity(at);
        // A tag: up to the '>' outside quotes.
        char quote = 0;
        // A '>' inside a quoted value does not end the tag, and a quote of the other kind inside
        // it is ordinary: "it's > 1" is passed over whole.
        for (size_t i = at + 1; i < size_; ++i) {
            uint8_t c = data_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = char(c);
            } else if (c == '>') {
                return i + 1;
            }
        }
        return size_;
    }

    // `<!ENTITY name value!>`: references in it are decoded once, then the
    // declaration is read as the reader reads it.
    size_t entity(size_t at) {
        std::string text;
        size_t i = at + 8;  // the space after the keyword
        for (; i < size_ && data_[i] != '>'; ++i) {
            if (data_[i] == '&') {
                size_t position = i;
                ReferenceText decoded;
                // Decoded text is appended without being scanned again, so a '>' written as a
                // reference does not end the declaration. An "&" that does not decode is left out
                // and the bytes after it are kept, with no fault recorded.
                if (decodeReference(data_, &position, size_, entities_,
                                    &decoded)) {
                    text.append(decoded.text, decoded.length);
                    i = position;
                }
                continue;
            }
            text += char(data_[i]);
        }
        // For `<!ENTITY a "b"!>` the text is now ` a "b"!`; the last '!' belongs to the closing
        // mark.
        if (!text.empty() && text.back() == '!') text.pop_back();
        readEntityDeclaration(text.c_str(), entities_);
        return i < size_ ? i + 1 : size_;
    }

    const uint8_t* data_;
    size_t size_;
    StringPairList entities_;
    std::vector<ReferenceFault> faults_;
    size_t counted_ = 0;
    int line_ = 1;
};

}  // namespace

std::vector<ReferenceFault> findReferenceFaults(const uint8_t* data,
                                                size_t size) {
    return Scanner(data, size).run();
}
