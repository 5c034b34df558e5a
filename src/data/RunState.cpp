#include "data/RunState.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/ResourceItem.h"
#include "data/RomVersion.h"
#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Map.h"
#include "platform/RunState.h"

namespace Morva::Common {

void resetRunState() {
    Catalog::sInstance = nullptr;
    RomVersion::sReading = RomVersion::CURRENT;
    Catalog::sDlcDictionary = {};
    Catalog::sProgressListener = {};
    Catalog::sEngineMode = false;

    CatalogDirs::sResourceDir = CatalogDirs::kDefaultResourceDir;
    CatalogDirs::sCommonResourceDir.reset();
    CatalogDirs::sDlcDir.clear();

    // A new, empty index, its memory given back.
    FileUtil::entryList = AssetIndex{};
    FileUtil::language.reset();
    Util::file = FileUtil{};

    BinaryReaderWrapper::dictType = BinaryReaderWrapper::DictionaryType::NOT_USE;
    BinaryReaderWrapper::wordDic.reset();
    BinaryReaderWrapper::userDic.reset();
    BinaryReaderWrapper::currentGuid = {};
    BinaryReaderWrapper::currentEventGuid = {};
    BinaryReaderWrapper::projectDir.clear();
    BinaryReaderWrapper::currentEventName.clear();
    BinaryReaderWrapper::currentFileName.clear();

    Rom::Map::clearAllCaches();
    Rom::Map::ObjectGroup::currentMap = nullptr;

    Resource::ResourceItem::sCurrentSourceMode = Resource::ResourceSource::RES_USER;
    Resource::ResourceItem::sCurrentSourceGuid = {};

    GameData::GameDataManager::sRecentDataVersion = 0;
    GameData::GameDataManager::dataPath.clear();
    GameData::GameDataManager::setKeyValueStore(nullptr);
    GameData::GameDataManager::sSystemLanguage.clear();
    GameData::SystemData::sDefaultBgmVolume = Rom::GameSettings::DEFAULT_VOLUME;
    GameData::SystemData::sDefaultSeVolume = Rom::GameSettings::DEFAULT_VOLUME;
    Rom::GameSettings::IsDivideMapScene = false;

    Platform::resetRunState();
}

} // namespace Morva::Common
