#include "settings/ProfileStore.h"
#include "settings/RegistryNames.h"

// Made at the first call, which start-up makes: never during static
// initialisation, so a test can redirect the registry before the store opens
// (or creates) its key.
ProfileStore& playerProfile() {
    static ProfileStore store(IniPlayerFile, RegKeyProduct, false);
    return store;
}
