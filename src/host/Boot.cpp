/*
 * Mounts the game's assets, sets the language and resource folders, then returns a loaded catalog.
 * The settings come before FileUtil::initialize and the catalog's load.
 */
#include "host/Boot.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "platform/AssetStore.h"

namespace Morva::Host {

std::unique_ptr<Common::Catalog> bootDatabase(const BootOptions& options) {
    using Common::CatalogDirs;
    if (!Platform::AssetStore::mount(options.game)) {
        // The unmount follows even a failed mount, and the caller gets null before the language or
        // folders are changed.
        Platform::AssetStore::unmount();
        return nullptr;
    }

    Common::FileUtil::language = options.language;

    const std::string base = "assets/resources";
    CatalogDirs::sCommonResourceDir = base + "/samples/common/";
    CatalogDirs::sResourceDir = base + "/";
    CatalogDirs::sDlcDir = base + "/samples/";

    Common::FileUtil::initialize();
    Common::Catalog::createDlcList(false);

    auto catalog = std::make_unique<Common::Catalog>();
    catalog->load(false);
    return catalog;
}

} // namespace Morva::Host
