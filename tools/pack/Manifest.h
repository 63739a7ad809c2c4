#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One line of a manifest that names an entry.
struct ManifestLine {
    int lineNumber = 0;
    bool numbered = false;
    uint32_t number = 0;
    // The file or directory relative to the payload directory, with forward
    // slashes and without a leading "/"; for a named line the entry name is
    // "/" followed by it.
    std::string path;
    bool stored = false;
};

// The manifest of `pack --manifest`: which files of the payload directory
// go into the package, in which order, and how.
//
//   ; a comment: the first character that is not blank is ";"
//   /res/installoptions.xml      a file (the leading "/" is optional)
//   /date stored                 never compressed
//   /files                       every file below a directory, sorted
//   #7 bin/extra.dat             a numbered entry holding that file
//   "/files/with space.txt"      double quotes keep blanks in a path
//   "#notes.txt"                 and make a path that begins with "#"
//
// Fields are separated by blanks (spaces or tabs); the only word after a path
// is "stored". Paths are relative to the payload directory, not to the
// manifest. Blank lines are ignored; CR LF line ends are accepted.
class Manifest {
public:
    // False with the line number and the fault of the first bad line.
    static bool parse(const std::string& text, std::vector<ManifestLine>* lines,
                      int* faultLine, std::string* fault);
};

constexpr char ManifestWordStored[] = "stored";
