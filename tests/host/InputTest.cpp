// Key states from held keys: press, release and repeat timing in 60-fps frames, and the desktop
// keys' releases.
#include "host/Input.h"
#include "host/GameMain.h"
#include "host/RunState.h"
#include "host/adapter/Controller.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Morva::Engine {
namespace {

using BrisalIO::Key;
using KS = Input::KeyStates;
using ST = Input::StateType;

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrisalIO::Controller::setKeySource([this](Key k) { return held.count(k) > 0; });
        Input::Initialize(nullptr);
        Touch::Initialize(nullptr);
        step(1);
    }
    void TearDown() override {
        GameMain::setElapsedTime(GameMain::INITIAL_ELAPSED);
        Host::resetRunState();
    }

    // The frame length in 60-fps frames.
    static void step(float frames) {
        GameMain::setElapsedTime(frames / 60.0f);
        ASSERT_FLOAT_EQ(GameMain::getRelativeParam60FPS(), frames);
    }
    static void update() {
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

    // The program's own source: a fed key event holds its key until its release is fed.
    BrisalIO::Controller::setKeySource({});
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
