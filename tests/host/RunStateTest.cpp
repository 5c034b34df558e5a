// The one reset takes every layer's process-wide state back to how a run starts.
#include "game/RunState.h"
#include "data/BinaryReaderWrapper.h"
#include "data/Catalog.h"
#include "data/FileUtil.h"
#include "data/PackagedFolder.h"
#include "data/ResourceItem.h"
#include "data/Util.h"
#include "data/gamedata/GameDataManager.h"
#include "field/MapData.h"
#include "platform/AssetStore.h"
#include "platform/Font.h"
#include "platform/GameTime.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "ui/MenuController.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Morva::Host {
namespace {

using namespace Morva::Common;
using namespace Morva::Platform;

// Dirties the process-wide state a run can leave behind, from the mounted store, scenes and clock
// to the catalog, save data, fonts and menu, then calls the one reset and compares each value with
// its starting one. The routine here yields every frame and never ends by itself, so the scheduler
// can only drop to zero routines if the reset removes it. Several objects stay alive across the
// reset on purpose, so that a cleared pointer is the work of the reset and not of a destructor.
Routine forever() {
    for (;;)
        co_await nextFrame();
}

// A new process-wide setting needs a line on both sides of the reset: without the first, the check
// would pass on an untouched default.
TEST(RunStateTest, OneResetReturnsEveryLayerToAFreshRun) {
    // Dirty everything a run can change.
    Morva::Test::PackagedFolder game;
    ASSERT_TRUE(AssetStore::mount(game.path().string()));
    // Read before it is changed, so the check below need not repeat the number.
    const std::uint64_t defaultFileLimit = AssetStore::maxFileBytes();
    AssetStore::setMaxFileBytes(5);
    SceneManager::main().createScene("left over");
    Scheduler::main().start(forever());
    GameTime::setTimeScale(0);
    Log::setEnabled(false);
    // The first five generators of seed 7; then four of them made again, so that without a reset
    // the next generator would be the fifth.
    Random::setDefaultSeed(7);
    std::vector<std::uint64_t> seeded;
    for (int i = 0; i < 5; ++i)
        seeded.push_back(Random().next());
    Random::setDefaultSeed(7);
    for (int i = 0; i < 4; ++i)
        Random();

    Catalog::sResourceDir = "assets/resources/";
    Catalog::sCommonResourceDir = "assets/resources/samples/common/";
    Catalog::sDlcDir = "assets/resources/samples/";
    Catalog::sEngineMode = true;
    Catalog::sProgressListener = [](int, int, const std::string&) { return true; };
    Catalog::sRomVersion = 3;
    // One entry is enough to show that both the entry list and the lookup through Util::file are
    // emptied.
    FileUtil::initializeFromText("F\tgame.lmr\t\n");
    FileUtil::language = "Japanese";
    Util::file.skipUnexistedFiles = true;
    BinaryReaderWrapper::projectDir = "project";
    BinaryReaderWrapper::currentEventName = "event";
    BinaryReaderWrapper::currentGuid = Guid::NewGuid();
    Resource::ResourceItem::sCurrentSourceMode = Resource::ResourceSource::RES_DLC;
    // A local store of which the manager holds only the address, so the reset has to clear that
    // pointer before this goes out of scope.
    KeyValueStore slots;
    GameDataManager::setKeyValueStore(&slots);
    GameDataManager::sRecentDataVersion = 1;
    GameDataManager::dataPath = "elsewhere/";
    GameDataManager::sSystemLanguage = "Japanese";
    SystemData::sDefaultBgmVolume = 80;
    SystemData::sDefaultSeVolume = 20;
    // Held past the reset so that the old face stays alive: its address cannot be reused, which
    // makes the comparison of addresses at the end meaningful.
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(&Font::fromFamily("DejaVu Sans")->face(), &font->face()) << "faces are found once";
    Engine::MenuController::state = Engine::MenuController::State::SAVE;
    // Still alive when sInstance is checked, so its destruction cannot be what cleared the
    // pointer.
    auto mapDrawing = std::make_unique<Engine::MapData>();

    Game::resetRunState();

    EXPECT_FALSE(AssetStore::isMounted());
    EXPECT_EQ(AssetStore::maxFileBytes(), defaultFileLimit) << "the per-file limit is the default again";
    EXPECT_TRUE(SceneManager::main().loadedScenes().empty());
    EXPECT_EQ(Scheduler::main().runningCount(), 0u);
    EXPECT_EQ(GameTime::timeScale(), 1.0f);
    EXPECT_TRUE(Log::isEnabled());
    const std::uint64_t fresh = Random().next();
    // Compared with all five values: the fifth would show that the numbering simply went on, the
    // first that seed 7 was kept and only the numbering restarted.
    EXPECT_EQ(std::count(seeded.begin(), seeded.end(), fresh), 0) << "seeded from the clock again";

    EXPECT_EQ(Catalog::sResourceDir, ".\\");
    // Goes back to having no value, which differs from the empty text of sDlcDir below; the same
    // holds for FileUtil::language against sSystemLanguage.
    EXPECT_FALSE(Catalog::sCommonResourceDir);
    EXPECT_EQ(Catalog::sDlcDir, "");
    EXPECT_FALSE(Catalog::sEngineMode);
    EXPECT_FALSE(Catalog::sProgressListener);
    // The starting version is 9, not 0, so clearing the field to zero would not do.
    EXPECT_EQ(Catalog::sRomVersion, 9);
    EXPECT_TRUE(FileUtil::entryList.empty());
    EXPECT_FALSE(Util::file.exists("game.lmr"));
    EXPECT_FALSE(FileUtil::language);
    EXPECT_FALSE(Util::file.skipUnexistedFiles);
    EXPECT_EQ(BinaryReaderWrapper::projectDir, "");
    EXPECT_EQ(BinaryReaderWrapper::currentEventName, "");
    EXPECT_EQ(BinaryReaderWrapper::currentGuid, Guid{});
    EXPECT_EQ(Resource::ResourceItem::sCurrentSourceMode, Resource::ResourceSource::RES_USER);
    EXPECT_EQ(GameDataManager::keyValueStore(), nullptr);
    EXPECT_EQ(GameDataManager::sRecentDataVersion, 0);
    EXPECT_EQ(GameDataManager::dataPath, "");
    EXPECT_EQ(GameDataManager::sSystemLanguage, "");
    EXPECT_EQ(SystemData::sDefaultBgmVolume, 50);
    EXPECT_EQ(SystemData::sDefaultSeVolume, 50);
    EXPECT_NE(&Font::fromFamily("DejaVu Sans")->face(), &font->face()) << "the face is looked up again";
    EXPECT_EQ(Engine::MenuController::state, Engine::MenuController::State::HIDE);
    EXPECT_EQ(Engine::MapData::sInstance, nullptr);
}

} // namespace
} // namespace Morva::Host
