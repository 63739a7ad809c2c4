#pragma once

#include <cstddef>
#include <cstdint>

class StringPairList;

// The text a reference stands for: a view into the built-in table or into a
// declared entity's value, or the one byte of a numeric reference.
struct ReferenceText {
    const char* text = nullptr;
    size_t length = 0;
    char byte[2] = {0, 0};
};

// Decodes the reference that may start at content[*position] (an '&'), with
// `end` the number of characters of the content. Tries a hexadecimal numeric
// reference "&#..;", then the built-in named entities, then `entities` in
// declaration order. On success moves *position to the reference's ';' and
// answers true; otherwise leaves it at the '&' and answers false.
bool decodeReference(const uint8_t* content, size_t* position, size_t end,
                     const StringPairList& entities, ReferenceText* result);
// The same over 16-bit little-endian code units: `content` holds `end` units
// (2 * end bytes) and positions count units. The answered text is 8-bit.
bool decodeReference16(const uint8_t* content, size_t* position, size_t end,
                       const StringPairList& entities, ReferenceText* result);

// The most text that the references of one document may produce together,
// for content of `units` characters. Declared entities can refer to earlier
// ones, so a few hundred bytes of declarations can stand for gigabytes of
// text; real documents never come near this bound (their references are
// shorter than the text they stand for). A parse that would go beyond it
// fails with "out of memory", as it would when memory ran out.
size_t referenceTextBudget(size_t units);

// Reads the text of an `<!ENTITY name value!>` declaration (from the space
// after the keyword up to the '!', references already decoded once) and
// appends the entity to `entities`. Answers 0, or the code of the parser's
// "entity tag does not have valid syntax" message when the value is missing,
// or "out of memory". The text that references in the value produce is taken
// from *budget (when not null); beyond it the answer is "out of memory".
int32_t readEntityDeclaration(const char* text, StringPairList& entities,
                              size_t* budget = nullptr);

// Number of built-in named entities (the five of XML, then Latin-1).
constexpr int kBuiltinEntityCount = 101;
