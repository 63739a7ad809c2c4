#pragma once

class PackageArchive;

// Maps the running executable, checks the trailer and CRC, and opens the one
// process-wide archive over the mapped package. Work is done on the first
// call only; later calls answer the first call's result.
bool openEmbeddedPackage();

// The same in two steps, so that the CRC of a large package runs on a thread
// of its own while start-up reads the package and makes its windows. The
// first maps the executable, finds the trailer, opens the archive and starts
// the CRC; the archive may then be read (its reader takes any bytes), but
// nothing it says may be shown or acted on before the second has answered
// true. The second waits for the CRC; on a mismatch the archive is no longer
// handed out. Each does its work once; openEmbeddedPackage is both.
bool startEmbeddedPackage();
bool checkEmbeddedPackage();

// The process-wide archive, or null before a successful openEmbeddedPackage.
PackageArchive* embeddedArchive();

// After a failed openEmbeddedPackage, which check refused the package (an
// English phrase for traces); empty otherwise.
const char* embeddedPackageFault();
