// The demo's recorded encounter runs, replayed as `morva --input` plays them: a random battle on
// the start map won by keys, with a level-up and a drop (tools/demo/encounter_win.txt), and the
// boss on the terrace lost, the game-over picture and the return to the title
// (tools/demo/boss_lose.txt). Each replay is checked where it ends, against a second replay, by
// the map objects the field shows before and after the battle, and on golden frames
// (MORVA_UPDATE_GOLDEN=1 writes them anew).
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "battle/BattleSequenceManager.h"
#include "battle/ResultViewer.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Bgm.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Morva::Host::Testing {
namespace {

using Scenes = Engine::GameMain::Scenes;
using Result = Engine::BattleSequenceManager::BattleResultState;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
const std::string kDemoDir = std::string(MORVA_SOURCE_DIR) + "/tools/demo/";
// The demo's herb (…-000000000030).
const Common::Guid kHerb = *Common::Guid::Parse("de3a0000-0000-4000-8000-000000000030");

// What a run went through, frame by frame, and where it ended.
struct RunLog {
    bool played = false;
    int battleFrame = -1;    // the first frame in battle mode
    int battleEndFrame = -1; // the first frame after it
    Result result = Result::Standby;
    int gameOverFrame = -1;
    int fullPictureFrame = -1; // the game-over picture whole
    int titleFrame = -1;
    int monsters = 0;
    std::string firstMonster;
    int x = -1, z = -1;
    int battleX = -1; // the hero's cell when the battle ended
    int money = 0;
    int levelUpFrame = -1;     // the result screen's level-up window first shows its text
    int firstLevel = 0;        // the first member's level at the end
    int herbs = 0;             // the herbs the party holds at the end
    std::string bgm;           // the music playing at the end
    std::string bgmAtGameOver; // the music once the game-over picture is whole
    int shownBefore = -1; // the field's map objects shown on the last frame before the battle
    int shownAfter = -1;  // and on the last frame of the run
    std::map<int, Platform::Image> shots;
};

// The field's last frame as the player sees it: the 3D pass with the overlay painted over it.
Platform::Image paintedFrame(GameHarness& game) {
    Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
    return game.device()->readFrame();
}

std::string nowBgm() {
    auto now = Engine::Audio::GetNowBgm(false);
    return now && now->rom ? now->rom->name : std::string();
}

RunLog replay(const std::string& file, int frames, const std::vector<int>& shotFrames) {
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    RunLog log;
    if (!game.hasDevice()) return log;
    std::string error;
    auto events = Platform::InputRecording::load(kDemoDir + file, error);
    EXPECT_TRUE(events) << error;
    if (!events) return log;
    log.played = true;
    Platform::InputReplay replay(std::move(*events));
    bool wasBattle = false;
    for (int frame = 0; frame < frames; ++frame) {
        for (const Platform::InputEvent& e : replay.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        Engine::GameMain* main = game.game();
        Engine::MapScene* field = main->mapScene.get();
        if (main->getScenes() == Scenes::TITLE && log.gameOverFrame >= 0 && log.titleFrame < 0)
            log.titleFrame = frame;
        if (field && main->getScenes() == Scenes::MAP) {
            if (field->isBattle && !wasBattle && log.battleFrame < 0) {
                log.battleFrame = frame;
                log.monsters = static_cast<int>(field->battleSequenceManager->enemyMonsterData.size());
                if (log.monsters > 0) log.firstMonster = field->battleSequenceManager->enemyMonsterData[0]->Name;
            }
            if (!field->isBattle && wasBattle && log.battleEndFrame < 0) {
                log.battleEndFrame = frame;
                log.result = field->battleSequenceManager->BattleResult;
                if (field->GetHero()) log.battleX = static_cast<int>(field->GetHero()->x);
            }
            wasBattle = field->isBattle;
            if (field->mapDrawer && !field->isBattle) {
                const int shown = shownMapObjects(*field->mapDrawer);
                if (log.battleFrame < 0) log.shownBefore = shown;
                if (log.battleEndFrame >= 0) log.shownAfter = shown;
            }
            if (field->isBattle && log.levelUpFrame < 0)
                if (auto* result =
                        dynamic_cast<Engine::ResultViewer*>(field->battleSequenceManager->resultViewer);
                    result && result->resultState == Engine::ResultViewer::ResultState::LevelUp)
                    log.levelUpFrame = frame;
            if (field->isGameOver && log.gameOverFrame < 0) log.gameOverFrame = frame;
            if (field->isGameOver && field->gameoverColor.a == 255 && log.fullPictureFrame < 0) {
                log.fullPictureFrame = frame;
                log.bgmAtGameOver = nowBgm();
            }
            if (Engine::MapCharacter* hero = field->GetHero()) {
                log.x = static_cast<int>(hero->x);
                log.z = static_cast<int>(hero->z);
            }
        }
        for (int shot : shotFrames)
            if (shot == frame) log.shots[frame] = paintedFrame(game);
    }
    if (game.game()->data && game.game()->data->party) {
        const Common::GameData::Party& party = *game.game()->data->party;
        log.money = static_cast<int>(party.GetMoney());
        if (!party.members.empty() && party.members[0]) log.firstLevel = party.members[0]->level;
        log.herbs = party.GetItemNum(kHerb, false);
    }
    log.bgm = nowBgm();
    Platform::InputDevices::reset();
    return log;
}

// The money the party starts with in the demo.
constexpr int kStartMoney = 100;

TEST(EncounterRuns, ARandomBattleIsWonByKeysAndTheWalkGoesOnWithTheMapMusic) {
    // The hero's command menu in the battle, the result window, and the field again after it.
    const int kMenu = 2110, kResult = 2772, kLevelUp = 2830, kAfter = 3150;
    const RunLog run = replay("encounter_win.txt", 3200, {kMenu, kResult, kLevelUp, kAfter});
    if (!run.played) GTEST_SKIP() << "no graphics device";
    // With seed 29 a hornet comes on the 93rd step (frame 1978).
    EXPECT_GT(run.battleFrame, 0);
    EXPECT_EQ(run.firstMonster, "Hornet");
    EXPECT_GT(run.battleEndFrame, run.battleFrame);
    EXPECT_LT(run.battleEndFrame, 3000) << "the decide presses end before the walk goes on";
    EXPECT_EQ(run.result, Result::Win);
    EXPECT_GT(run.money, kStartMoney) << "the hornet's money";
    // One hornet is worth a level to the fresh party, and it always leaves a herb.
    EXPECT_GT(run.levelUpFrame, kResult);
    EXPECT_LT(run.levelUpFrame, kLevelUp) << "the golden frame shows the level-up window";
    EXPECT_EQ(run.firstLevel, 2);
    EXPECT_EQ(run.herbs, 1) << "a new game carries none";
    EXPECT_EQ(run.bgm, "field");
    EXPECT_EQ(run.x, run.battleX + 3) << "walked on east";
    EXPECT_EQ(run.z, 14);
    EXPECT_GT(run.shownBefore, 0) << "the start map's house, trees and signboard";
    EXPECT_EQ(run.shownAfter, run.shownBefore) << "the field shows its map objects again after the battle";
    bool wroteMenu = false, wroteResult = false, wroteLevelUp = false, wroteAfter = false;
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kMenu), kGoldenDir + "encounter_battle.png",
                                             "encounter_battle", wroteMenu));
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kResult), kGoldenDir + "encounter_result.png",
                                             "encounter_result", wroteResult));
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kLevelUp), kGoldenDir + "encounter_levelup.png",
                                             "encounter_levelup", wroteLevelUp));
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kAfter), kGoldenDir + "encounter_after.png",
                                             "encounter_after", wroteAfter));
    if (wroteMenu || wroteResult || wroteLevelUp || wroteAfter)
        GTEST_SKIP() << "wrote the encounter's golden images";
}

TEST(EncounterRuns, TheBossWinsTheGameOverPictureFadesInAndDecideReturnsToTheTitle) {
    // The picture fading in, and whole.
    const int kFading = 2470, kWhole = 2600;
    const RunLog run = replay("boss_lose.txt", 2720, {kFading, kWhole});
    if (!run.played) GTEST_SKIP() << "no graphics device";
    EXPECT_GT(run.battleFrame, 0) << "on the second step on the ledge";
    // With seed 29 the battle runs from frame 784 to about 2400; the decide presses go on to 2514,
    // and the last one, at 2650, comes once the picture is whole.
    EXPECT_GT(run.fullPictureFrame, 2514);
    EXPECT_LT(run.fullPictureFrame, 2650);
    EXPECT_EQ(run.firstMonster, "Old Tusk");
    EXPECT_EQ(run.monsters, 1) << "the boss fights alone";
    EXPECT_EQ(run.result, Result::Lose_GameOver);
    EXPECT_EQ(run.gameOverFrame, run.battleEndFrame);
    EXPECT_EQ(run.fullPictureFrame - run.gameOverFrame, 127) << "whole on the 128th update";
    EXPECT_GT(run.titleFrame, run.fullPictureFrame);
    EXPECT_EQ(run.bgmAtGameOver, "game over") << "and the map music stays off";
    EXPECT_EQ(run.bgm, "title");
    const RunLog again = replay("boss_lose.txt", 2720, {});
    EXPECT_EQ(again.battleEndFrame, run.battleEndFrame);
    EXPECT_EQ(again.titleFrame, run.titleFrame);
    EXPECT_EQ(again.x, run.x);

    bool wrote = false, wroteFading = false;
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kFading), kGoldenDir + "gameover_fading.png",
                                             "gameover_fading", wroteFading));
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kWhole), kGoldenDir + "gameover.png", "gameover", wrote));
    if (wrote || wroteFading) GTEST_SKIP() << "wrote the game-over golden images";
}

} // namespace
} // namespace Morva::Host::Testing
