/*
 * Gives error messages numeric codes and finds them again by code or text. Messages are grouped in
 * modules, and a module's codes count down from its baseCode, so baseCode - code is the position
 * in its list. The registry owns its modules but keeps messages by pointer, so these must outlive
 * their registration. One shared instance is created by the first acquireErrorRegistry(), which
 * registers the basic messages, and is deleted when the last reference is released.
 */
#include "xml/ErrorRegistry.h"

#include <new>

#include "core/TextString.h"
#include "xml/XmlNames.h"

namespace {

// Each module owns a block of this many codes, allocated downwards.
constexpr int32_t kModuleBlock = 0x10000;

// In the order of BasicError, whose values index the table made from these texts.
const char* const kBasicTexts[BasicMessageCount] = {
    "unknown error",
    "out of memory",
    "file not found",
    "could not read file",
    "could not write to file",
    "invalid parameter to call",
    "disk write failed (disk full?)",
    "already initialized",
    "not initialized",
    "unknown version of object requested",
    "unknown type of object requested",
    "type of file specified is not correct",
    "resource not available/found",
};

ErrorMessage basicTable[BasicMessageCount];

void resetBasicMessages() {
    for (int i = 0; i < BasicMessageCount; ++i) {
        basicTable[i] = ErrorMessage{kBasicTexts[i], 0, 0, nullptr};
    }
}

ErrorRegistryImpl* instance = nullptr;

// Case is ignored, and of equal texts the one registered first wins.
ErrorMessage* firstMessageWithText(ErrorModule& module, const char* text) {
    for (int m = 0; m < module.messageCount(); ++m) {
        ErrorMessage* message = module.messages[m];
        if (textEqualsIgnoreCase(message->text, text)) return message;
    }
    return nullptr;
}

}  // namespace

// With baseCode 100 and 3 messages, 98 is owned (100 - 98 = 2) and 97 is not (3). A module without
// messages owns no code.
bool ErrorModule::ownsCode(int32_t code) const {
    // baseCode - count < code <= baseCode, computed without overflow.
    return code <= baseCode && int64_t(baseCode) - code < messageCount();
}

ErrorRegistryImpl::~ErrorRegistryImpl() {
    for (int i = 0; i < modules_.count(); ++i) delete modules_[i];
}

// Gives the same answer to every request and leaves the output pointer unwritten.
int32_t ErrorRegistryImpl::queryInterface(const void*, const void*, void**) {
    return kQueryInterfaceAnswer;
}

int32_t ErrorRegistryImpl::addRef() {
    return ++refCount_;
}

int32_t ErrorRegistryImpl::release() {
    // Copied to a local because the member is gone after the delete.
    int32_t count = --refCount_;
    if (count == 0) delete this;
    return count;
}

ErrorModule* ErrorRegistryImpl::findModuleByName(const char* name) {
    for (int i = 0; i < modules_.count(); ++i) {
        if (textEqualsIgnoreCase(modules_[i]->name, name)) return modules_[i];
    }
    return nullptr;
}

ErrorModule* ErrorRegistryImpl::findModuleByCode(int32_t code) {
    for (int i = 0; i < modules_.count(); ++i) {
        if (modules_[i]->ownsCode(code)) return modules_[i];
    }
    return nullptr;
}

ErrorMessage* ErrorRegistryImpl::findMessageByText(const char* text,
                                                   ErrorModule* module) {
    if (module != nullptr) return firstMessageWithText(*module, text);
    for (int i = 0; i < modules_.count(); ++i) {
        ErrorMessage* message = firstMessageWithText(*modules_[i], text);
        if (message != nullptr) return message;
    }
    return nullptr;
}

// With baseCode 100, code 98 is the message at position 2. Without a module, the one owning the
// code is searched for.
ErrorMessage* ErrorRegistryImpl::messageForCode(int32_t code,
                                                ErrorModule* module) {
    if (module == nullptr) module = findModuleByCode(code);
    // A code outside the given module would index past its messages.
    if (module == nullptr || !module->ownsCode(code)) return nullptr;
    return module->messages[module->baseCode - code];
}

int32_t ErrorRegistryImpl::registerMessage(ErrorMessage* message,
                                           const char* moduleName,
                                           int32_t index) {
    // The caller's name comes first, then the message's default, then the empty name, which is a
    // module like the others.
    if (moduleName == nullptr) moduleName = message->defaultModule;
    if (moduleName == nullptr) moduleName = "";
    ErrorModule* module = findModuleByName(moduleName);
    if (module == nullptr) {
        module = new (std::nothrow) ErrorModule(moduleName, nextBaseCode_);
        if (module == nullptr) return 0;
        if (modules_.append(module) == nullptr) {
            delete module;
            return 0;
        }
        // Moved only once the module is in the list, so a failed attempt uses up no block.
        nextBaseCode_ -= kModuleBlock;
    }
    // Taken before the append, while the count is still the new message's position: with baseCode
    // 100 and two messages, the third gets 98.
    int32_t code = module->baseCode - module->messageCount();
    if (module->messages.append(message) == nullptr) return 0;
    // Written only after the append, so a message that could not be added keeps its former code.
    message->code = code;
    message->index = index;
    return code;
}

// Answers the first message's code only. The index each message gets is its position in this
// array, not in the module; with a null moduleName the messages may go to different modules.
int32_t ErrorRegistryImpl::registerMessages(ErrorMessage* messages,
                                            int32_t count,
                                            const char* moduleName) {
    if (count <= 0) return 0;
    // Through the interface, as a derived registry would expect.
    ErrorRegistry* self = this;
    int32_t first = self->registerMessage(&messages[0], moduleName, 0);
    for (int32_t i = 1; i < count; ++i) {
        self->registerMessage(&messages[i], moduleName, i);
    }
    return first;
}

ErrorMessage* ErrorRegistryImpl::basicMessages() {
    return basicTable;
}

int32_t ErrorRegistryImpl::removeModule(const char* name) {
    for (int i = 0; i < modules_.count(); ++i) {
        if (textEqualsIgnoreCase(modules_[i]->name, name)) {
            // Deleted while the slot still holds it; after removeAt() this position would be
            // another module's. Its block of codes is not given out again: the same name
            // registered later gets a new one.
            delete modules_[i];
            modules_.removeAt(i);
            return i;
        }
    }
    return -1;
}

int32_t ErrorRegistryImpl::unregisterModule(const char* name) {
    return removeModule(name);
}

ErrorRegistry* acquireErrorRegistry() {
    if (instance == nullptr) {
        instance = new (std::nothrow) ErrorRegistryImpl();
        if (instance == nullptr) return nullptr;
        // Before the registration, which writes the codes into this table.
        resetBasicMessages();
        instance->registerMessages(basicTable, BasicMessageCount,
                                   kBasicModuleName);
    }
    instance->addRef();
    return instance;
}

// Pairs with acquireErrorRegistry(): two acquires need two releases before the instance goes.
// Clearing the pointer then lets the next acquire build a new registry.
void releaseErrorRegistry() {
    if (instance == nullptr) return;
    if (instance->release() == 0) instance = nullptr;
}

// Adds no reference, so the pointer is good only while some holder keeps one; null when there is
// no registry.
ErrorRegistry* currentErrorRegistry() {
    return instance;
}

// Reads the code that registration wrote into the table, so a registry must have been acquired
// before.
int32_t basicErrorCode(BasicError which) {
    return basicTable[which].code;
}
