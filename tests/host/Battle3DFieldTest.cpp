// A battle of the modern type through the real battle manager on the demo's field, the demo
// turned into a game of that type: the map change prepares the 3D stage (with no 3D battle map
// of its own the demo gets a default one), an encounter starts the battle, the decide key wins
// it, and the field comes back; the field's map and its placed objects are not drawn while the
// stage shows.
#include "host/GameHarness.h"

#include "battle/BattleActor.h"
#include "battle/BattleSequenceManager.h"
#include "battle/BattleViewer3D.h"
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/adapter/Controller.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Morva::Host::Testing {
namespace {

using Scenes = Engine::GameMain::Scenes;
using Result = Engine::BattleSequenceManager::BattleResultState;
using BattleType = Common::Rom::GameSettings::BattleType;

TEST(Battle3DField, AModernBattleIsPreparedFoughtOnTheStageAndWonBackToTheField) {
    Platform::Random::setDefaultSeed(29);
    GameHarness run({"/SkipTitle"});
    if (!run.hasDevice()) GTEST_SKIP() << "no graphics device";
    ASSERT_TRUE(run.runUntil(Scenes::MAP));
    Engine::GameMain& game = *run.game();
    // The game becomes one of the modern battle type; a new field scene makes the 3D stage.
    game.catalog->getGameSettings()->battleType = BattleType::MODERN;
    game.DoReset(false, true);
    ASSERT_TRUE(run.runUntil(Scenes::MAP));
    Engine::MapScene* field = game.mapScene.get();
    ASSERT_NE(field, nullptr);
    Engine::BattleSequenceManager& battle = *field->battleSequenceManager;
    Engine::BattleViewer3D* stage = battle.battleViewer3D;
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(battle.viewer, stage);
    for (int i = 0; i < 600 && (field->isLoading || !stage->drawer->mapRom); ++i)
        run.frame();
    // The map change prepared the stage and the party's actors.
    ASSERT_NE(stage->drawer->mapRom, nullptr);
    ASSERT_NE(stage->friends[0], nullptr);
    EXPECT_EQ(Engine::MapData::sInstance, field->mapDrawer.get()) << "the field's drawer stays current";
    // A field frame: after the stage's preparation the field's half shows again.
    run.frame();
    Engine::MapData& fieldMap = *field->mapDrawer;
    const int shownOnField = shownMapObjects(fieldMap);
    EXPECT_GT(shownOnField, 0) << "the field's house, fence and sign";

    ASSERT_NE(field->battleSetting, nullptr);
    field->battleSetting->encountPercent = 100;
    field->mapEngine->restStep = 0;
    // The party at its strongest, so that the first blows win.
    ASSERT_NE(game.debugSettings, nullptr);
    game.debugSettings->battleStatusMax = true;
    ASSERT_TRUE(field->mapEngine->procEncount());

    BrisalIO::Key held = BrisalIO::Key::Count;
    BrisalIO::Controller::setKeySource([&held](BrisalIO::Key key) { return key == held; });
    int shownUnderStage = 0;
    bool sawBattle = false, pausedMap = false, sawActors = false, cameraWaited = false;
    Result result = Result::Standby;
    int frame = 0;
    for (; frame < 3000; ++frame) {
        // Decide on every other frame: commands, targets and messages go by.
        held = frame % 2 ? BrisalIO::Key::Z : BrisalIO::Key::Count;
        run.frame();
        if (field->isBattle) {
            sawBattle = true;
            result = battle.BattleResult;
            pausedMap |= field->IsDrawingBattleScene();
            if (field->IsDrawingBattleScene())
                shownUnderStage = std::max(shownUnderStage, shownMapObjects(fieldMap));
            sawActors |= stage->enemies[0] != nullptr && stage->enemies[0]->source == battle.enemyMonsterData[0];
            cameraWaited |= !stage->isReady3DCamera();
        } else if (sawBattle) {
            break;
        }
    }
    BrisalIO::Controller::setKeySource({});
    EXPECT_TRUE(sawBattle);
    EXPECT_TRUE(sawActors);
    EXPECT_TRUE(pausedMap) << "the field's map is not drawn under the stage";
    EXPECT_EQ(shownUnderStage, 0) << "the field's map objects do not show through the stage";
    EXPECT_TRUE(cameraWaited) << "the opening camera holds the battle";
    EXPECT_LT(frame, 3000) << "the battle ended; it stands in state " << static_cast<int>(battle.GetBattleState())
                           << " with the camera's tag '" << stage->getCurrentCameraTag() << "'";
    EXPECT_EQ(battle.BattleResult, Result::Win);
    EXPECT_EQ(result, Result::Win);
    EXPECT_FALSE(field->isBattle);
    EXPECT_FALSE(field->IsDrawingBattleScene());
    EXPECT_EQ(game.getScenes(), Scenes::MAP);
    run.frames(10);
    EXPECT_EQ(Engine::MapData::sInstance, field->mapDrawer.get());
    EXPECT_EQ(shownMapObjects(fieldMap), shownOnField) << "and show again on the field";
}

} // namespace
} // namespace Morva::Host::Testing
