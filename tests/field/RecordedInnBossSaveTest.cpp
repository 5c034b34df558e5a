// The demo's recorded run through its game-flow events (tools/demo/inn_boss_save.txt), replayed
// as `morva --input` plays it: Old Tusk's battle lost and survived at its ELSE, a night at the
// inn to its jingle with the map's music after it, and the first slot saved at the crystal. The
// replay is checked at its checkpoints, against a second replay, and on golden frames
// (MORVA_UPDATE_GOLDEN=1 writes them anew).
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "battle/BattleSequenceManager.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Bgm.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace Morva::Host::Testing {
namespace {

using Result = Engine::BattleSequenceManager::BattleResultState;
using MenuState = Engine::MenuController::State;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
const std::string kRun = std::string(MORVA_SOURCE_DIR) + "/tools/demo/inn_boss_save.txt";
const char* const kElseText = "You wake on the grass, bruised but alive.\nOld Tusk has lost interest in you.";

// What the run went through, by the frames where things first happened.
struct RunLog {
    bool played = false;
    int battleFrame = -1, battleEndFrame = -1;
    Result result = Result::Standby;
    bool gameOver = false;
    int elseFrame = -1;        // the ELSE's message shown
    int jingleFrame = -1;      // the inn's jingle playing
    int darkFrame = -1;        // the screen black at the inn
    int afterJingleFrame = -1; // the map's music back after the jingle
    int restedFrame = -1;      // the screen clear again after the rest
    int moneyAfterInn = -1;
    bool restoredAfterInn = false;
    int saveListFrame = -1; // the save-slot list open
    int savedFrame = -1;    // the first slot written
    int x = -1, z = -1;
    std::string bgm;
    std::map<int, Platform::Image> shots;
};

std::string nowBgm() {
    auto now = Engine::Audio::GetNowBgm(false);
    return now && now->rom ? now->rom->name : std::string();
}

std::string shownText(const Engine::MapScene& field) {
    if (!field.messageWindow->isVisible()) return {};
    std::string text = field.messageWindow->curMessage.text;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

RunLog replay(int frames, const std::vector<int>& shotFrames) {
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    RunLog log;
    if (!game.hasDevice()) return log;
    std::string error;
    auto events = Platform::InputRecording::load(kRun, error);
    EXPECT_TRUE(events) << error;
    if (!events) return log;
    log.played = true;
    Platform::InputReplay input(std::move(*events));
    // MORVA_TRACE_RUN=1 prints the hero's cells, the messages and the state every 100 frames, for
    // timing a new recording.
    const bool trace = std::getenv("MORVA_TRACE_RUN") != nullptr;
    bool wasBattle = false;
    std::string lastText;
    for (int frame = 0; frame < frames; ++frame) {
        for (const Platform::InputEvent& e : input.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        Engine::GameMain* main = game.game();
        Engine::MapScene* field = main->mapScene.get();
        if (!field || main->getScenes() != Engine::GameMain::Scenes::MAP) continue;
        if (field->isBattle && !wasBattle && log.battleFrame < 0) log.battleFrame = frame;
        if (!field->isBattle && wasBattle && log.battleEndFrame < 0) {
            log.battleEndFrame = frame;
            log.result = field->battleSequenceManager->BattleResult;
        }
        wasBattle = field->isBattle;
        log.gameOver = log.gameOver || field->isGameOver;
        const std::string text = shownText(*field);
        if (text == kElseText && log.elseFrame < 0) log.elseFrame = frame;
        const std::string bgm = nowBgm();
        if (bgm == "inn jingle" && log.jingleFrame < 0) log.jingleFrame = frame;
        if (log.jingleFrame >= 0 && field->GetNowScreenColor().a == 255 && log.darkFrame < 0)
            log.darkFrame = frame;
        if (log.jingleFrame >= 0 && bgm == "field" && log.afterJingleFrame < 0) log.afterJingleFrame = frame;
        if (log.darkFrame >= 0 && field->GetNowScreenColor().a == 0 && log.restedFrame < 0) {
            log.restedFrame = frame;
            const auto& party = *main->data->party;
            log.moneyAfterInn = static_cast<int>(party.GetMoney());
            log.restoredAfterInn = true;
            for (const auto& member : party.members)
                log.restoredAfterInn = log.restoredAfterInn && member->hitpoint == member->maxHitpoint;
        }
        if (Engine::MenuController::state == MenuState::SAVE_DIRECT && log.saveListFrame < 0)
            log.saveListFrame = frame;
        if (log.savedFrame < 0 && !Common::GameData::GameDataManager::LoadDate(0).empty())
            log.savedFrame = frame;
        if (Engine::MapCharacter* hero = field->GetHero()) {
            if (trace && (int(hero->x) != log.x || int(hero->z) != log.z))
                std::fprintf(stderr, "run %d: hero on (%d, %d)\n", frame, int(hero->x), int(hero->z));
            log.x = static_cast<int>(hero->x);
            log.z = static_cast<int>(hero->z);
        }
        if (trace && frame % 100 == 0)
            std::fprintf(stderr, "run %d: menu %d battle %d bgm %s alpha %d\n", frame,
                         int(Engine::MenuController::state), int(field->isBattle), bgm.c_str(),
                         int(field->GetNowScreenColor().a));
        if (trace && text != lastText) std::fprintf(stderr, "run %d: message [%s]\n", frame, text.c_str());
        lastText = text;
        for (int shot : shotFrames)
            if (shot == frame) {
                Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
                log.shots[frame] = game.device()->readFrame();
            }
    }
    log.bgm = nowBgm();
    Platform::InputDevices::reset();
    return log;
}

// The money the party starts with, and the night's price.
constexpr int kStartMoney = 100, kInnPrice = 20;
// A fade of the inn's, in frames.
constexpr int kFade = 60;

TEST(RecordedInnBossSave, TheBossIsLostAndSurvivedTheInnRestsToItsJingleAndTheCrystalSaves) {
    // The ELSE's message, the screen half dark at the inn, and the save-slot list before the
    // first slot is written (a written slot shows the clock's date).
    const int kElse = 2400, kFading = 2723, kList = 3140, kFrames = 3330;
    const RunLog run = replay(kFrames, {kElse, kFading, kList});
    if (!run.played) GTEST_SKIP() << "no graphics device";
    // With seed 29 Old Tusk's battle runs from frame 726 to 2342.
    EXPECT_GT(run.battleFrame, 680);
    EXPECT_EQ(run.result, Result::Lose_Continue);
    EXPECT_FALSE(run.gameOver);
    EXPECT_GE(run.elseFrame, run.battleEndFrame) << "the script went on at the ELSE";
    EXPECT_LT(run.elseFrame, kElse);

    EXPECT_GT(run.jingleFrame, run.elseFrame);
    EXPECT_EQ(run.darkFrame - run.jingleFrame, kFade) << "black after the fade out";
    EXPECT_GT(run.afterJingleFrame, run.darkFrame) << "the party rests while the jingle plays";
    EXPECT_EQ(run.restedFrame - run.afterJingleFrame, kFade) << "the map's music as the screen fades in";
    EXPECT_EQ(run.moneyAfterInn, kStartMoney - kInnPrice);
    EXPECT_TRUE(run.restoredAfterInn) << "every hero's HP full again";

    EXPECT_GT(run.saveListFrame, run.restedFrame);
    EXPECT_GT(run.savedFrame, run.saveListFrame) << "the first slot written";
    EXPECT_EQ(run.bgm, "field");
    EXPECT_EQ(std::make_pair(run.x, run.z), std::make_pair(27, 13)) << "before the crystal";

    const RunLog again = replay(kFrames, {});
    EXPECT_EQ(again.battleEndFrame, run.battleEndFrame);
    EXPECT_EQ(again.elseFrame, run.elseFrame);
    EXPECT_EQ(again.jingleFrame, run.jingleFrame);
    EXPECT_EQ(again.restedFrame, run.restedFrame);
    EXPECT_EQ(again.savedFrame, run.savedFrame);
    EXPECT_EQ(std::make_pair(again.x, again.z), std::make_pair(run.x, run.z));

    bool wrote[3] = {};
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kElse), kGoldenDir + "boss_else.png", "boss_else",
                                             wrote[0]));
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kFading), kGoldenDir + "inn_fading.png",
                                             "inn_fading", wrote[1]));
    EXPECT_TRUE(::Morva::Test::matchesGolden(run.shots.at(kList), kGoldenDir + "crystal_save_list.png",
                                             "crystal_save_list", wrote[2]));
    if (wrote[0] || wrote[1] || wrote[2]) GTEST_SKIP() << "wrote the run's golden images";
}

} // namespace
} // namespace Morva::Host::Testing
