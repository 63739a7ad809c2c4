#pragma once

#include <string>

struct SetupContext;

// Where the help copy is made and which names it tries: the temporary
// directory and the C library's generator (seeded by the frame), unless a
// test puts its own in place to show that an existing folder is never taken.
class HelpCopyPlace {
public:
    virtual ~HelpCopyPlace();
    // The folder the copy is made in; empty when there is none.
    virtual std::string folder() = 0;
    // The next name to try, as the number of the five hexadecimal digits
    // (20 bits).
    virtual unsigned nextName() = 0;
};

// Puts `replacement` in place (null restores the system's); returns the one
// that was in place. The replacement is not owned.
HelpCopyPlace* setHelpCopyPlace(HelpCopyPlace* replacement);

// Unpacks the help for the chosen language of `context` into a new directory
// "lyi" plus five hexadecimal digits in the place's folder: the logo as
// images\doclogo.jpg, the catalogue's help index as help\00.htm and the
// language's help page as help\01.htm. Returns the directory, ending in a
// backslash, or empty when no new directory could be made there. An existing
// directory is never taken over: the frame deletes the copy later, and must
// not delete what it did not make. The steps after the directory fail
// silently; the copy is then incomplete.
std::string makeHelpCopy(const SetupContext& context);
