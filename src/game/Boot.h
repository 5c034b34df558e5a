#pragma once
// The one way a game is started: from the game folder or zip named on the command line, through
// the mount, the packaged index and the catalog's start-up load. The morva executable and the
// tests both boot through here; the host entry object grows from it (this file knows nothing of
// the entry object).
#include "data/Catalog.h"

#include <memory>
#include <optional>
#include <string>

namespace Morva::Host {

struct BootOptions {
    // The game folder or zip archive.
    std::string game;
    // The device's language name ("Japanese", "English", ...) for per-language data; kept only
    // when the game packages an index for it.
    std::optional<std::string> language;
};

// In this order: mounts the game; stores the language as the file access's; fixes the catalog's
// resource folders ("assets/resources/", its "samples/common/" and "samples/"); builds the file
// access from the packaged index; lists the downloaded content (Japanese not preferred); creates
// the one catalog and loads the whole database into it, adding no new resources. Files that
// cannot be read are logged and skipped by the load. Null (and logged, nothing left mounted)
// when the game cannot be mounted or holds no game (no game settings after the load).
std::unique_ptr<Common::Catalog> bootDatabase(const BootOptions& options);

// The catalog's resource folders under "assets/resources": the folder itself, its
// "samples/common/" and its "samples/".
void initializeResourceDirs();

} // namespace Morva::Host
