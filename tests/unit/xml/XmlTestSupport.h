#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class XmlElement;

// A compact, unambiguous picture of a tree, so that a table of cases can say
// what a parse must build:
//   element    (NAME ATTRIBUTES TEXT CHILDREN) with # for a null name
//   attribute  @NAME="VALUE", or @NAME=~ when the value is null
//   text       'TEXT', left out when the text is null
// Bytes outside printable ASCII are written \r, \n, \t or \xHH.
std::string dumpTree(const XmlElement& element);

// The ways a test can hand the same characters to the parser.
enum class Width { Narrow, Wide, WideBigEndian };
std::vector<Width> allWidths();
std::string widthTestName(const testing::TestParamInfo<Width>& info);

// The bytes of `text` as a document of that width: 8-bit as they are; 16-bit
// as one unit per byte after the byte-order mark FF FE or FE FF.
std::vector<uint8_t> encode(const std::string& text, Width width);
