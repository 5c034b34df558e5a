#include "game/Boot.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "platform/AssetStore.h"
#include "platform/Log.h"
#include "publisher/PFCoreUtils.h"

#include <exception>

namespace Morva::Host {

void initializeResourceDirs() {
    const std::string base = "assets/resources";
    Common::CatalogDirs::sCommonResourceDir = base + "/samples/common/";
    Common::CatalogDirs::sResourceDir = base + "/";
    Common::CatalogDirs::sDlcDir = base + "/samples/";
}

std::unique_ptr<Common::Catalog> bootDatabase(const BootOptions& options) {
    if (!Platform::AssetStore::mount(options.game)) {
        Platform::AssetStore::unmount();
        return nullptr;
    }

    Common::FileUtil::language = options.language;

    initializeResourceDirs();

    Common::FileUtil::initialize();
    // The publisher layer reads its configuration files (the promotion switch, the tracker's
    // settings) through the same packaged index, so it sees exactly the files the game does.
    com::varnok::playforge::PFCoreUtils::setAssetTextReader(
        [](std::string_view fileName) -> std::optional<std::string> {
            try {
                return Common::Util::file.getStreamReader(fileName);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        });
    Common::Catalog::createDlcList(false);

    auto catalog = std::make_unique<Common::Catalog>();
    catalog->load(false);
    // Without game settings there is nothing to play: the title would have no name and the new
    // game no start map to load.
    if (!catalog->findFirstItem<Common::Rom::GameSettings>()) {
        Platform::Log::error("boot: \"" + options.game + "\" holds no game: " +
                             (Common::FileUtil::entryList.empty() ? "its \"assets\" index lists no file"
                                                                  : "its database has no game settings"));
        catalog.reset();
        Platform::AssetStore::unmount();
        return nullptr;
    }
    return catalog;
}

} // namespace Morva::Host
