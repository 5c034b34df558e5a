// The building tool's battle test on the demo game, replayed as `morva --headless --input
// tools/demo/battle_test.txt "/BattleTest ..."` plays it: Aldo alone against two Glass Ogres.
// The first battle is won by attacks, the next starts by itself and is lost by focusing, the
// game-over picture shows over the battle's last frame until decide, and decide restores the
// party and starts the third. Checked where each step happens, against a second replay, and on a
// golden frame (MORVA_UPDATE_GOLDEN=1 writes it anew).
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "battle/BattleSequenceManager.h"
#include "battle/BattleTestScene.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Morva::Host::Testing {
namespace {

using Scenes = Engine::GameMain::Scenes;
using Result = Engine::BattleSequenceManager::BattleResultState;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/";
const std::string kKeys = std::string(MORVA_SOURCE_DIR) + "/tools/demo/battle_test.txt";

// The demo's record ids ("de3a0000-0000-4000-8000-" and the number in twelve digits).
std::string demoGuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    return text;
}
constexpr int HERO = 10, MAP_START = 200, GLASS_OGRE = 3700;

std::string battleTestArgument() {
    return "/BattleTest " + demoGuid(MAP_START) + ",GUID:" + demoGuid(HERO) + ",GUID:" + demoGuid(GLASS_OGRE) +
           " GUID:" + demoGuid(GLASS_OGRE);
}

// One battle of the run: the frames it started and ended on and how it ended.
struct Battle {
    int start = -1, end = -1;
    Result result = Result::NonFinish;
    int hpAtStart = -1, hpAtEnd = -1;
    int money = -1; // the party's money once it ended
};

struct RunLog {
    bool played = false;
    std::vector<Battle> battles;
    int gameOverFrame = -1;
    int startMoney = -1;
    // The first frame after the test scene's map change has ended.
    int firstLoadedFrame = -1;
    std::map<int, Platform::Image> shots;
};

Platform::Image paintedFrame(GameHarness& game) {
    Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
    return game.device()->readFrame();
}

RunLog replay(int frames, const std::vector<int>& shotFrames) {
    Platform::Random::setDefaultSeed(29);
    GameHarness game({battleTestArgument()});
    RunLog log;
    if (!game.hasDevice()) return log;
    std::string error;
    auto events = Platform::InputRecording::load(kKeys, error);
    EXPECT_TRUE(events) << error;
    if (!events) return log;
    log.played = true;
    Platform::InputReplay replay(std::move(*events));
    Result lastResult = Result::Standby;
    for (int frame = 0; frame < frames; ++frame) {
        for (const Platform::InputEvent& e : replay.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        Engine::GameMain* main = game.game();
        if (main->getScenes() != Scenes::BATTLE_TEST || !main->battleTestScene) continue;
        Engine::BattleTestScene& scene = *main->battleTestScene;
        Engine::BattleSequenceManager& battle = *scene.battleSequenceManager;
        Common::GameData::Party& party = *main->data->party;
        if (log.startMoney < 0) log.startMoney = static_cast<int>(party.GetMoney());
        if (log.firstLoadedFrame < 0 && scene.mapScene && !scene.mapScene->isLoading &&
            !scene.mapScene->isBattleLoading)
            log.firstLoadedFrame = frame;
        const Result result = battle.BattleResult;
        if (result == Result::NonFinish && lastResult != Result::NonFinish) {
            Battle b;
            b.start = frame;
            b.hpAtStart = party.members.empty() ? -1 : party.members[0]->hitpoint;
            log.battles.push_back(b);
        }
        if (result != Result::NonFinish && lastResult == Result::NonFinish && !log.battles.empty()) {
            Battle& b = log.battles.back();
            b.end = frame;
            b.result = result;
            b.hpAtEnd = party.members.empty() ? -1 : party.members[0]->hitpoint;
        }
        // A win's rewards are the party's once the next battle starts.
        if (log.battles.size() >= 2 && log.battles[0].money < 0) log.battles[0].money = static_cast<int>(party.GetMoney());
        if (scene.isGameover && log.gameOverFrame < 0) log.gameOverFrame = frame;
        lastResult = result;
        for (int shot : shotFrames)
            if (shot == frame) log.shots[frame] = paintedFrame(game);
    }
    Platform::InputDevices::reset();
    return log;
}

// Frames of the recorded keys (tools/demo/battle_test.txt): the last decide of the first
// battle, the first key of the second, the decide on the game-over picture.
constexpr int kLastWinKey = 610, kSecondBattleKey = 775, kGameOverDecide = 1200;
// The game-over picture over the lost battle, and the end of the run.
constexpr int kGameOverShot = 1150, kFrames = 1300;

TEST(BattleTestRuns, AWinTheNextBattleByItselfALossDecideAndARestoredParty) {
    const RunLog run = replay(kFrames, {kGameOverShot});
    if (!run.played) GTEST_SKIP() << "no graphics device";
    ASSERT_EQ(run.battles.size(), 3u);
    const Battle& won = run.battles[0];
    const Battle& lost = run.battles[1];
    const Battle& third = run.battles[2];
    ASSERT_GE(run.firstLoadedFrame, 0);
    // The scene runs before the field in a frame, so it sees the change ended one frame later.
    EXPECT_EQ(won.start, run.firstLoadedFrame + 1) << "the first battle starts once the map change has ended";
    EXPECT_EQ(won.result, Result::Win);
    EXPECT_EQ(won.end, kLastWinKey) << "the result screen closed by the last decide";
    EXPECT_LT(won.hpAtEnd, 40) << "Aldo took one blow";
    EXPECT_EQ(won.money, run.startMoney + 60) << "two ogres' money stays with the party";

    EXPECT_GT(lost.start, won.end);
    EXPECT_LT(lost.start, kSecondBattleKey) << "no key started the second battle";
    EXPECT_EQ(lost.hpAtStart, 40) << "restored before it";
    EXPECT_EQ(lost.result, Result::Lose_GameOver);
    EXPECT_EQ(lost.hpAtEnd, 0);
    EXPECT_EQ(run.gameOverFrame, lost.end);

    EXPECT_EQ(third.start, kGameOverDecide) << "only decide ends the game-over picture";
    EXPECT_EQ(third.hpAtStart, 40) << "the party restored";

    const RunLog again = replay(kFrames, {kGameOverShot});
    ASSERT_EQ(again.battles.size(), run.battles.size());
    for (std::size_t i = 0; i < run.battles.size(); ++i) {
        EXPECT_EQ(again.battles[i].start, run.battles[i].start) << i;
        EXPECT_EQ(again.battles[i].end, run.battles[i].end) << i;
        EXPECT_EQ(again.battles[i].hpAtEnd, run.battles[i].hpAtEnd) << i;
    }
    const Platform::Image& shot = run.shots.at(kGameOverShot);
    const Platform::Image& shotAgain = again.shots.at(kGameOverShot);
    ASSERT_EQ(shot.width(), shotAgain.width());
    ASSERT_EQ(shot.height(), shotAgain.height());
    EXPECT_TRUE(shot.pixels() == shotAgain.pixels()) << "a replay paints the same frame";

    MORVA_EXPECT_GOLDEN_FRAME(shot, kGoldenDir + "battle_test_gameover.png", "battle_test_gameover");
}

} // namespace
} // namespace Morva::Host::Testing
