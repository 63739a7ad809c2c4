#pragma once

#include <windows.h>

// Runs this test program again with only the tests `filter` names and the
// environment variable `variable` set to `value` for that run (the child
// inherits it; it is cleared here once the child has started). The child's
// exit code, or DWORD(-1) when it could not start or did not end within
// `timeoutMs` (it is then ended).
DWORD runThisProgramAgain(const char* filter, const char* variable,
                          const char* value, DWORD timeoutMs);
