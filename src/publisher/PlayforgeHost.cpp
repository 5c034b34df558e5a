#include "publisher/PlayforgeHost.h"

#include "platform/Log.h"

#include <cstdlib>
#include <memory>
#include <system_error>

namespace com::varnok::playforge {

using namespace Morva::Platform;
namespace fs = std::filesystem;

namespace {

KeyValueStore*& installedStore() {
    static KeyValueStore* store = nullptr;
    return store;
}

// Never destroyed: components torn down at exit still ask for it.
fs::path& folderOverride() {
    static auto* folder = new fs::path;
    return *folder;
}

fs::path appFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return base / PlayforgeHost::kAppId;
}

} // namespace

KeyValueStore& PlayforgeHost::keyValueStore() {
    if (KeyValueStore* store = installedStore()) return *store;
    // Never destroyed: components torn down at exit may still save into it.
    static KeyValueStore* fallback = [] {
        auto* store = new KeyValueStore;
        fs::path folder = dataFolder().parent_path();
        std::error_code ec;
        fs::create_directories(folder, ec);
        store->open((folder / "prefs.db").string());
        return store;
    }();
    return *fallback;
}

void PlayforgeHost::setKeyValueStore(KeyValueStore* store) {
    installedStore() = store;
}

fs::path PlayforgeHost::dataFolder() {
    if (!folderOverride().empty()) return folderOverride();
    return appFolder() / "files";
}

void PlayforgeHost::setDataFolder(fs::path folder) {
    folderOverride() = std::move(folder);
}

} // namespace com::varnok::playforge
