#pragma once

#include <atomic>
#include <cstdint>

#include "core/GrowArray.h"
#include "xml/RefCounted.h"

// A message record. The records belong to whoever registers them (static
// tables that live as long as the process); the registry writes `code` and
// `index` into them.
struct ErrorMessage {
    const char* text;           // NUL-terminated; for parse errors a format
    int32_t code;               // assigned by registration; 0 before
    int32_t index;              // position in the registerMessages call
    const char* defaultModule;  // module used when none is given; may be null
};

// A named group of messages with its own block of 65536 codes. The messages
// of a module with base code B have the codes B, B-1, ... in registration
// order.
struct ErrorModule {
    const char* name;  // the pointer given at registration; not copied
    int32_t baseCode;  // the module's first (highest) code
    GrowArray<ErrorMessage*> messages;  // not owned

    ErrorModule(const char* moduleName, int32_t base)
        : name(moduleName), baseCode(base) {}
    int messageCount() const { return messages.count(); }
    bool ownsCode(int32_t code) const;
};

// The process-wide registry that turns negative error codes into messages.
// The order of the operations is part of the interface.
class ErrorRegistry : public RefCounted {
public:
    // The first module whose name equals `name`, ignoring ASCII case.
    virtual ErrorModule* findModuleByName(const char* name) = 0;
    // The first module, in registration order, that owns `code`.
    virtual ErrorModule* findModuleByCode(int32_t code) = 0;
    // The first message whose text equals `text` ignoring ASCII case: in
    // `module`, or in every module in order when `module` is null.
    virtual ErrorMessage* findMessageByText(const char* text,
                                            ErrorModule* module) = 0;
    // The message of `code`, looked up in `module` or, when null, in the
    // module found by findModuleByCode. Null when nothing has that code.
    virtual ErrorMessage* messageForCode(int32_t code, ErrorModule* module) = 0;
    // Files `message` under `moduleName` (else its defaultModule, else the
    // empty name), creating the module when needed; answers the new code.
    virtual int32_t registerMessage(ErrorMessage* message,
                                    const char* moduleName, int32_t index) = 0;
    // registerMessage for records 0 .. count-1 in order; answers the code of
    // record 0, or 0 when count <= 0.
    virtual int32_t registerMessages(ErrorMessage* messages, int32_t count,
                                     const char* moduleName) = 0;
    // The 13 records of the "basic" module (BasicError order).
    virtual ErrorMessage* basicMessages() = 0;

protected:
    ~ErrorRegistry() = default;
};

class ErrorRegistryImpl : public ErrorRegistry {
public:
    ErrorRegistryImpl() = default;
    ErrorRegistryImpl(const ErrorRegistryImpl&) = delete;
    ErrorRegistryImpl& operator=(const ErrorRegistryImpl&) = delete;
    virtual ~ErrorRegistryImpl();

    int32_t queryInterface(const void* id, const void* reserved,
                           void** object) override;
    int32_t addRef() override;
    int32_t release() override;
    ErrorModule* findModuleByName(const char* name) override;
    ErrorModule* findModuleByCode(int32_t code) override;
    ErrorMessage* findMessageByText(const char* text,
                                    ErrorModule* module) override;
    ErrorMessage* messageForCode(int32_t code, ErrorModule* module) override;
    int32_t registerMessage(ErrorMessage* message, const char* moduleName,
                            int32_t index) override;
    int32_t registerMessages(ErrorMessage* messages, int32_t count,
                             const char* moduleName) override;
    ErrorMessage* basicMessages() override;

    // Frees the first module named `name` (ignoring case) and removes it from
    // the list; its messages keep their codes. Answers the module's former
    // position, or -1 when there is none.
    virtual int32_t removeModule(const char* name);
    virtual int32_t unregisterModule(const char* name);

    int moduleCount() const { return modules_.count(); }
    ErrorModule* moduleAt(int index) { return modules_[index]; }

private:
    GrowArray<ErrorModule*> modules_;
    int32_t nextBaseCode_ = -0x10000;
    std::atomic<int32_t> refCount_{0};
};

// Positions of the "basic" module's messages.
enum BasicError : int {
    BasicUnknownError = 0,
    BasicOutOfMemory,
    BasicFileNotFound,
    BasicCouldNotRead,
    BasicCouldNotWrite,
    BasicInvalidParameter,
    BasicDiskWriteFailed,
    BasicAlreadyInitialized,
    BasicNotInitialized,
    BasicUnknownVersion,
    BasicUnknownType,
    BasicWrongFileType,
    BasicResourceNotAvailable,
    BasicMessageCount
};

// Creates the process-wide registry when there is none (registering the
// "basic" messages), then adds one reference. Answers the instance.
ErrorRegistry* acquireErrorRegistry();
// Drops one reference of the instance, if any; the instance is forgotten
// when its count reaches 0.
void releaseErrorRegistry();
// The instance, or null while none exists. Readers use it while a document
// of their own keeps it alive.
ErrorRegistry* currentErrorRegistry();
// The code the registry assigned to a "basic" message (read at the moment of
// the call, never a constant; 0 while not registered).
int32_t basicErrorCode(BasicError which);
