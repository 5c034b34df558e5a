// The controller adapter: the key-name table over keys, pad buttons and axes, the larger-magnitude
// axis rule, touch points through the letterbox, the kind of input used last and the gadget set
// chosen from the game's state.
#include "host/adapter/Controller.h"

#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/RunState.h"
#include "host/Input.h"
#include "host/adapter/ControllerVirtual.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/InputDevices.h"
#include "support/SceneWorld.h"
#include "ui/ChoicesWindow.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace BrisalIO {
namespace {

using Morva::Platform::InputDevices;
using Morva::Platform::InputEvent;
using D = InputEvent::Device;
using S = InputEvent::State;

// Only a pad axis, a touch or the mouse needs x and y. An axis carries its value in x, while touch
// and mouse positions are fractions of the whole output, from 0 to 1.
InputEvent event(D device, S state, std::string name, float x = 0, float y = 0, std::int64_t finger = 0) {
    InputEvent e;
    e.device = device;
    e.state = state;
    e.name = std::move(name);
    e.x = x;
    e.y = y;
    e.finger = finger;
    return e;
}
InputEvent pad(const std::string& name, bool down = true) {
    return event(D::Pad, down ? S::Down : S::Up, name);
}
InputEvent axis(const std::string& name, float value) {
    return event(D::Pad, S::Axis, name, value);
}
InputEvent key(const std::string& name) {
    return event(D::Key, S::Down, name);
}

class ControllerTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too. The tests change process-wide state, MenuController::state
    // among it, that outlives the fixture object.
    void TearDown() override { Morva::Game::resetRunState(); }
};

TEST_F(ControllerTest, KeyNamesReadKeysPadButtonsAndAxes) {
    struct Case {
        std::vector<InputEvent> input;
        std::vector<std::pair<std::string, int>> values;
    };
    // Each row applies all its input together and then reads every listed name. Values are whole
    // numbers, so an axis has to be far enough out to count: 0.3 answers 0, while 0.6 already
    // answers 1 with its sign.
    const std::vector<Case> cases = {
        // One key answers both the menu and the camera zoom.
        {{key("C")}, {{"MENU_0", 1}, {"CAMERA_ZOOM_IN", 1}, {"CAMERA_ZOOM_OUT", 0}}},
        {{key("Left Shift")}, {{"DASH_0", 1}, {"UP_1", 0}, {"", 0}, {"TOUCH", 0}}},
        {{pad("b")}, {{"PAD_DECIDE", 1}, {"PAD_CANCEL", 0}}},
        {{pad("a"), pad("x"), pad("y")},
         {{"PAD_CANCEL", 1}, {"PAD_DASH", 1}, {"PAD_CAMERA_CONTROL_MODE_CHANGE", 1}}},
        {{pad("rightstick"), pad("rightshoulder"), pad("leftshoulder")},
         {{"PAD_CAMERA_POSITION_RESET", 1}, {"PAD_CAMERA_ZOOM_IN", 1}, {"PAD_CAMERA_ZOOM_OUT", 1}}},
        // SDL's vertical axes point down; the pad's up is positive.
        {{axis("lefty", -0.8f), axis("leftx", 0.3f)}, {{"PAD_Y", 1}, {"PAD_X", 0}}},
        {{axis("leftx", -0.6f)}, {{"PAD_X", -1}}},
        {{pad("dpdown")}, {{"PAD_Y", -1}}},
        {{axis("rightx", 0.8f)},
         {{"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", 1}, {"PAD_CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE", 1}}},
        // The vertical camera axis answers with the opposite sign: stick up gives -1.
        {{axis("righty", -0.8f)}, {{"PAD_CAMERA_VERTICAL_ROT_UP", -1}, {"PAD_CAMERA_VERTICAL_ROT_DOWN", -1}}},
        {{axis("righty", 0.8f)}, {{"PAD_CAMERA_VERTICAL_ROT_UP", 1}}},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // No row releases what it pressed, so without this reset a key of one row would still be
        // held in the next.
        InputDevices::reset();
        for (const InputEvent& e : cases[i].input)
            InputDevices::apply(e);
        // Sampling comes after the row's events and before the first getValue(), so that the names
        // are answered from this row's keys.
        Controller::sampleKeys();
        // This controller is never initialized, so getValue() has to answer from the devices
        // alone, with no on-screen gadgets set up.
        Controller controller;
        for (const auto& [name, value] : cases[i].values)
            EXPECT_EQ(controller.getValue(name), value) << "case " << i << ": " << name;
    }

    // Through the key states: the pad's stick and decide button are the logical keys.
    InputDevices::reset();
    // The events are applied between Initialize() and a single Update(), so both are new presses
    // in the state that TRIGGER reports.
    Morva::Engine::Input::Initialize(nullptr);
    InputDevices::apply(axis("lefty", -1));
    InputDevices::apply(pad("b"));
    Morva::Engine::Input::Update();
    using KS = Morva::Engine::Input::KeyStates;
    // The whole mask is compared, so a stray extra key fails the test as well as a missing one. A
    // lefty of -1 is up because the device axis points down.
    EXPECT_EQ(Morva::Engine::Input::GetState(Morva::Engine::Input::StateType::TRIGGER), KS::UP | KS::DECIDE);
}

TEST_F(ControllerTest, TheAxisWithTheLargerMagnitudeWins) {
    Controller controller;
    controller.initialize();
    StickGadget* stick = controller.virtualController().getStick(ControllerVirtual::Stick::MOVE);
    ASSERT_NE(stick, nullptr);
    // The stick's axis is written by hand and update() is not called in this test, so the value
    // stands for all the comparisons below.
    stick->axis = {-0.6f, 0.6f};
    InputDevices::apply(axis("leftx", 0.3f));
    InputDevices::apply(axis("lefty", 0.6f)); // Vertical -0.6: a tie goes to the stick
    // The stick's 0.6 beats the pad's 0.3 by magnitude and the winner keeps its sign, hence -0.6
    // and not 0.6.
    EXPECT_FLOAT_EQ(controller.getAxis("PAD_X"), -0.6f);
    EXPECT_FLOAT_EQ(controller.getAxis("PAD_Y"), 0.6f);
    // Now the pad's 0.9 exceeds the stick's 0.6, so the same name switches to the other source
    // without any update in between.
    InputDevices::apply(axis("leftx", 0.9f));
    EXPECT_FLOAT_EQ(controller.getAxis("PAD_X"), 0.9f);
    // A name that is no axis answers -2, which lies outside the range of -1 to 1 and so cannot be
    // mistaken for a position.
    EXPECT_FLOAT_EQ(controller.getAxis("PAD_Z"), -2.0f);
}

TEST_F(ControllerTest, TouchPointsAreMappedThroughTheLetterbox) {
    // A 1280 x 540 output: the content area is 960 wide with 160-pixel bars.
    BrisalGfx::SpriteBatch::setScreenSize(1280, 540);
    BrisalGfx::SpriteBatch::expandDestRect({0, 0, 1, 1});
    struct Case {
        float x, y;
        float canvasX, canvasY;
    };
    // The canvas is 960 x 540, so the scale is 1 and only the bar is subtracted: 0.5 * 1280 - 160
    // = 480. Points on the bars are clamped to the nearest edge: 0.05 * 1280 - 160 = -96 becomes
    // 0, and 0.99 * 1280 - 160 = 1107.2 becomes 960.
    for (const Case& c : std::vector<Case>{{0.05f, 0.5f, 0, 270}, // on the left bar
                                           {0.5f, 0.0f, 480, 0},  // the top of the content area
                                           {0.5f, 1.0f, 480, 540},
                                           {0.99f, 0.25f, 960, 135}}) {
        InputDevices::reset();
        InputDevices::apply(event(D::Touch, S::Down, "", c.x, c.y, 4));
        Touch::PointPtr point = Controller::readPlatformPoint(0);
        ASSERT_NE(point, nullptr);
        // A finger's point id is its device id plus one, here 4 + 1, which keeps id 0 free for the
        // mouse.
        EXPECT_EQ(point->Id, 5);
        EXPECT_FLOAT_EQ(point->Pos.x, c.canvasX) << c.x;
        EXPECT_FLOAT_EQ(point->Pos.y, c.canvasY) << c.y;
        // The reader reports only who and where. Whether a point is new, held or lifted is left
        // for Touch to work out from one frame to the next.
        EXPECT_EQ(point->State, Touch::Point::StateEnum::None);
        // A null point marks the end of the list, so one finger means index 0 answers and index 1
        // does not.
        EXPECT_EQ(Controller::readPlatformPoint(1), nullptr);
    }

    // The held mouse is index 0 only while no finger is down.
    InputDevices::apply(event(D::Mouse, S::Down, "left", 0.5f, 0.5f));
    // Finger 4 is still down from the last row. The mouse is ignored beside it rather than added
    // as a second point, so index 1 stays null.
    EXPECT_EQ(Controller::readPlatformPoint(0)->Id, 5);
    EXPECT_EQ(Controller::readPlatformPoint(1), nullptr);
    InputDevices::apply(event(D::Touch, S::Up, "", 0, 0, 4));
    // Lifting the finger uncovers the mouse button that has been held all along. It goes through
    // the same mapping as a touch, so 0.5 again becomes 480.
    ASSERT_NE(Controller::readPlatformPoint(0), nullptr);
    EXPECT_EQ(Controller::readPlatformPoint(0)->Id, 0);
    EXPECT_FLOAT_EQ(Controller::readPlatformPoint(0)->Pos.x, 480);
}

TEST_F(ControllerTest, TheLastKindOfInputStaysUntilAnotherIsUsed) {
    // The reader has to be in place before the first update(), which polls the touch points
    // through it.
    Touch::setPointReader(&Controller::readPlatformPoint);
    Controller controller;
    controller.initialize();
    using IS = Controller::InputState;
    controller.update();
    EXPECT_EQ(Controller::inputState, IS::BASE);
    InputDevices::apply(event(D::Touch, S::Down, "", 0.5f, 0.5f, 1));
    controller.update();
    EXPECT_EQ(Controller::inputState, IS::TOUCHPANEL);
    EXPECT_TRUE(controller.isTouchPressed());
    EXPECT_TRUE(controller.isTouchDown());
    InputDevices::apply(event(D::Touch, S::Up, "", 0.5f, 0.5f, 1));
    controller.update();
    // Lifting the finger ends the press but not the kind of input: that changes only when another
    // kind is used.
    EXPECT_EQ(Controller::inputState, IS::TOUCHPANEL);
    EXPECT_FALSE(controller.isTouchPressed());
    // A key held in the same frame as a touch wins.
    InputDevices::apply(event(D::Touch, S::Down, "", 0.5f, 0.5f, 1));
    // A pad button counts as KEYBOARD too. The finger is down in this same frame, so the two
    // really compete.
    InputDevices::apply(pad("start"));
    controller.update();
    EXPECT_EQ(Controller::inputState, IS::KEYBOARD);
}

TEST_F(ControllerTest, TheGadgetSetFollowsTheGameState) {
    using Set = ControllerVirtual::ShowGadget;
    using Morva::Engine::ChoicesWindow;
    using Morva::Engine::MenuController;
    using Morva::Engine::MessageWindow;
    Morva::Test::SceneWorld w;
    w.game.mapScene = std::make_shared<Morva::Engine::MapScene>(&w.game);
    Morva::Engine::MapScene& scene = *w.game.mapScene;
    Controller controller;
    // The game is attached before the first update(), because the gadget set is chosen from its
    // scene.
    controller.setGameMain(&w.game);
    controller.initialize();
    // This local hides the pad() helper for the rest of the test, which is why the key event at
    // the end is built with key().
    ControllerVirtual& pad = controller.virtualController();
    StickGadget* stick = pad.getStick(ControllerVirtual::Stick::MOVE);

    // One step of a running story: arrange changes the game's state, then one update() has to
    // request the set and put the stick in the given mode.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Set set;
        bool fourWay;
    };
    // Free movement is what lets the walking row expect an eight-way stick. The other rows expect
    // four-way although this setting stays the same.
    w.settings->gridMode = Morva::Common::Rom::GameSettings::GridMode::FREE;
    const std::vector<Case> cases = {
        {"walking, free movement", [] {}, Set::Walk, false},
        {"locked by an event", [&] { scene.LockControl(); }, Set::Event, true},
        {"in battle", [&] { scene.isBattle = true; }, Set::Battle, true},
        {"a message", [&] { scene.messageWindow->windowState = MessageWindow::WindowState::SHOW_WINDOW; },
         Set::Message, true},
        {"choices", [&] { scene.choicesWindow->windowState = ChoicesWindow::WindowState::SHOW_CHOICES; },
         Set::MessageChoices, true},
        {"the pause menu over a message", [&] { MenuController::state = MenuController::State::MAIN; },
         Set::Menu, true},
    };
    // Each case adds its state to the ones before, so the later sets win over the earlier.
    for (const Case& c : cases) {
        c.arrange();
        controller.update();
        EXPECT_TRUE(pad.isShowRequest()) << c.what;
        EXPECT_EQ(pad.getShowGadgetRequest(), c.set) << c.what;
        EXPECT_EQ(stick->IsFourWay, c.fourWay) << c.what;
        // The stick is forced to take touches in all these sets except the menu's.
        EXPECT_EQ(stick->IsForceTouchDown, c.set != Set::Menu) << c.what;
    }
    // The lock set by the second case is never released, so the updates of cases two to six each
    // count one frame: five in all.
    EXPECT_EQ(Controller::elapsedFramesDuringEvent, 5);

    // Keyboard play or the cursor hidden hides every gadget.
    InputDevices::apply(key("X"));
    controller.update();
    // The menu is still open here, yet the key press overrides it: with no show request, Set::All
    // names the gadgets to hide.
    EXPECT_FALSE(pad.isShowRequest());
    EXPECT_EQ(pad.getShowGadgetRequest(), Set::All);
}

} // namespace
} // namespace BrisalIO
