/*
 * Sends message boxes, program launches and the Program Files lookup through one replaceable
 * object: shell() hands out the current one, the system's own until setShell() puts another in its
 * place.
 */
#include "ui/Shell.h"

#include <shlobj.h>

#include "core/MessageBoxes.h"

Shell::~Shell() = default;

namespace {

class SystemShell : public Shell {
public:
    int messageBox(HWND owner, const char* text, const char* caption,
                   UINT type) override {
        return messageBoxes().show(owner, text, caption, type);
    }
    bool execute(HWND owner, const char* verb, const char* file,
                 const char* parameters, const char* directory,
                 int show) override {
        HINSTANCE result =
            ShellExecuteA(owner, verb, file, parameters, directory, show);
        // Values above 32 mean success (the result is not a real instance).
        return reinterpret_cast<INT_PTR>(result) > 32;
    }
    bool executeEx(SHELLEXECUTEINFOA* info) override {
        return ShellExecuteExA(info) != FALSE;
    }
    // SHGetFolderPathA is given no size, so `path` must have room for MAX_PATH characters.
    bool programFilesFolder(char* path) override {
        return SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr,
                                          SHGFP_TYPE_CURRENT, path));
    }
};

SystemShell systemShell;
Shell* current = &systemShell;

}  // namespace

Shell& shell() {
    return *current;
}

// The replacement is not owned and must outlive its use; null brings the system shell back.
Shell* setShell(Shell* replacement) {
    Shell* previous = current;
    current = replacement != nullptr ? replacement : &systemShell;
    return previous;
}
