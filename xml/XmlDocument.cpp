#include "xml/XmlDocument.h"

#include "xml/ErrorRegistry.h"
#include "xml/XmlNames.h"
#include "xml/XmlParser.h"

XmlDocument::XmlDocument() {
    ErrorRegistry* registry = acquireErrorRegistry();
    holdsRegistry_ = registry != nullptr;
    if (registry != nullptr &&
        registry->findModuleByName(kXmlParserModuleName) == nullptr) {
        resetXmlParserMessages();
        registry->registerMessages(xmlParserMessages(), XmlParserMessageCount,
                                   kXmlParserModuleName);
    }
}

XmlDocument::~XmlDocument() {
    stream_.close();
    if (holdsRegistry_) releaseErrorRegistry();
}

int32_t XmlDocument::queryInterface(const void*, const void*, void**) {
    return kQueryInterfaceAnswer;
}

int32_t XmlDocument::addRef() {
    return ++refCount_;
}

int32_t XmlDocument::release() {
    int32_t count = --refCount_;
    if (count == 0) delete this;
    return count;
}

XmlDocumentInterface& XmlDocument::assign(const XmlDocumentInterface& other) {
    // XmlDocument is the one implementation of the interface.
    const XmlDocument& source = static_cast<const XmlDocument&>(other);
    if (&source == this) return *this;
    stream_.copyFrom(source.stream_);
    replaceContents(source);
    // The old tree is gone and the copy owns its strings.
    arena_.clear();
    return *this;
}

int32_t XmlDocument::load(const ByteStream& stream, int32_t* line) {
    stream_.copyFrom(stream);
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!stream_.contentView(&data, &length)) {
        return basicErrorCode(BasicOutOfMemory);
    }
    content_ = data;
    contentLength_ = length;
    int32_t code = parseContent(line);
    stream_.releaseContentView();
    content_ = nullptr;
    contentLength_ = 0;
    return code;
}

// The width comes from the first two bytes: FF FE is 16-bit little-endian
// (the mark is parsed as the first character), FE FF 16-bit big-endian,
// anything else 8-bit.
int32_t XmlDocument::parseContent(int32_t* line) {
    if (contentLength_ >= 2 && content_[0] == 0xFF && content_[1] == 0xFE) {
        return XmlParser::parse16(*this, content_, contentLength_, line,
                                  &arena_);
    }
    if (contentLength_ >= 2 && content_[0] == 0xFE && content_[1] == 0xFF) {
        return XmlParser::parse16BigEndian(*this, content_, contentLength_,
                                           line, &arena_);
    }
    return XmlParser::parse(*this, content_, contentLength_, line, &arena_);
}

const XmlElement* XmlDocument::root() const {
    return this;
}
