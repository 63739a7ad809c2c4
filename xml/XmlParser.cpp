#include "xml/XmlParser.h"

#include "core/StringArena.h"
#include "xml/EntityReference.h"
#include "xml/ScanText.h"
#include "xml/StringPairList.h"
#include "xml/XmlElement.h"

#include <memory>
#include <new>

using namespace xmlscan;

namespace {

const char* const kParserTexts[XmlParserMessageCount] = {
    "open/close tags do not have equal count, tag on line %d of file %s still "
    "open",
    "XML code ends with an open tag, tag started on line %d of file %s",
    "close tags can't have parameters, tag closed on line %d of file %s",
    "close tag has different name to open tag, tag opened on line %d of file "
    "%s",
    "attribute in tag has no name on line %d of file %s",
    "tag does not have valid syntax on line %d of file %s",
    "entity tag does not have valid syntax on line %d of file %s",
    "special tag is unrecognised on line %d of file %s",
    "close tag type doesn't match open tag type on line %d of file %s",
};

ErrorMessage parserTable[XmlParserMessageCount];

// What a close tag gives an element that has no text: static storage that
// every element can borrow.
const char kEmptyText[] = "";

}  // namespace

ErrorMessage* xmlParserMessages() {
    return parserTable;
}

void resetXmlParserMessages() {
    for (int i = 0; i < XmlParserMessageCount; ++i) {
        parserTable[i] = ErrorMessage{kParserTexts[i], 0, 0, nullptr};
    }
}

int32_t xmlParserErrorCode(XmlParserError which) {
    return parserTable[which].code;
}

// One parse: the forgiving scanner over one width of characters. It runs
// character by character through five states (text, tag, comment, CDATA,
// entity declaration; plus the ends of close tags and question tags) and
// builds the tree under the root as it goes. Nothing recurses: the open
// elements are reached through their parent links.
//
// Text is collected per open element in a reused buffer and stored when the
// element is left (the root's at the end), so an element with many pieces of
// text costs one allocation for its text, not one reallocation per piece.
template <class Source>
class XmlScanner {
public:
    XmlScanner(XmlElement& root, const Source& source, StringArena* arena)
        : root_(root),
          src_(source),
          n_(source.size()),
          arena_(arena),
          referenceBudget_(referenceTextBudget(source.size())),
          current_(&root) {
        if (arena_ != nullptr) arenaMark_ = arena_->mark();
    }

    int32_t run(int32_t* line) {
        if (levels_.append() == nullptr) return outOfMemory(line);
        pending_ = &levels_[0];
        for (i_ = 0; i_ < n_; ++i_) {
            uint32_t c = src_.at(i_);
            if (c == '\n') ++line_;
            bool ok = true;
            switch (state_) {
            case State::Text: ok = onText(c); break;
            case State::Tag: ok = onTag(c); break;
            case State::CloseTail: ok = onCloseTail(c); break;
            case State::Question: onQuestion(c); break;
            case State::Comment: onComment(c); break;
            case State::Cdata: ok = onCdata(c); break;
            case State::Entity: ok = onEntity(c); break;
            }
            if (!ok) return finish(line);
        }
        if (state_ != State::Text) {
            fail(xmlParserErrorCode(XmlErrorEndsInTag), current_->openLine_);
        } else if (depth_ != 0) {
            fail(xmlParserErrorCode(XmlErrorTagsStillOpen),
                 current_->openLine_);
        }
        return finish(line);
    }

private:
    enum class State { Text, Tag, CloseTail, Question, Comment, Cdata, Entity };
    enum class TagKind { Open, Close };

    uint32_t at(size_t i) const { return src_.at(i); }

    bool fail(int32_t code, int32_t line) {
        code_ = code;
        failLine_ = line;
        return false;
    }
    bool outOfMemory() {
        return fail(basicErrorCode(BasicOutOfMemory), int32_t(line_));
    }
    int32_t outOfMemory(int32_t* line) {
        outOfMemory();
        return finish(line);
    }

    // Stores the root's collected text; on failure removes every child and
    // attribute of the root (its text stays, as collected so far).
    int32_t finish(int32_t* line) {
        if (!levels_.empty() && !flush(root_, levels_[0]) && code_ == 0) {
            outOfMemory();
        }
        if (code_ == 0) {
            root_.kind_ = 0;
            root_.children_.shrinkToFit();
            return 0;
        }
        root_.removeChildrenAndAttributes();
        if (arena_ != nullptr) arena_->rewind(arenaMark_);
        if (line != nullptr) *line = failLine_;
        return code_;
    }

    // An element's text is stored once, when the element is left; only the
    // root (whose text is collected until the end) keeps a buffer of its own.
    bool flush(XmlElement& element, ByteBuffer& text) {
        bool ok = true;
        if (text.touched()) {
            if (arena_ != nullptr && element.text_.isNull() &&
                &element != &root_) {
                ok = borrowCopy(element.text_, text.data(), text.length());
            } else {
                ok = element.text_.append(text.data(), text.length());
            }
        }
        text.reset();
        return ok;
    }

    bool borrowCopy(TextString& target, const char* bytes, size_t length) {
        char* copy = arena_->copy(bytes, length);
        if (copy == nullptr) return false;
        target.borrow(copy, length);
        return true;
    }

    bool appendPiece(size_t from, size_t to) {
        return src_.appendPiece(*pending_, from, to) || outOfMemory();
    }

    bool storePiece(TextString& target, size_t from, size_t to) {
        if constexpr (Source::kNarrow) {
            const char* bytes = reinterpret_cast<const char*>(src_.bytes());
            if (arena_ == nullptr)
                return target.assign(bytes + from, to - from);
            return borrowCopy(target, bytes + from, src_.pieceLength(from, to));
        } else {
            work_.reset();
            if (!src_.appendPiece(work_, from, to)) return false;
            if (arena_ == nullptr) {
                return target.assign(work_.data(), work_.length());
            }
            return borrowCopy(target, work_.data(), work_.length());
        }
    }

    bool pieceEqualsName(const TextString& name, size_t from, size_t to) {
        if (name.isNull()) return false;
        if constexpr (Source::kNarrow) {
            size_t length = src_.pieceLength(from, to);
            if (length != name.length()) return false;
            const uint8_t* bytes = src_.bytes() + from;
            const uint8_t* other =
                reinterpret_cast<const uint8_t*>(name.c_str());
            for (size_t k = 0; k < length; ++k) {
                if (asciiLower(bytes[k]) != asciiLower(other[k])) return false;
            }
            return true;
        } else {
            work_.reset();
            if (!src_.appendPiece(work_, from, to)) return false;
            const char* piece = work_.c_str();
            return piece != nullptr &&
                   textEqualsIgnoreCase(name.c_str(), piece);
        }
    }

    bool matchesIgnoringCase(size_t from, const char* word) const {
        for (size_t k = 0; word[k] != 0; ++k) {
            if (lowerUnit(at(from + k)) != lowerUnit(uint8_t(word[k]))) {
                return false;
            }
        }
        return true;
    }

    void resumeText(size_t textStart) {
        state_ = State::Text;
        textStart_ = textStart;
        textLine_ = line_;
    }

    // ---- text ----

    bool onText(uint32_t c) {
        if (c == '<') return onOpenAngle();
        // Before the first '<' nothing is text, references included.
        if (c == '&' && textStart_ != kNone) return onReference();
        skipWhileNot(kStopsText);
        return true;
    }

    // Moves on to the character before the next one of class `what` (or the
    // last character), so that the main loop looks at that one next.
    void skipWhileNot(uint8_t what) {
        size_t j = i_ + 1;
        if constexpr (Source::kNarrow) {
            // Sixteen bytes per step where the processor allows, then four
            // per step through the class table.
            const uint8_t* p = src_.bytes();
            j = skipOrdinaryBytes(p, j, n_, what);
            // Short of the last sixteen bytes, j is a byte that may stop
            // the run: the loop below tells.
            while (j + 16 > n_ && j + 4 <= n_ &&
                   ((kCharClass[p[j]] | kCharClass[p[j + 1]] |
                     kCharClass[p[j + 2]] | kCharClass[p[j + 3]]) &
                    what) == 0) {
                j += 4;
            }
        }
        while (j < n_ && !stops(at(j), what)) ++j;
        i_ = j - 1;
    }

    // The text before the '&' goes to the element; a reference adds its
    // value, an '&' that starts none is dropped.
    bool onReference() {
        if (!appendPiece(textStart_, i_)) return false;
        size_t position = i_;
        ReferenceText reference;
        if (decodeReferenceAt(src_, &position, n_, entities_, &reference)) {
            if (reference.length > referenceBudget_) return outOfMemory();
            referenceBudget_ -= reference.length;
            if (!pending_->append(reference.text, reference.length)) {
                return outOfMemory();
            }
            if (current_->firstTextLine_ == 0) {
                current_->firstTextLine_ = int32_t(textLine_);
            }
            i_ = position;
        }
        textStart_ = i_ + 1;
        return true;
    }

    void noteFirstTextLine(size_t from, size_t to) {
        uint32_t counter = textLine_;
        for (size_t k = from; k < to; ++k) {
            uint32_t c = at(k);
            if (c == '\n') {
                ++counter;
            } else if (!isWhitespace(c)) {
                current_->firstTextLine_ = int32_t(counter);
                return;
            }
        }
    }

    bool onOpenAngle() {
        const size_t i = i_;
        tagLine_ = line_;
        if (textStart_ != kNone && textStart_ < i) {
            if (!appendPiece(textStart_, i)) return false;
            if (current_->firstTextLine_ == 0) noteFirstTextLine(textStart_, i);
        }
        if (i + 3 < n_ && at(i + 1) == '!' && at(i + 2) == '-' &&
            at(i + 3) == '-') {
            state_ = State::Comment;
            i_ = i + 3;
            return true;
        }
        if (i + 8 < n_ && at(i + 1) == '!' && at(i + 2) == '[' &&
            matchesIgnoringCase(i + 3, "cdata") && at(i + 8) == '[') {
            state_ = State::Cdata;
            textStart_ = i + 9;
            i_ = i + 8;
            return true;
        }
        if (i + 8 < n_ && at(i + 1) == '!' &&
            matchesIgnoringCase(i + 2, "entity") && at(i + 8) == ' ') {
            return beginEntityDeclaration(i);
        }
        if (i + 1 < n_ && at(i + 1) == '!') {
            return fail(xmlParserErrorCode(XmlErrorSpecialTagUnrecognised),
                        int32_t(line_));
        }
        size_t nameStart = i + 1;
        tagKind_ = TagKind::Open;
        if (i + 1 < n_ && at(i + 1) == '/') {
            tagKind_ = TagKind::Close;
            nameStart = i + 2;
            i_ = i + 1;
        } else if (i + 1 < n_ && at(i + 1) == '?') {
            // Question tags (<?xml ...?> and the like) carry nothing the
            // documents need: they are skipped whole.
            state_ = State::Question;
            i_ = i + 1;
            return true;
        }
        nameStart_ = tokenStart_ = nameStart;
        eqPos_ = kNone;
        inQuotes_ = false;
        state_ = State::Tag;
        return true;
    }

    // ---- tags ----

    bool onTag(uint32_t c) {
        if (c == '"') {
            inQuotes_ = !inQuotes_;
            return true;
        }
        const bool whitespace = isWhitespace(c);
        const bool stop =
            !inQuotes_ && (c == '>' || whitespace ||
                           (c == '/' && i_ + 1 < n_ && at(i_ + 1) == '>'));
        if (!stop) {
            if (c == '=' && tokenStart_ > nameStart_) eqPos_ = i_;
            skipOrdinaryTagCharacters();
            return true;
        }
        if (whitespace && i_ == nameStart_) {
            ++nameStart_;
            ++tokenStart_;
            return true;
        }
        if (whitespace && i_ == tokenStart_) {
            ++tokenStart_;
            return true;
        }
        if (tokenStart_ == nameStart_) return onNameEnd(c);
        if (i_ == tokenStart_) return onTerminator(c);
        // Whitespace belongs to a token without "=" (`<a b c="1">` has one
        // attribute, `b c`) and to the token right after its "=".
        if (whitespace && eqPos_ == kNone) return true;
        if (whitespace && eqPos_ + 1 == i_) {
            eqPos_ = i_;
            return true;
        }
        if (!addAttribute(tokenStart_, i_)) return false;
        return onTerminator(c);
    }

    void skipOrdinaryTagCharacters() {
        skipWhileNot(inQuotes_ ? kStopsQuoted : kStopsTag);
    }

    bool onNameEnd(uint32_t c) {
        size_t from = nameStart_, to = i_;
        if (from < to && at(from) == '"') ++from;
        if (from < to && at(to - 1) == '"') --to;
        if (tagKind_ == TagKind::Open) return openElement(from, to, c);

        if (!pieceEqualsName(current_->name_, from, to)) {
            return fail(xmlParserErrorCode(XmlErrorCloseTagMismatch),
                        current_->openLine_);
        }
        if (!flush(*current_, *pending_)) return outOfMemory();
        if (current_->text_.isNull()) current_->text_.borrow(kEmptyText, 0);
        current_->closeLine_ = int32_t(tagLine_);
        // No more children come: the room grown for them is given back (best
        // effort; without it the tree is only larger).
        current_->children_.shrinkToFit();
        leaveElement();
        if (c == '>') {
            resumeText(i_ + 1);
        } else if (c == '/') {
            ++i_;
            resumeText(i_ + 1);
        } else {
            // Whitespace may follow the name; anything else is an error.
            state_ = State::CloseTail;
        }
        return true;
    }

    bool openElement(size_t from, size_t to, uint32_t stop) {
        XmlElement* child = current_->appendChild();
        if (child == nullptr || !storePiece(child->name_, from, to)) {
            return outOfMemory();
        }
        child->openLine_ = int32_t(tagLine_);
        child->kind_ = 1;
        ++depth_;
        if (levels_.count() <= depth_) {
            if (levels_.append() == nullptr) return outOfMemory();
        } else {
            levels_[depth_].reset();
        }
        pending_ = &levels_[depth_];
        current_ = child;
        return onTerminator(stop);
    }

    void leaveElement() {
        current_ = current_->parent_;
        --depth_;
        pending_ = &levels_[depth_];
        textLine_ = line_;
    }

    // The attributes of a tag are collected apart and given to the element
    // in one block of exactly their number when the tag ends: most elements
    // have one or two, and a growing array's first ten slots would cost more
    // than the element itself.
    bool commitAttributes() {
        if (tagAttributes_.empty()) return true;
        GrowArray<XmlAttribute>& target = current_->attributes_;
        if (!target.reserve(target.count() + tagAttributes_.count())) {
            return outOfMemory();
        }
        for (int k = 0; k < tagAttributes_.count(); ++k) {
            target.append(std::move(tagAttributes_[k]));
        }
        tagAttributes_.clear();
        return true;
    }

    // After the name of an open tag or after an attribute.
    bool onTerminator(uint32_t c) {
        if (c != '/' && c != '>') {
            tokenStart_ = i_ + 1;
            eqPos_ = kNone;
            return true;
        }
        if (!commitAttributes()) return false;
        if (c == '/') {
            current_->closeLine_ = int32_t(line_);
            if (!flush(*current_, *pending_)) return outOfMemory();
            leaveElement();
            ++i_;
            resumeText(i_ + 1);
        } else {
            resumeText(i_ + 1);
        }
        return true;
    }

    // The token [from, to) is `name`, `name=value` or `name = value`; one
    // pair of double quotes around either is dropped, nothing is decoded.
    bool addAttribute(size_t from, size_t to) {
        while (from < to && isWhitespace(at(from))) ++from;
        size_t eq = kNone;
        for (size_t k = from; k < to; ++k) {
            if (at(k) == '=') {
                eq = k;
                break;
            }
        }
        size_t nameFrom = from, nameTo = eq == kNone ? to : eq;
        if (nameFrom < nameTo && at(nameFrom) == '"') ++nameFrom;
        while (nameTo > nameFrom && isWhitespace(at(nameTo - 1))) --nameTo;
        if (nameTo > nameFrom && at(nameTo - 1) == '"') --nameTo;

        // A name that is empty, or that a NUL cuts to nothing, is no name.
        // (A failed parse removes the whole tree, the new slot with it.)
        XmlAttribute* attribute =
            nameTo > nameFrom ? tagAttributes_.append() : nullptr;
        if (nameTo > nameFrom && attribute == nullptr) return outOfMemory();
        if (attribute != nullptr &&
            !storePiece(attribute->name, nameFrom, nameTo)) {
            return outOfMemory();
        }
        if (attribute == nullptr || attribute->name.length() == 0) {
            return fail(xmlParserErrorCode(XmlErrorAttributeWithoutName),
                        int32_t(line_));
        }
        if (eq != kNone) {
            size_t valueFrom = eq + 1, valueTo = to;
            while (valueFrom < valueTo && isWhitespace(at(valueFrom))) {
                ++valueFrom;
            }
            if (valueFrom < valueTo && at(valueFrom) == '"') ++valueFrom;
            if (valueFrom < valueTo && at(valueTo - 1) == '"') --valueTo;
            if (!storePiece(attribute->value, valueFrom, valueTo)) {
                return outOfMemory();
            }
        }
        attribute->line = int32_t(line_);
        return true;
    }

    // Between a close tag's name and its '>' only whitespace may come.
    bool onCloseTail(uint32_t c) {
        if (isWhitespace(c)) return true;
        if (c == '>') {
            resumeText(i_ + 1);
            return true;
        }
        if (c == '/' && i_ + 1 < n_ && at(i_ + 1) == '>') {
            ++i_;
            resumeText(i_ + 1);
            return true;
        }
        return fail(xmlParserErrorCode(XmlErrorCloseTagParameters),
                    int32_t(tagLine_));
    }

    void onQuestion(uint32_t c) {
        if (c == '?' && i_ + 1 < n_ && at(i_ + 1) == '>') {
            ++i_;
            resumeText(i_ + 1);
        }
    }

    // ---- comments, CDATA, entity declarations ----

    void onComment(uint32_t c) {
        if (c == '-' && i_ + 2 < n_ && at(i_ + 1) == '-' && at(i_ + 2) == '>') {
            i_ += 2;
            resumeText(i_ + 1);
            return;
        }
        skipWhileNot(kStopsComment);
    }

    bool onCdata(uint32_t c) {
        if (c == '&') return onReference();
        if (c == ']' && i_ + 2 < n_ && at(i_ + 1) == ']' && at(i_ + 2) == '>') {
            if (!appendPiece(textStart_, i_)) return false;
            i_ += 2;
            resumeText(i_ + 1);
            return true;
        }
        skipWhileNot(kStopsCdata);
        return true;
    }

    bool beginEntityDeclaration(size_t i) {
        savedCurrent_ = current_;
        current_ = &scratch_;
        scratchText_.reset();
        if (!scratchText_.append("", 0)) return outOfMemory();
        pending_ = &scratchText_;
        state_ = State::Entity;
        textStart_ = i + 8;  // the space after the keyword
        i_ = i + 8;
        return true;
    }

    // `<!ENTITY name value!>`: the first '>' ends it, and must follow '!'.
    bool onEntity(uint32_t c) {
        if (c == '&') return onReference();
        if (c != '>') return true;
        if (at(i_ - 1) != '!') {
            return fail(xmlParserErrorCode(XmlErrorTagTypeMismatch),
                        int32_t(line_));
        }
        if (textStart_ < i_ - 1 && !appendPiece(textStart_, i_ - 1)) {
            return false;
        }
        current_ = savedCurrent_;
        pending_ = &levels_[depth_];
        const char* declaration = scratchText_.c_str();
        if (declaration == nullptr) return outOfMemory();
        int32_t code =
            readEntityDeclaration(declaration, entities_, &referenceBudget_);
        if (code != 0) return fail(code, int32_t(line_));
        resumeText(i_ + 1);
        return true;
    }

    XmlElement& root_;
    const Source src_;
    const size_t n_;
    StringArena* const arena_;
    StringArena::Mark arenaMark_{nullptr, 0};
    // What the document's references may still produce (see
    // referenceTextBudget).
    size_t referenceBudget_;

    size_t i_ = 0;
    uint32_t line_ = 1;
    State state_ = State::Text;
    bool inQuotes_ = false;
    size_t textStart_ = kNone;
    uint32_t textLine_ = 0;
    uint32_t tagLine_ = 0;
    TagKind tagKind_ = TagKind::Open;
    size_t nameStart_ = 0;
    size_t tokenStart_ = 0;
    size_t eqPos_ = kNone;

    XmlElement* current_;
    XmlElement* savedCurrent_ = nullptr;
    int depth_ = 0;
    StringPairList entities_;
    XmlElement scratch_;

    GrowArray<ByteBuffer> levels_;           // collected text per open depth
    GrowArray<XmlAttribute> tagAttributes_;  // of the tag being read
    ByteBuffer* pending_ = nullptr;
    ByteBuffer scratchText_;
    ByteBuffer work_;

    int32_t code_ = 0;
    int32_t failLine_ = 0;
};

int32_t XmlParser::parse(XmlElement& root, const uint8_t* content,
                         uint32_t length, int32_t* line, StringArena* arena) {
    XmlScanner<Source8> scanner(root, Source8(content, length), arena);
    return scanner.run(line);
}

namespace {

// 16-bit content is narrowed once, as its stored text would be (a surrogate
// pair is one character, a unit above 255 its Windows-1252 byte or '?'),
// and scanned as 8-bit: one scanner in the program for every encoding, and
// the 8-bit one with its fast paths. Markup is ASCII, so it reads the same;
// only a character outside Windows-1252 now reads as the '?' it is stored
// as wherever it stands.
int32_t parseNarrowed(XmlElement& root, const Source16& source, int32_t* line,
                      StringArena* arena) {
    const size_t units = source.size();
    std::unique_ptr<uint8_t[]> narrow(new (std::nothrow) uint8_t[units + 1]);
    if (!narrow) {
        if (line != nullptr) *line = 1;
        return basicErrorCode(BasicOutOfMemory);
    }
    size_t length = 0;
    for (size_t i = 0; i < units; ++i) {
        const uint32_t unit = source.at(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const uint32_t low = source.at(i + 1);
            if (low >= 0xDC00 && low < 0xE000) ++i;
        }
        narrow[length++] = unit < 256 ? uint8_t(unit) : narrowUnit(unit);
    }
    XmlScanner<Source8> scanner(root, Source8(narrow.get(), length), arena);
    return scanner.run(line);
}

}  // namespace

int32_t XmlParser::parse16(XmlElement& root, const uint8_t* content,
                           uint32_t length, int32_t* line, StringArena* arena) {
    return parseNarrowed(root, Source16(content, length, false), line, arena);
}

int32_t XmlParser::parse16BigEndian(XmlElement& root, const uint8_t* content,
                                    uint32_t length, int32_t* line,
                                    StringArena* arena) {
    return parseNarrowed(root, Source16(content, length, true), line, arena);
}
