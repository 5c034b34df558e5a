// Key states from synthetic SDL key events: press, release and repeat timing in 60-fps frames,
// the desktop keys' releases, and the touch gestures read as keys.
#include "host/Input.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "game/RunState.h"
#include "host/adapter/Controller.h"
#include "platform/InputDevices.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <map>
#include <set>
#include <vector>

namespace Morva::Engine {
namespace {

using BrisalIO::Key;
using KS = Input::KeyStates;
using ST = Input::StateType;

SDL_Scancode scancodeOf(Key key) {
    static const std::map<Key, SDL_Scancode> codes = {
        {Key::Up, SDL_SCANCODE_UP}, {Key::Left, SDL_SCANCODE_LEFT}, {Key::W, SDL_SCANCODE_W},
        {Key::Z, SDL_SCANCODE_Z},   {Key::C, SDL_SCANCODE_C},       {Key::F1, SDL_SCANCODE_F1}};
    return codes.at(key);
}

// Each update first sends the SDL key events that turn the keys held before into `held`.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Initialize(nullptr);
        Touch::Initialize(nullptr);
        step(1);
    }
    void TearDown() override {
        GameMain::setElapsedTime(GameMain::INITIAL_ELAPSED);
        Game::resetRunState();
    }

    // The frame length in 60-fps frames.
    static void step(float frames) {
        GameMain::setElapsedTime(frames / 60.0f);
        ASSERT_FLOAT_EQ(GameMain::getRelativeParam60FPS(), frames);
    }
    void update() {
        for (Key key : {Key::Up, Key::Left, Key::W, Key::Z, Key::C, Key::F1}) {
            const bool down = held.count(key) > 0;
            if (down == (sent.count(key) > 0)) continue;
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.scancode = scancodeOf(key);
            for (const auto& e : Platform::InputDevices::fromSdl(event))
                Platform::InputDevices::apply(e);
        }
        sent = held;
        Input::Update();
        Touch::Update();
    }
    // The updates of a hold, counted from 1, in which the key repeats.
    std::vector<int> repeatsOf(Key key, int updates) {
        held = {key};
        std::vector<int> repeats;
        for (int i = 1; i <= updates; ++i) {
            update();
            if (Input::KeyTest(ST::REPEAT, KS::UP)) repeats.push_back(i);
        }
        held.clear();
        update();
        return repeats;
    }

    std::set<Key> held;
    std::set<Key> sent;
};

TEST_F(InputTest, AHeldKeyRepeatsOnItsPressAndThenEveryFourFramesAfterThirty) {
    EXPECT_EQ(repeatsOf(Key::Up, 45), (std::vector<int>{1, 32, 36, 40, 44}));
    // Below 30 fps it repeats in every update once held for more than 30 frames.
    step(3);
    EXPECT_EQ(repeatsOf(Key::W, 13), (std::vector<int>{1, 11, 12, 13}));
}

TEST_F(InputTest, AOneUpdatePressIsDirectTriggerAndRepeatThenTriggerUp) {
    held = {Key::Z};
    update();
    for (ST type : {ST::DIRECT, ST::TRIGGER, ST::REPEAT})
        EXPECT_TRUE(Input::KeyTest(type, KS::DECIDE)) << int(type);
    EXPECT_FALSE(Input::KeyTest(ST::TRIGGER_UP, KS::DECIDE));

    held.clear();
    update();
    EXPECT_EQ(Input::GetState(ST::TRIGGER_UP), KS::DECIDE);
    EXPECT_EQ(Input::GetState(ST::DIRECT), KS::NONE);
    update();
    EXPECT_EQ(Input::GetState(ST::TRIGGER_UP), KS::NONE);
}

TEST_F(InputTest, KeyTestWantsEveryBitOfTheKey) {
    // NONE holds for every state, even before anything was pressed.
    for (ST type : {ST::DIRECT, ST::TRIGGER, ST::TRIGGER_UP, ST::REPEAT})
        EXPECT_TRUE(Input::KeyTest(type, KS::NONE));

    held = {Key::Up};
    update();
    held = {Key::Up, Key::Left};
    update();
    EXPECT_FALSE(Input::KeyTest(ST::TRIGGER, KS::UP | KS::LEFT));
    EXPECT_TRUE(Input::KeyTest(ST::DIRECT, KS::UP | KS::LEFT));
    held.clear();
    update();
    held = {Key::Up, Key::Left};
    update();
    EXPECT_TRUE(Input::KeyTest(ST::TRIGGER, KS::UP | KS::LEFT));

    // Two keys of one logical key count as one: letting go of one changes nothing.
    held = {Key::Up, Key::W};
    update();
    held = {Key::W};
    update();
    EXPECT_EQ(Input::GetState(ST::TRIGGER_UP), KS::NONE);
    EXPECT_EQ(Input::GetState(ST::DIRECT), KS::UP);
}

TEST_F(InputTest, ChangeInputHoldsUntilTheNextStepAndTheDesktopKeysReportReleases) {
    Input::ChangeInput(KS::MENU | KS::CANCEL);
    EXPECT_TRUE(Input::KeyTest(ST::TRIGGER_UP, KS::MENU | KS::CANCEL));
    update();
    EXPECT_EQ(Input::GetState(ST::DIRECT), KS::NONE);

    BrisalIO::Controller desktop;
    held = {Key::F1, Key::C};
    update();
    EXPECT_FALSE(desktop.isUp("F1"));
    EXPECT_EQ(desktop.getValue("MENU_0"), 1);
    EXPECT_EQ(desktop.getValue("CAMERA_ZOOM_IN"), 1);
    EXPECT_EQ(desktop.getValue("UP_1"), 0);
    held.clear();
    update();
    EXPECT_TRUE(desktop.isUp("F1"));
    EXPECT_FALSE(desktop.isUp("F2"));
    EXPECT_FALSE(desktop.isUp("F3"));
    update();
    EXPECT_FALSE(desktop.isUp("F1"));

    // A fed key event holds its key until its release is fed.
    constexpr int SCANCODE_RETURN = 40; // SDL's scancode of Return
    BrisalIO::Controller::feedKeyEvent(SCANCODE_RETURN, true);
    update();
    update();
    EXPECT_TRUE(Input::KeyTest(ST::DIRECT, KS::DECIDE));
    BrisalIO::Controller::feedKeyEvent(SCANCODE_RETURN, false);
    update();
    EXPECT_TRUE(Input::KeyTest(ST::TRIGGER_UP, KS::DECIDE));
}

} // namespace
} // namespace Morva::Engine

namespace Morva::Engine {
namespace {

using KS = Input::KeyStates;
using ST = Input::StateType;

// On the field with the mouse cursor hidden, the left button is the touch the gestures come from.
class TouchGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.game.mapScene = std::make_shared<MapScene>(&w.game);
        w.game.mapScene->mapEngine->setCursorVisibility(false);
        Input::Initialize(&w.game);
        Touch::Initialize(&w.game);
        GameMain::setElapsedTime(1 / 60.0f);
    }
    void TearDown() override {
        GameMain::setElapsedTime(GameMain::INITIAL_ELAPSED);
        Game::resetRunState();
    }
    static void mouse(bool down) {
        SDL_Event event{};
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = SDL_BUTTON_LEFT;
        for (const auto& e : Platform::InputDevices::fromSdl(event))
            Platform::InputDevices::apply(e);
    }
    // Holds the button for `updates` updates, then lets go; the updates after it follow.
    std::vector<KS> press(int updates, int after) {
        std::vector<KS> triggered;
        mouse(true);
        for (int i = 0; i < updates; ++i)
            update(triggered);
        mouse(false);
        for (int i = 0; i < after; ++i)
            update(triggered);
        return triggered;
    }
    static void update(std::vector<KS>& triggered) {
        Input::Update();
        Touch::Update();
        triggered.push_back(Input::GetState(ST::TRIGGER));
        EXPECT_EQ(Input::GetState(ST::DIRECT), Input::GetState(ST::TRIGGER)) << "a gesture lasts one update";
    }

    Morva::Test::SceneWorld w;
};

TEST_F(TouchGestureTest, AShortTouchIsDecideAfterItsReleaseAndALongOneCancelAndMenu) {
    // Released after 10 updates: the release update decides the tap, the next one reads it.
    std::vector<KS> tap = press(10, 3);
    std::vector<KS> expected(13, KS::NONE);
    expected[11] = KS::DECIDE;
    EXPECT_EQ(tap, expected);

    // Held for 60 updates: the next update has cancel and menu, and the release adds no tap.
    std::vector<KS> hold = press(62, 3);
    expected.assign(65, KS::NONE);
    expected[60] = KS::CANCEL | KS::MENU;
    EXPECT_EQ(hold, expected);

    // Off the field the mouse is no touch.
    w.game.mapScene->mapEngine->setCursorVisibility(true);
    EXPECT_EQ(press(10, 3), std::vector<KS>(13, KS::NONE));
}

} // namespace
} // namespace Morva::Engine
