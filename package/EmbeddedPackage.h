#pragma once

class PackageArchive;

// Maps the running executable, checks the trailer and CRC, and opens the one
// process-wide archive over the mapped package. Work is done on the first
// call only; later calls answer the first call's result.
bool openEmbeddedPackage();

// The process-wide archive, or null before a successful openEmbeddedPackage.
PackageArchive* embeddedArchive();

// After a failed openEmbeddedPackage, which check refused the package (an
// English phrase for traces); empty otherwise.
const char* embeddedPackageFault();
