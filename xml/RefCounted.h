#pragma once

#include <cstdint>

// The root interface of the reference-counted objects (the error registry and
// the XML documents). The order of the operations is part of the interface.
class RefCounted {
public:
    // Takes three arguments and ignores them; answers 2 and changes nothing.
    virtual int32_t queryInterface(const void* id, const void* reserved,
                                   void** object) = 0;
    // Atomic increment; answers the new count.
    virtual int32_t addRef() = 0;
    // Atomic decrement; answers the new count and destroys the object at 0.
    virtual int32_t release() = 0;

protected:
    // Objects are destroyed through release() or by their owner, never
    // through a pointer to this interface.
    ~RefCounted() = default;
};

// The answer of every queryInterface.
constexpr int32_t kQueryInterfaceAnswer = 2;
