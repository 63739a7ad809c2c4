#pragma once

#include <atomic>
#include <cstdint>

#include "core/ByteStream.h"
#include "core/StringArena.h"
#include "xml/XmlDocumentInterface.h"
#include "xml/XmlElement.h"

// An XML document: loaded from a ByteStream, and itself the root element of
// its tree (name null). Each document keeps the process-wide error registry
// alive and registers the parser's messages with it when they are missing.
//
// Typical use:
//     XmlDocument document;
//     int32_t line = 0;
//     int32_t code = document.load(stream, &line);
//     if (code != 0) ... parseErrorText(code, line, fileName) ...
//     const XmlElement* t = document.findChild("translation", 0);
class XmlDocument : public XmlDocumentInterface, public XmlElement {
public:
    XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    ~XmlDocument() override;

    int32_t queryInterface(const void* id, const void* reserved,
                           void** object) override;
    int32_t addRef() override;
    int32_t release() override;
    XmlDocumentInterface& assign(const XmlDocumentInterface& other) override;
    int32_t load(const ByteStream& stream, int32_t* line) override;
    const XmlElement* root() const override;

private:
    int32_t parseContent(int32_t* line);

    ByteStream stream_;
    // Storage of the parsed names, values and texts (see XmlParser).
    StringArena arena_;
    const uint8_t* content_ = nullptr;
    uint32_t contentLength_ = 0;
    std::atomic<int32_t> refCount_{0};
    bool holdsRegistry_ = false;
};
