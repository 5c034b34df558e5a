#pragma once
// The host services the publisher layer writes to: the persistent key-value store and the app's
// data folder. The app installs the run's store at boot; without one, a store in the app's folder is
// opened on first use. Main thread only.
#include "platform/KeyValueStore.h"

#include <filesystem>
#include <string>

namespace com::varnok::playforge {

class PlayforgeHost {
public:
    static constexpr const char* kAppId = "morva";

    // The store in use; never fails (a store that cannot be opened is an in-memory one, logged).
    static Morva::Platform::KeyValueStore& keyValueStore();
    // Uses the given store from now on (not owned); null goes back to the default one.
    static void setKeyValueStore(Morva::Platform::KeyValueStore* store);

    // "$XDG_DATA_HOME/morva/files" ("~/.local/share" without XDG_DATA_HOME); not created here.
    static std::filesystem::path dataFolder();
    // Replaces the folder (tests); an empty path goes back to the default.
    static void setDataFolder(std::filesystem::path folder);
};

} // namespace com::varnok::playforge
