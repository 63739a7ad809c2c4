#pragma once

#include <cstddef>

#include "core/GrowArray.h"
#include "core/TextString.h"

// A pair of text strings.
struct StringPair {
    TextString first;
    TextString second;
};

// A growable array of string pairs held by value: the entities a document
// declares (name, value), the catalogue's languages (entry name, language).
class StringPairList {
public:
    int count() const { return pairs_.count(); }
    // The pair at `index`, which must be less than count().
    StringPair* pairAt(int index) { return &pairs_[index]; }
    const StringPair* pairAt(int index) const { return &pairs_[index]; }
    // Appends a pair with copies of the texts (null stays null); false when
    // out of memory, the list then unchanged.
    bool append(const char* first, const char* second);
    bool append(const char* first, size_t firstLength, const char* second,
                size_t secondLength);
    void clear() { pairs_.clear(); }

private:
    GrowArray<StringPair> pairs_;
};
