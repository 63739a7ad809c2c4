/*
 * Measures NUL-terminated texts, null counting as length 0, and hands them to the counted append.
 */
#include "xml/StringPairList.h"

#include <cstring>

bool StringPairList::append(const char* first, const char* second) {
    return append(first, first ? std::strlen(first) : 0, second,
                  second ? std::strlen(second) : 0);
}

bool StringPairList::append(const char* first, size_t firstLength,
                            const char* second, size_t secondLength) {
    // Built outside the list, so a failed copy leaves no half-filled pair behind.
    StringPair pair;
    if (!pair.first.assign(first, firstLength)) return false;
    if (!pair.second.assign(second, secondLength)) return false;
    return pairs_.append(std::move(pair)) != nullptr;
}
