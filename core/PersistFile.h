#pragma once

#include <windows.h>
#include <unknwn.h>

class ChangeRecorder;

// Saves a shell object that keeps itself in a file (a shell link, an
// internet shortcut) to `path` through its IPersistFile, replacing what is
// there. The shell writes the file: it replaces an existing one whole,
// cleans up after a failed write and tells the desktop of the change. A
// path longer than the shell takes is refused, not cut: a cut path would
// name another file. A saved file goes to `recorder` (may be null) as a
// link, with its size and time read back by name (the shell closed it).
// Answers the COM result.
HRESULT saveToFile(IUnknown* object, const char* path,
                   ChangeRecorder* recorder);
