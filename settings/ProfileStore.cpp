#include "settings/ProfileStore.h"

#include <utility>

#include "settings/ProfileMirrorRules.h"

ProfileStore::ProfileStore(const char* iniFileName, const char* registryKeyPath,
                           bool readOnly)
    : iniFileName_(iniFileName != nullptr ? iniFileName : ""),
      readOnly_(readOnly) {
    if (registryKeyPath == nullptr) return;
    if (registryKey_.open(HKEY_CURRENT_USER, registryKeyPath,
                          KEY_READ | KEY_WRITE) == ERROR_SUCCESS)
        return;
    if (readOnly_) {
        // A store that only reads can live with a key it may not change.
        registryKey_.open(HKEY_CURRENT_USER, registryKeyPath, KEY_READ);
        return;
    }
    // The system makes missing parents silently: the levels missing now
    // are the ones this store makes.
    std::vector<std::string> missing;
    const std::string path = registryKeyPath;
    for (size_t end = 0; end != std::string::npos;) {
        end = path.find('\\', end + 1);
        std::string level = path.substr(0, end);
        RegistryKey probe;
        if (probe.open(HKEY_CURRENT_USER, level.c_str(), KEY_READ) !=
            ERROR_SUCCESS)
            missing.push_back(std::move(level));
    }
    if (registryKey_.create(HKEY_CURRENT_USER, registryKeyPath) ==
        ERROR_SUCCESS)
        createdKeys_ = std::move(missing);
}

ProfileStore::~ProfileStore() = default;

bool ProfileStore::mirrors(const char* iniFileName) const {
    return isMirroredFile(registryKey_.isOpen(), iniFileName_.c_str(),
                          iniFileName);
}

bool ProfileStore::isMirroredCall(const char* section, const char* key,
                                  const char* iniFileName) const {
    return section != nullptr && key != nullptr && mirrors(iniFileName);
}

uint32_t ProfileStore::readString(const char* section, const char* key,
                                  const char* defaultText, char* buffer,
                                  uint32_t capacity, const char* iniFileName) {
    if (buffer == nullptr || capacity == 0) return 0;
    const bool mirrored = isMirroredCall(section, key, iniFileName);
    // A registry value that exists but does not fit this buffer is still the
    // player's value: the ini file answers this call, but must not replace it.
    bool registryHoldsValue = false;
    if (mirrored) {
        RegistryKey sectionKey;
        if (sectionKey.open(registryKey_.get(), section) == ERROR_SUCCESS) {
            DWORD stored = capacity;
            LONG result = sectionKey.queryValue(key, buffer, &stored);
            if (result == ERROR_SUCCESS) {
                int32_t length =
                    terminateRegistryText(buffer, capacity, stored);
                if (length >= 0) return static_cast<uint32_t>(length);
                registryHoldsValue = true;
            } else if (result == ERROR_MORE_DATA) {
                registryHoldsValue = true;
            }
        }
    }
    DWORD count = GetPrivateProfileStringA(section, key, defaultText, buffer,
                                           capacity, iniFileName);
    if (mirrored && !registryHoldsValue &&
        copiesIniValue(readOnly_, count, capacity, buffer, defaultText)) {
        // A failed copy changes nothing for this call.
        writeString(section, key, buffer, iniFileName);
    }
    return count;
}

bool ProfileStore::writeString(const char* section, const char* key,
                               const char* value, const char* iniFileName) {
    if (!isMirroredCall(section, key, iniFileName))
        return WritePrivateProfileStringA(section, key, value, iniFileName) !=
               FALSE;
    // The profile functions delete a key for a null value; the registry
    // mirror has no such form.
    if (value == nullptr) return false;
    RegistryKey sectionKey;
    if (sectionKey.create(registryKey_.get(), section) != ERROR_SUCCESS)
        return false;
    return sectionKey.setString(key, value, RegistryText::WithTerminator) ==
           ERROR_SUCCESS;
}
