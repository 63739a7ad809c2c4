/*
 * Binds a writable profile store to the player's ini file and product key.
 */
#include "settings/ProfileStore.h"
#include "settings/RegistryNames.h"

PlayerProfile::PlayerProfile()
    : ProfileStore(IniPlayerFile, RegKeyProduct, false) {}
