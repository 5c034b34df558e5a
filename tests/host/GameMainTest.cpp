// The game main object's frame, scene changes, task queue, freeze frame and saves, on the demo
// game booted as the program boots it.
#include "GameHarness.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/adapter/Controller.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "platform/Texture.h"

#include <gtest/gtest.h>

namespace Morva::Host::Testing {
namespace {

using Engine::GameMain;
using Engine::HostEntry;
using Scenes = GameMain::Scenes;

TEST(GameMainTest, StartUpSkipsTwoFramesShowsTheLoadingTextThenTheLogo) {
    GameHarness run;
    ASSERT_TRUE(run.hasDevice());
    run.frame(); // start-up runs, then the first of the two skipped frames
    ASSERT_NE(run.game(), nullptr) << "start-up made the game main object";
    EXPECT_FALSE(run.game()->isDrawInitializeLoadingText);
    run.frame();
    EXPECT_FALSE(run.game()->isDrawInitializeLoadingText) << "the second frame is skipped too";
    run.frame(); // the first running frame: only the loading text
    EXPECT_TRUE(run.game()->isDrawInitializeLoadingText);
    EXPECT_EQ(run.game()->getScenes(), Scenes::NONE);
    EXPECT_FALSE(run.lastOverlay.empty()) << "the loading text reached the overlay";
    run.frame();
    EXPECT_EQ(run.game()->getScenes(), Scenes::LOGO) << "the demo names a splash image";
    EXPECT_TRUE(run.runUntil(Scenes::TITLE, 400)) << "the logo ends in the title";
}

TEST(GameMainTest, ElapsedTimeIsClampedButPlayTimeIsNotAndTheEntryRestoresItAfterASceneChange) {
    GameHarness run;
    ASSERT_TRUE(run.runUntil(Scenes::LOGO));
    GameMain& game = *run.game();
    const double before = game.data->system->playTime;
    game.update(0.1f);
    EXPECT_FLOAT_EQ(GameMain::getElapsedTime(), 1.0f / 15.0f);
    EXPECT_FLOAT_EQ(GameMain::getRelativeParam60FPS(), 4.0f);
    EXPECT_NEAR(game.data->system->playTime - before, 0.1, 1e-6);
    game.update(0.016f);
    EXPECT_FLOAT_EQ(GameMain::getRelativeParam60FPS(), 0.96f);

    // A scene change runs a nested frame of elapsed time 0 ...
    int runsInChange = 0;
    float elapsedSeen = -1;
    game.pushTask([&] {
        ++runsInChange;
        elapsedSeen = GameMain::getElapsedTime();
        return false;
    });
    game.ChangeScene(Scenes::TITLE);
    EXPECT_EQ(runsInChange, 1) << "the nested frame ran the task queue";
    EXPECT_EQ(elapsedSeen, 0.0f);
    EXPECT_EQ(GameMain::getElapsedTime(), 0.0f);
    // ... and after a host frame the stored time is the frame's own, clamped.
    run.frame(0.05f);
    EXPECT_FLOAT_EQ(GameMain::getElapsedTime(), 0.05f);
    run.frame(0.5f);
    EXPECT_FLOAT_EQ(GameMain::getElapsedTime(), 1.0f / 15.0f);
}

TEST(GameMainTest, TaskQueueRunsOverACopyAndClearsByNickname) {
    GameHarness run;
    ASSERT_TRUE(run.runUntil(Scenes::LOGO));
    GameMain& game = *run.game();
    std::vector<std::string> ran;

    game.pushTask([&] {
        ran.push_back("once");
        return false;
    });
    game.pushTask("outer", [&] {
        ran.push_back("outer");
        // Pushed during the pass: runs first in the next update, not in this one.
        game.pushTask("inner", [&] {
            ran.push_back("inner");
            return false;
        });
        return false;
    });
    game.update(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"once", "outer"}));
    ran.clear();
    game.update(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"inner"}));
    EXPECT_EQ(game.taskCount(), 0u);

    // Two under one nickname, one under another: clearing the first leaves the third.
    for (const char* name : {"a", "a", "b"})
        game.pushTask(name, [&ran, name] {
            ran.push_back(name);
            return true;
        });
    game.clearTask("a");
    ran.clear();
    game.update(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"b"}));

    // A task cleared by one earlier in the same pass still runs in that pass.
    game.clearTask("b");
    game.pushTask("clearer", [&] {
        game.clearTask("victim");
        return false;
    });
    game.pushTask("victim", [&] {
        ran.push_back("victim");
        return false;
    });
    ran.clear();
    game.update(1.0f / 60);
    EXPECT_EQ(ran, (std::vector<std::string>{"victim"}));
    EXPECT_EQ(game.taskCount(), 0u);

    // What a task keeps between its calls lives on: a countdown of three frames ends.
    int calls = 0;
    game.pushTask([&calls, left = 3]() mutable {
        ++calls;
        return --left > 0;
    });
    for (int i = 0; i < 5; ++i)
        game.update(1.0f / 60);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(game.taskCount(), 0u);
}

TEST(GameMainTest, FreezeFrameCaptureBlackoutAndReservedClear) {
    GameHarness run;
    ASSERT_TRUE(run.runUntil(Scenes::LOGO));
    int captures = 0;
    HostEntry::setCameraCapture([&] {
        ++captures;
        const std::uint8_t red[4] = {255, 0, 0, 255};
        return Platform::Texture::fromPixels(1, 1, red);
    });

    HostEntry::capture();
    EXPECT_EQ(captures, 1);
    ASSERT_TRUE(HostEntry::isFBCaptured());
    const auto captured = HostEntry::frameBuffer();
    HostEntry::blackout();
    ASSERT_TRUE(HostEntry::isFBCaptured());
    EXPECT_NE(HostEntry::frameBuffer(), captured) << "the captured image is replaced at once";

    // The freeze frame is painted first, over the whole output.
    run.frame();
    ASSERT_FALSE(run.lastOverlay.empty());
    const auto* first = std::get_if<Platform::QuadCall>(&run.lastOverlay.calls().front());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->texture, HostEntry::frameBuffer());
    EXPECT_EQ(first->destination.width, 960);

    // Reserved, then captured again in the same frame: the end of the frame drops both.
    HostEntry::reserveClearFB();
    HostEntry::capture();
    EXPECT_TRUE(HostEntry::isFBCaptured());
    run.frame();
    EXPECT_FALSE(HostEntry::isFBCaptured());

    // Without a "Main Camera" a capture does nothing.
    Platform::SceneManager::main().find("Main Camera", true)->destroy();
    run.frame();
    HostEntry::capture();
    EXPECT_FALSE(HostEntry::isFBCaptured());
    EXPECT_EQ(captures, 2);
}

TEST(GameMainTest, SaveAndLoadRoundTripTheResumePoint) {
    GameHarness run({"/SkipTitle"});
    ASSERT_TRUE(run.runUntil(Scenes::MAP));
    run.frames(30);
    GameMain& game = *run.game();
    ASSERT_TRUE(game.mapScene && game.mapScene->map);
    Engine::MapCharacter* hero = game.mapScene->GetHero();
    ASSERT_NE(hero, nullptr);
    hero->x = 3.9f;
    hero->z = 7.2f;
    hero->y = 1.5f;
    game.data->party->money = 4321;
    ASSERT_TRUE(game.DoSave(1));
    EXPECT_EQ(game.data->start->x, 3);
    EXPECT_EQ(game.data->start->y, 7);
    EXPECT_FLOAT_EQ(game.data->start->height, 1.5f);
    EXPECT_TRUE(game.data->start->camera.has_value()) << "the camera is a real record";

    game.data->party->money = 1;
    game.DoLoad(1);
    EXPECT_EQ(game.data->party->money, 4321);
    EXPECT_EQ(game.data->start->x, 3);
    run.frames(30);
    ASSERT_TRUE(game.mapScene->map);
    EXPECT_EQ(game.mapScene->map->guId, game.data->start->map);
    ASSERT_NE(game.mapScene->GetHero(), nullptr);
    EXPECT_EQ(static_cast<int>(game.mapScene->GetHero()->x), 3);
    EXPECT_EQ(static_cast<int>(game.mapScene->GetHero()->z), 7);

    // On the title there is no field to save from.
    game.ChangeScene(Scenes::TITLE);
    game.mapScene.reset();
    EXPECT_FALSE(game.DoSave(2));
}

} // namespace
} // namespace Morva::Host::Testing

namespace Morva::Host::Testing {
namespace {

TEST(GameMainTest, TestPlayKeysSaveAndLoadSlotZero) {
    GameHarness run({"/SkipLogo", "/SkipTitle"});
    ASSERT_TRUE(run.runUntil(Engine::GameMain::Scenes::MAP));
    run.frames(10);
    GameMain& game = *run.game();
    ASSERT_TRUE(game.IsTestPlayMode);
    BrisalIO::Key held = BrisalIO::Key::Count;
    BrisalIO::Controller::setKeySource([&held](BrisalIO::Key key) { return key == held; });
    auto tap = [&](BrisalIO::Key key) {
        held = key;
        run.frame();
        held = BrisalIO::Key::Count;
        run.frame(); // released: the key acts in this frame
    };

    game.data->party->money = 777;
    tap(BrisalIO::Key::F1);
    EXPECT_TRUE(run.store().has(Common::GameData::GameDataManager::GetDataPath(0)));

    game.data->party->money = 1;
    held = BrisalIO::Key::F2;
    run.frame();
    held = BrisalIO::Key::Count;
    run.frame();
    EXPECT_EQ(run.game()->data->party->money, 777) << "F2 loaded slot 0";
    // The loading frame queues no drawing of its own: on the screen at most the freeze frame is
    // painted (the letterbox bars lie beside it).
    int onScreen = 0;
    for (const auto& call : run.lastOverlay.calls()) {
        const auto* quad = std::get_if<Platform::QuadCall>(&call);
        onScreen += !quad || (quad->destination.x >= 0 && quad->destination.x < 960 && quad->destination.y >= 0 &&
                              quad->destination.y < 540);
    }
    EXPECT_LE(onScreen, 1);
}

} // namespace
} // namespace Morva::Host::Testing
