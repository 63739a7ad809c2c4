#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An "&" in a document's text that the setup's reader passes over quietly:
// it drops the "&" and shows what follows as text. Two mistakes end there:
// a reference to an entity nobody declared ("&nbps;") and a bare "&" that
// was meant as the character ("Tom & Jerry" shows "Tom  Jerry").
struct ReferenceFault {
    int line = 0;  // 1-based
    std::string message;
};

// Walks a document's text, CDATA sections and entity declarations the way
// the reader does (comments, processing instructions and tags are passed
// over; declarations are read in order, so an entity counts from its
// declaration on) and decodes every "&" with the reader's own decoder.
std::vector<ReferenceFault> findReferenceFaults(const uint8_t* data,
                                                size_t size);
