#pragma once

#include <string>

// Unpacks the help for the chosen language into a new directory "lyi" plus
// five hexadecimal digits in the temporary directory: the logo as
// images\doclogo.jpg, the catalogue's help index as help\00.htm and the
// language's help page as help\01.htm. Returns the directory, ending in a
// backslash, or empty when no new directory could be made there. The steps
// after the directory fail silently; the copy is then incomplete.
std::string makeHelpCopy();
