#pragma once

// Names and fixed texts of the XML subsystem.

// Modules of the error registry.
constexpr const char* kBasicModuleName = "basic";
constexpr const char* kXmlParserModuleName = "XML Parser";

// What a reader shows for a document that failed to parse: the prefix before
// the registry's message for the code (its %d the line, its %s the file), or
// the whole text when the registry has no message for the code.
constexpr const char* kParseErrorPrefix = "Couldn't parse XML : ";
constexpr const char* kParseErrorUnknown =
    "Couldn't parse XML - unknown error.";
