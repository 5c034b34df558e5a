// The demo's 3D variant played from recorded keys (tools/demo/battle3d_win.txt): a random
// encounter on the lakeside fought on the 3D stage, the hero's attack with the camera swinging
// round, the win, the 3D result screen and the walk west on the field after it. The replay is checked
// where it ends, against a second replay, and on a golden frame of the battle (the hero with its
// sword on its glowing marker, billboard and model monsters, the overlay; MORVA_UPDATE_GOLDEN=1
// writes it anew).
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "battle/BattleActor.h"
#include "battle/BattleSequenceManager.h"
#include "battle/BattleViewer3D.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Morva::Host::Testing {
namespace {

using Scenes = Engine::GameMain::Scenes;
using Result = Engine::BattleSequenceManager::BattleResultState;
using BattleState = Engine::BattleSequenceManager::BattleState;
using Actor = Engine::BattleActor::ActorStateType;

const std::string kDemo3D = std::string(MORVA_TEST_BINARY_DIR) + "/demo3d";
const std::string kRun = std::string(MORVA_SOURCE_DIR) + "/tools/demo/battle3d_win.txt";
const std::string kGolden = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/battle3d_command.png";

// The frame of the golden image: the hero chooses its first command.
constexpr int kCommandFrame = 1690;
constexpr int kFrames = 4450;

struct Run3D {
    bool played = false;
    int battleFrame = -1, battleEndFrame = -1;
    bool onStage = false;        // the battle had a loaded stage
    std::set<std::string> monsterNames;
    int choiceFrame = -1;        // the first command window
    int attackFrame = -1;        // the first hero's actor strikes
    int swingFrames = 0;         // frames of a camera move that holds the battle, after the opening
    int resultFrame = -1;        // the battle's result state
    Result result = Result::Standby;
    int x = -1, z = -1, battleX = -1;
    int money = 0;
    Platform::Image command, last;
};

Platform::Image painted(GameHarness& game) {
    Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
    return game.device()->readFrame();
}

Run3D replay() {
    Platform::Random::setDefaultSeed(29);
    GameHarness game({}, kDemo3D);
    Run3D run;
    if (!game.hasDevice()) return run;
    std::string error;
    auto events = Platform::InputRecording::load(kRun, error);
    EXPECT_TRUE(events) << error;
    if (!events) return run;
    run.played = true;
    Platform::InputReplay input(std::move(*events));
    bool wasBattle = false, chose = false;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (const Platform::InputEvent& e : input.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        Engine::MapScene* field = game.game()->mapScene.get();
        if (!field || game.game()->getScenes() != Scenes::MAP) continue;
        Engine::BattleSequenceManager& battle = *field->battleSequenceManager;
        if (field->isBattle && !wasBattle && run.battleFrame < 0) {
            run.battleFrame = frame;
            for (const auto* monster : battle.enemyMonsterData)
                run.monsterNames.insert(monster->Name);
        }
        if (field->isBattle && battle.battleViewer3D) {
            Engine::BattleViewer3D& stage = *battle.battleViewer3D;
            run.onStage = run.onStage || stage.drawer->mapRom != nullptr;
            if (battle.battleState == BattleState::SelectPlayerBattleCommand && run.choiceFrame < 0)
                run.choiceFrame = frame;
            chose = run.choiceFrame >= 0;
            if (chose && stage.getCurrentCameraTag() == "WAIT") ++run.swingFrames;
            if (!battle.playerData.empty())
                if (const Engine::BattleActor* hero = stage.searchFromActors(battle.playerData.front());
                    hero && hero->getActorState() == Actor::ATTACK && run.attackFrame < 0)
                    run.attackFrame = frame;
            if (battle.battleState == BattleState::Result && run.resultFrame < 0) run.resultFrame = frame;
        }
        if (!field->isBattle && wasBattle && run.battleEndFrame < 0) {
            run.battleEndFrame = frame;
            run.result = battle.BattleResult;
            if (field->GetHero()) run.battleX = static_cast<int>(field->GetHero()->x);
        }
        wasBattle = field->isBattle;
        if (Engine::MapCharacter* hero = field->GetHero()) {
            run.x = static_cast<int>(hero->x);
            run.z = static_cast<int>(hero->z);
        }
        if (frame == kCommandFrame) run.command = painted(game);
    }
    run.last = painted(game);
    run.money = static_cast<int>(game.game()->data->party->GetMoney());
    Platform::InputDevices::reset();
    return run;
}

bool samePixels(const Platform::Image& a, const Platform::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Platform::Rgba8 p = a.pixel(x, y), q = b.pixel(x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

TEST(Battle3DRun, AnEncounterIsWonOnTheStageAndTheWalkGoesOnAndTheReplayRepeats) {
    const Run3D run = replay();
    if (!run.played) GTEST_SKIP() << "no graphics device";
    ASSERT_GT(run.battleFrame, 300) << "the title's decide comes first";
    EXPECT_TRUE(run.onStage);
    EXPECT_TRUE(run.monsterNames.contains("Golem")) << "the model monster takes part";
    EXPECT_LT(run.battleFrame, run.choiceFrame);
    EXPECT_LT(run.choiceFrame, kCommandFrame) << "the golden frame shows the first command window";
    EXPECT_GT(run.attackFrame, kCommandFrame) << "the hero strikes after choosing";
    EXPECT_GT(run.swingFrames, 20) << "the attack's camera swing holds the battle";
    EXPECT_GT(run.resultFrame, run.attackFrame);
    EXPECT_EQ(run.result, Result::Win);
    EXPECT_GT(run.battleEndFrame, run.resultFrame);
    EXPECT_GT(run.money, 100) << "the monsters' money";
    EXPECT_EQ(run.x, run.battleX - 3) << "walked on west";

    const Run3D again = replay();
    EXPECT_EQ(again.battleFrame, run.battleFrame);
    EXPECT_EQ(again.attackFrame, run.attackFrame);
    EXPECT_EQ(again.battleEndFrame, run.battleEndFrame);
    EXPECT_EQ(again.money, run.money);
    EXPECT_EQ(again.x, run.x);
    EXPECT_EQ(again.z, run.z);
    EXPECT_TRUE(samePixels(again.command, run.command)) << "the battle frame repeats";
    EXPECT_TRUE(samePixels(again.last, run.last)) << "the last frame repeats";

    MORVA_EXPECT_GOLDEN_FRAME(run.command, kGolden, "battle3d_command");
}

} // namespace
} // namespace Morva::Host::Testing
