#pragma once

#include <string>

struct SetupContext;

// Unpacks the help for the chosen language of `context` into a new directory
// "lyi" plus five hexadecimal digits in the temporary folder of the
// context's folders, named with the context's numbers: the logo as
// images\doclogo.jpg, the catalogue's help index as help\00.htm and the
// language's help page as help\01.htm. Returns the directory, ending in a
// backslash, or empty when no new directory could be made there. An existing
// directory is never taken over: the frame deletes the copy later, and must
// not delete what it did not make. The steps after the directory fail
// silently; the copy is then incomplete.
std::string makeHelpCopy(const SetupContext& context);
