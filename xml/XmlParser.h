#pragma once

#include <cstdint>

#include "xml/ErrorRegistry.h"

class StringArena;
class XmlElement;

// Positions of the "XML Parser" module's messages.
enum XmlParserError : int {
    XmlErrorTagsStillOpen = 0,       // content ends with elements open
    XmlErrorEndsInTag = 1,           // content ends inside a tag or section
    XmlErrorCloseTagParameters = 2,  // something between </name and >
    XmlErrorCloseTagMismatch = 3,    // close tag names another element
    XmlErrorAttributeWithoutName = 4,
    XmlErrorInvalidSyntax = 5,           // not raised
    XmlErrorEntitySyntax = 6,            // entity declaration without a value
    XmlErrorSpecialTagUnrecognised = 7,  // <! that starts nothing known
    XmlErrorTagTypeMismatch = 8,         // entity declaration not ended by "!>"
    XmlParserMessageCount
};

// The small, forgiving scanner that turns a document's content into the tree
// of XmlElement. It appends the top-level elements to `root` and the text
// between them to the root's text. Answers 0, or a negative registered code
// with *line (when line is not null) set; on failure every child and
// attribute of the root is removed.
//
// With an arena, the names, values and texts of the new elements borrow
// their storage from it (one allocation for many strings); the arena must
// then outlive those elements. A failed parse gives back what it took.
class XmlParser {
public:
    // 8-bit content.
    static int32_t parse(XmlElement& root, const uint8_t* content,
                         uint32_t length, int32_t* line,
                         StringArena* arena = nullptr);
    // 16-bit little-endian content; `length` in bytes (an odd last byte is
    // ignored). Stored text is converted to 8-bit.
    static int32_t parse16(XmlElement& root, const uint8_t* content,
                           uint32_t length, int32_t* line,
                           StringArena* arena = nullptr);
    // The same over big-endian units (content that starts with FE FF).
    static int32_t parse16BigEndian(XmlElement& root, const uint8_t* content,
                                    uint32_t length, int32_t* line,
                                    StringArena* arena = nullptr);
};

// The 9 records of the "XML Parser" module (XmlParserError order).
ErrorMessage* xmlParserMessages();
// Gives each record its text and a code of 0, before a registration.
void resetXmlParserMessages();
// The code the registry assigned to a parser message (read at the moment of
// the call; 0 while not registered).
int32_t xmlParserErrorCode(XmlParserError which);
