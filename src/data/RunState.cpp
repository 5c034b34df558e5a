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

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: Morva::Common::BinaryReaderWrapper::currentEventGuid
// static: Morva::Common::BinaryReaderWrapper::currentFileName
// static: Morva::Common::BinaryReaderWrapper::currentEventName
// static: Morva::Common::BinaryReaderWrapper::currentGuid
// static: Morva::Common::BinaryReaderWrapper::dictType
// static: Morva::Common::BinaryReaderWrapper::projectDir
// static: Morva::Common::BinaryReaderWrapper::userDic
// static: Morva::Common::BinaryReaderWrapper::wordDic
// static: Morva::Common::Catalog::sDlcDictionary
// static: Morva::Common::Catalog::sEngineMode
// static: Morva::Common::Catalog::sInstance
// static: Morva::Common::Catalog::sProgressListener
// static: Morva::Common::CatalogDirs::sCommonResourceDir
// static: Morva::Common::CatalogDirs::sDlcDir
// static: Morva::Common::CatalogDirs::sResourceDir
// static: Morva::Common::FileUtil::entryList
// static: Morva::Common::FileUtil::language
// static: Morva::Common::GameData::GameDataManager::dataPath
// static: Morva::Common::GameData::GameDataManager::sRecentDataVersion
// static: Morva::Common::GameData::GameDataManager::sStore
// static: Morva::Common::GameData::GameDataManager::sSystemLanguage
// static: Morva::Common::GameData::SystemData::sDefaultBgmVolume
// static: Morva::Common::GameData::SystemData::sDefaultSeVolume
// static: Morva::Common::Resource::ResourceItem::sCurrentSourceGuid
// static: Morva::Common::Resource::ResourceItem::sCurrentSourceMode
// static: Morva::Common::Rom::GameSettings::IsDivideMapScene
// static: Morva::Common::Rom::Map::ObjectGroup::currentMap
// static: Morva::Common::Rom::Map::caches
// static: Morva::Common::Rom::Map::cachesLog
// static: Morva::Common::Rom::Map::cachesBytes
// static: Morva::Common::RomVersion::sReading
// static: Morva::Common::Util::file
// constant: Morva::Common::Rom::(anonymous namespace)::builtInConverter()::table
// constant: Morva::Common::Rom::Map::BATTLEBG_DICT_2D_TO_3D
// constant: Morva::Common::Rom::Map::BATTLEBG_DICT_3D_TO_2D
// constant: Morva::Common::Rom::Map::BattleSetting::Empty()::empty
// constant: Morva::Common::Rom::ScriptCommands::CommandList::Loader::blockShape()::shapes
// constant: Morva::Common::signatureTable()::table
// constant: Morva::Common::XmlReader::fromBytes()::ready
// kept: Morva::Common::(anonymous namespace)::generator()::gen -- new GUIDs only have to differ; seeded once from the clock
// kept: Morva::Common::Rom::ScriptCommands::(anonymous namespace)::scratch()::s -- a scratch buffer that every use empties first
// clang-format on
void resetDatabaseRunState() {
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
}

void resetRunState() {
    resetDatabaseRunState();
    Platform::resetRunState();
}

} // namespace Morva::Common
