/*
 * Gives a test a registry and a directory of its own and removes both afterwards. SetUp points
 * three root keys at new subkeys of Software\LyrentaTests, then creates a directory under the temp
 * path; TearDown undoes this in reverse order. The free helpers read and write raw bytes through
 * the usual root handles, so they see the redirected keys as long as a redirect is active. The
 * override holds for the whole process, so two redirects must not overlap.
 */
#include "WineScratch.h"

#include <vector>

namespace {

// The index links this list with RootNames and roots_, so all three must keep the same order.
const HKEY RedirectedRoots[3] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
                                 HKEY_CLASSES_ROOT};
const char* const RootNames[3] = {"HKCU", "HKLM", "HKCR"};

// A backslash in a name would otherwise start another subkey or directory level. Different names
// can become equal: "a.b" and "a/b" both give "a_b".
std::string plainName(const std::string& name) {
    std::string plain;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  (c >= '0' && c <= '9') || c == '_';
        plain += ok ? c : '_';
    }
    return plain;
}

// Goes depth first, because RemoveDirectoryA takes only empty directories. A directory that does
// not exist is passed over without an error.
void removeTree(const std::string& directory) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following ".." would climb out of the directory and delete its neighbours. The
            // continue still runs the loop's condition, so the search moves on.
            if (name == "." || name == "..") continue;
            std::string path = directory + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(directory.c_str());
}

}  // namespace

RegistryRedirect::RegistryRedirect(const std::string& name)
    : name_(plainName(name)) {
    // The real key must be open before the roots move, or it would be
    // created inside the redirected root itself.
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\LyrentaTests", 0, nullptr,
                        0, KEY_ALL_ACCESS, nullptr, &testsKey_,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegDeleteTreeA(testsKey_, name_.c_str());  // left by a crashed run
    for (int i = 0; i < 3; ++i) {
        std::string path = name_ + "\\" + RootNames[i];
        if (RegCreateKeyExA(testsKey_, path.c_str(), 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &roots_[i],
                            nullptr) != ERROR_SUCCESS)
            return;
    }
    // No root is moved until all three targets exist, so a failed creation leaves the roots as
    // they were.
    for (int i = 0; i < 3; ++i) {
        if (RegOverridePredefKey(RedirectedRoots[i], roots_[i]) !=
            ERROR_SUCCESS) {
            // A later root can fail after earlier ones have moved; this puts those back.
            restore();
            return;
        }
    }
    active_ = true;
}

RegistryRedirect::~RegistryRedirect() {
    restore();
}

void RegistryRedirect::restore() {
    for (int i = 0; i < 3; ++i) {
        // Null gives the root its normal meaning again. This has to precede the deletion at the
        // end, which names HKEY_CURRENT_USER and must reach the real one.
        RegOverridePredefKey(RedirectedRoots[i], nullptr);
        if (roots_[i] != nullptr) RegCloseKey(roots_[i]);
        roots_[i] = nullptr;
    }
    active_ = false;
    // Ends a second call early, as when the destructor follows a constructor that has already
    // restored.
    if (testsKey_ == nullptr) return;
    RegDeleteTreeA(testsKey_, name_.c_str());
    RegCloseKey(testsKey_);
    testsKey_ = nullptr;
    // Goes only when no other test's key is left in it.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\LyrentaTests");
}

ScratchDirectory::ScratchDirectory(const std::string& name) {
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(MAX_PATH, temp);
    // Zero is a failure; a length of MAX_PATH or more means the path did not fit and temp holds
    // nothing usable.
    if (length == 0 || length >= MAX_PATH) return;
    path_ = std::string(temp) + "lyrenta-" + plainName(name) + "-" +
            std::to_string(GetCurrentProcessId());
    // Process ids are reused, so an old directory may have this very name, and CreateDirectoryA
    // fails on one that exists.
    removeTree(path_);
    created_ = CreateDirectoryA(path_.c_str(), nullptr) != FALSE;
}

ScratchDirectory::~ScratchDirectory() {
    // The profile functions may keep a changed ini file in a cache; this
    // writes every cached file before the directory goes.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, nullptr);
    // path_ stays empty if the temp path could not be had, and removeTree would then search "\*",
    // the root of the current drive.
    if (created_) removeTree(path_);
}

std::string ScratchDirectory::file(const std::string& name) const {
    return path_ + "\\" + name;
}

void WineSettingsTest::SetUp() {
    const ::testing::TestInfo* info =
        ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string(info->test_suite_name()) + "_" + info->name();
    registry_.reset(new RegistryRedirect(name));
    // A fatal failure here makes the framework skip the test body, so no test writes to the real
    // registry.
    ASSERT_TRUE(registry_->active()) << "registry roots not redirected";
    scratch_.reset(new ScratchDirectory(name));
    ASSERT_TRUE(scratch_->created()) << "no scratch directory";
}

void WineSettingsTest::TearDown() {
    // The directory goes first, undoing SetUp in reverse.
    scratch_.reset();
    registry_.reset();
}

StoredValue readStoredValue(HKEY root, const char* path, const char* name) {
    StoredValue value;
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    DWORD size = 0;
    // This first query asks only for the size; the second fetches the data.
    if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) ==
        ERROR_SUCCESS) {
        std::vector<char> data(size + 16, '\x55');
        DWORD got = static_cast<DWORD>(data.size());
        if (RegQueryValueExA(key, name, nullptr, &value.type,
                             reinterpret_cast<BYTE*>(data.data()),
                             &got) == ERROR_SUCCESS) {
            value.found = true;
            // Cut to the length reported, not at a NUL, so a test can see whether a terminator was
            // stored.
            value.bytes.assign(data.data(), got);
        }
    }
    RegCloseKey(key);
    return value;
}

bool keyExists(HKEY root, const char* path) {
    HKEY key;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool setStoredValue(HKEY root, const char* path, const char* name, DWORD type,
                    const std::string& bytes) {
    HKEY key;
    if (RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    // A byte after the data that is not NUL, or the system would store a
    // NUL the test did not ask for.
    std::string data = bytes + '\x7f';
    // The length leaves out the added byte: for "abc" the buffer holds 4 bytes and 3 are stored.
    LONG result = RegSetValueExA(key, name, 0, type,
                                 reinterpret_cast<const BYTE*>(data.data()),
                                 static_cast<DWORD>(bytes.size()));
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

std::string withNul(const std::string& text) {
    // The NUL counts as a character of the string, so withNul("d") has size 2, like the stored
    // bytes it is compared with.
    return text + '\0';
}

bool fileExists(const std::string& path) {
    // True for a directory as well.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
