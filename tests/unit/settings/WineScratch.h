#pragma once

// What every settings test under Wine needs: its own registry roots and its
// own directory, both removed afterwards.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Redirects HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT of
// this process to fresh keys under the real HKCU\Software\LyrentaTests\<name>
// and deletes them again, restoring the roots.
class RegistryRedirect {
public:
    explicit RegistryRedirect(const std::string& name);
    ~RegistryRedirect();
    RegistryRedirect(const RegistryRedirect&) = delete;
    RegistryRedirect& operator=(const RegistryRedirect&) = delete;
    bool active() const { return active_; }

private:
    void restore();

    std::string name_;
    HKEY testsKey_ = nullptr;  // the real HKCU\Software\LyrentaTests
    HKEY roots_[3] = {};
    bool active_ = false;
};

// An empty directory under the temporary folder, deleted with its files.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& name);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    bool created() const { return created_; }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const;

private:
    std::string path_;
    bool created_ = false;
};

// A test with both, named after the running test.
class WineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    const ScratchDirectory& scratch() const { return *scratch_; }

private:
    std::unique_ptr<RegistryRedirect> registry_;
    std::unique_ptr<ScratchDirectory> scratch_;
};

// The whole stored value: type and bytes at the stored length. found is
// false when the key or value is missing.
struct StoredValue {
    bool found = false;
    DWORD type = REG_NONE;
    std::string bytes;
};
StoredValue readStoredValue(HKEY root, const char* path, const char* name);
bool keyExists(HKEY root, const char* path);
// Stores exactly `bytes`, the key path created as needed.
bool setStoredValue(HKEY root, const char* path, const char* name, DWORD type,
                    const std::string& bytes);
// "text\0" as a string of bytes, for comparing REG_SZ data stored with NUL.
std::string withNul(const std::string& text);

bool fileExists(const std::string& path);
