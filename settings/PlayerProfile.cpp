#include "settings/ProfileStore.h"
#include "settings/RegistryNames.h"

// In a file of its own, so that only programs that use the player's store
// open its key at start-up.
ProfileStore playerProfile(IniPlayerFile, RegKeyProduct, false);
