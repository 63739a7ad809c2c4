#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/RegistryKey.h"

// The player's preferences: an ini file whose sections a registry key under
// HKEY_CURRENT_USER mirrors, one subkey per section and one REG_SZ value per
// ini key. Calls take the private-profile functions' arguments; a call for
// the mirrored file goes to the registry first and copies a value it still
// finds only in the ini file into the registry. Calls for any other file go
// to the profile functions alone.
class ProfileStore {
public:
    // iniFileName as the profile functions take it (a bare name is a file in
    // the Windows directory); registryKeyPath below HKEY_CURRENT_USER. Opens
    // the key, or creates it unless readOnly; without it the store works on
    // the ini file alone.
    ProfileStore(const char* iniFileName, const char* registryKeyPath,
                 bool readOnly);
    virtual ~ProfileStore();
    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // The number of characters placed in buffer, without the terminator;
    // the buffer is NUL-terminated within capacity.
    uint32_t readString(const char* section, const char* key,
                        const char* defaultText, char* buffer,
                        uint32_t capacity, const char* iniFileName);
    // A mirrored call stores into the registry only, never into the ini.
    bool writeString(const char* section, const char* key, const char* value,
                     const char* iniFileName);

    // Whether calls naming this file go to the registry.
    bool mirrors(const char* iniFileName) const;
    const std::string& iniFileName() const { return iniFileName_; }
    bool readOnly() const { return readOnly_; }
    bool hasRegistryKey() const { return registryKey_.isOpen(); }
    // The levels of the key path this store had to create, parents first;
    // empty when the key was there. The installation records them as its
    // own, so that removing it takes them back.
    const std::vector<std::string>& createdKeys() const { return createdKeys_; }

private:
    // The registry layout has no place for the profile functions' listing
    // and deleting forms (null section or key): those are never mirrored.
    bool isMirroredCall(const char* section, const char* key,
                        const char* iniFileName) const;

    std::string iniFileName_;
    bool readOnly_;
    RegistryKey registryKey_;
    std::vector<std::string> createdKeys_;
};

// The player's store, "lyrenta.ini" mirrored by HKEY_CURRENT_USER
// "Software\Kestrelworks\Lyrenta": opens or creates its key when made.
// Start-up makes the one the setup uses and hands it down; a test makes its
// own once the registry is redirected.
class PlayerProfile : public ProfileStore {
public:
    PlayerProfile();
};
