// The on-screen controller: part sizes and colours from the atlases, the move stick's sectors
// and dead zone, the gadget moves (an interrupted hide resumed by a show), the press rule, the
// gadget sets and camera modes, and a headless picture of the walking set over the field.
#include "host/adapter/ControllerVirtual.h"
#include "game/EntryScene.h"
#include "game/RunState.h"
#include "host/Entry.h"
#include "host/Graphics.h"
#include "host/adapter/Controller.h"
#include "host/adapter/ResourceManager.h"
#include "host/adapter/SpriteBatch.h"

#include "../data/PackagedFolder.h"
#include "GameHarness.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/OverlayRenderer.h"
#include "platform/RenderTarget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace BrisalIO {
namespace {

using BrisalMath::Vector2;
using BrisalMath::Vector3;
using Parts = ResourceManager::Image::Parts;
using Set = ControllerVirtual::ShowGadget;
using Dir = StickGadget::Button;

// Vectors compared component by component, printed on failure.
::testing::AssertionResult same(Vector2 a, Vector2 b) {
    // The comparison is exact, with no tolerance, so it suits resting poses, which are set and not
    // interpolated. Poses in the middle of a move are compared with EXPECT_NEAR instead.
    if (a.x == b.x && a.y == b.y) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ") vs (" << b.x << ", " << b.y << ")";
}
::testing::AssertionResult same(Vector3 a, Vector3 b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// Opaque white pixels, returned as a string of raw bytes because that is what the packaged folder
// takes as file content. The tests on this fixture depend on the image's size, not on a picture.
std::string png(int w, int h) {
    auto bytes = Morva::Platform::Image(w, h, {255, 255, 255, 255}).encodePng();
    return {bytes.begin(), bytes.end()};
}

// Fingers by id; the test moves, adds and lifts them between frames.
std::map<int, Vector2> gFingers;

// Gives each test a pad whose atlases have round cell sizes, so that positions can be worked out
// by hand, and whose fingers come from gFingers instead of a device.
class ControllerVirtualTest : public ::testing::Test {
protected:
    // The order matters: the device exists before graphics start, the atlases are mounted and
    // listed before the image manager loads them, and the point reader is set before the pad's
    // first update.
    void SetUp() override {
        Morva::Platform::GraphicsOptions options;
        options.headless = true;
        device = Morva::Platform::GraphicsDevice::create(options);
        // 100 x 100 cells and 100 x 80 cells.
        game.add("vrctrlparts.png", png(600, 100));
        // Twelve cells across by one down; the parts drawn from it are scaled down from these
        // cells.
        game.add("vrctrlpartsb.png", png(1200, 80));
        game.mount();
        Morva::Common::CatalogDirs::sResourceDir = "assets/resources/";
        // The catalogue lists one file per line, and the names have to match those added to the
        // folder above.
        Morva::Common::FileUtil::initializeFromText("F\tvrctrlparts.png\t\nF\tvrctrlpartsb.png\t\n");
        Morva::Engine::Graphics::Initialize("", false, false);
        ResourceManager::Image::initialize();
        gFingers.clear();
        // The map is ordered by id, so the index is a finger's rank and not its identity: when
        // finger 1 lifts, finger 2 moves from index 1 to index 0. Null past the end stops the
        // polling, and the state is left for Touch to fill in.
        Touch::setPointReader([](int index) -> Touch::PointPtr {
            if (index >= static_cast<int>(gFingers.size())) return nullptr;
            auto it = std::next(gFingers.begin(), index);
            auto point = std::make_shared<Touch::Point>();
            point->Id = it->first;
            point->Pos = it->second;
            return point;
        });
        pad.initialize();
        // One ordinary frame, so every test starts from a pad that has already been updated once,
        // with no finger down.
        frame(1.0f / 60);
    }
    // The device is released last, after the run state has been reset, so whatever that reset lets
    // go still has a device to belong to.
    void TearDown() override {
        gFingers.clear();
        Morva::Game::resetRunState();
        device.reset();
    }

    // One controller frame of `seconds`.
    void frame(float seconds) {
        // The time is set before the update because the gadget moves advance by it. A frame of 0
        // seconds still handles touches but leaves every move where it is, which the tests use to
        // press without animating.
        Brisal::Entry::setFrameTime(seconds);
        pad.update();
    }
    // One frame in which the game asks for the stick's direction, as the key layer does every
    // frame (a touch is caught by the frame that asks while it is new).
    Dir stickFrame() {
        frame(0);
        return pad.getStick(ControllerVirtual::Stick::MOVE)->getTouchButton();
    }
    // The stick's direction for a touch that starts on its centre and slides by (dx, dy).
    Dir slide(float dx, float dy) {
        // The stick's picture is shown at (70, 355) and measures 100 x 100, so its centre is 50
        // further each way.
        const Vector2 centre(120, 405);
        gFingers = {{1, centre}};
        // Three frames make one gesture: the finger lands on the centre, slides, and is lifted.
        // The landing frame lets the stick claim the touch, and the lifting frame makes the next
        // call's finger 1 a new touch although the id is the same.
        stickFrame();
        gFingers = {{1, Vector2(centre.x + dx, centre.y + dy)}};
        const Dir d = stickFrame();
        gFingers.clear();
        stickFrame();
        return d;
    }
    // The place the gadget has reached at this moment, which during a move differs from the pose
    // it is heading for.
    Vector3 pos(ControllerVirtual::Button b) { return pad.getButton(b)->Pos(); }

    Morva::Test::PackagedFolder game;
    std::unique_ptr<Morva::Platform::GraphicsDevice> device;
    ControllerVirtual pad;
};

TEST_F(ControllerVirtualTest, PartSizesAndColoursFollowTheAtlasCells) {
    // The sizes come from cells times a scale that may differ by direction. PLUS is one 100 x 80
    // cell at 0.75, giving 75 x 60; SLIDER is four cells wide, 400 x 80, drawn at 0.6 by 0.75,
    // giving 240 x 60. None has no size.
    const struct {
        Parts part;
        Vector2 size;
    } sizes[] = {{Parts::CHECK, {100, 100}},        {Parts::STICK, {100, 100}}, {Parts::SLIDER, {240, 60}},
                 {Parts::SLIDER_CENTER, {150, 60}}, {Parts::FPS, {150, 60}},    {Parts::PLUS, {75, 60}},
                 {Parts::MINUS, {75, 60}},          {Parts::None, {0, 0}}};
    for (const auto& row : sizes) {
        const Vector2 size = ResourceManager::Image::getSize(row.part);
        EXPECT_NEAR(size.x, row.size.x, 1e-3) << static_cast<int>(row.part);
        EXPECT_NEAR(size.y, row.size.y, 1e-3) << static_cast<int>(row.part);
    }
    // Part colours run from 0 to 255 with alpha in w, unlike the draw queue, whose components run
    // from 0 to 1.
    EXPECT_EQ(ResourceManager::Image::getColor(static_cast<Parts>(13)).w, 255);
    const int id = ResourceManager::Image::GetData(ResourceManager::Image::File::VRCtrlParts)->Id();
    ResourceManager::Image::initialize();
    EXPECT_EQ(ResourceManager::Image::GetData(ResourceManager::Image::File::VRCtrlParts)->Id(), id)
        << "a second initialize changes nothing";

    // The colour reaches the queue premultiplied by its alpha: (255, 255, 255, 102) as 102 x 4.
    BrisalGfx::SpriteBatch::reset();
    ResourceManager::Image::draw(Parts::SLIDER, Vector3(10.7f, 20.2f, -10), 90, std::nullopt);
    // Drawing None adds nothing to the queue, which is why exactly one call is expected below.
    ResourceManager::Image::draw(Parts::None, Vector3(), 0, std::nullopt);
    const auto& calls = BrisalGfx::SpriteBatch::drawCalls();
    ASSERT_EQ(calls.size(), 1u);
    // An alpha of 102 is 102 / 255 = 0.4, and white multiplied by it gives the same 0.4 in the red
    // channel.
    EXPECT_NEAR(calls[0].col.r, 0.4f, 1e-3);
    EXPECT_NEAR(calls[0].col.a, 0.4f, 1e-3);
    // Positions are cut down to whole pixels, not rounded: 10.7 becomes 10. The 90-degree turn
    // does not swap the width and height of the destination below.
    EXPECT_EQ(calls[0].dest.x, 10);
    EXPECT_EQ(calls[0].dest.width, 240);
    EXPECT_EQ(calls[0].dest.height, 60);
    // The source rectangle is in fractions of the atlas, so four of its twelve columns are a third
    // of the width.
    EXPECT_NEAR(calls[0].src.width, 4.0f / 12, 0.01f) << "four cells across";
}

TEST_F(ControllerVirtualTest, StickSectorsAndDeadZone) {
    struct Case {
        float dx, dy; // canvas pixels, y downwards
        bool fourWay;
        Dir expected;
    };
    // Angles are counted upwards from the right, so a negative dy is a positive angle: (100, -60)
    // gives atan(0.6), about 31 degrees. With eight directions, right spans -22.5 to 33.75 and is
    // wider than an even 45. With four, the border is at 45: (100, -90) is 42 degrees and right,
    // (100, -110) is about 47.7 and up. The dead zone applies in both modes.
    const Case cases[] = {
        {10, 0, false, Dir::None},                                     // inside the 15-pixel dead zone
        {0, -14, false, Dir::None},        {15, 0, false, Dir::RIGHT}, // its edge is outside
        {100, -50, false, Dir::RIGHT},                                 // 26.6 degrees
        {100, -60, false, Dir::RIGHT},                                 // 31.0: right reaches 33.75
        {100, -70, false, Dir::RIGHT_UP},                              // 35.0
        {100, -100, false, Dir::RIGHT_UP},                             // 45
        {0, -100, false, Dir::UP},         {-100, -100, false, Dir::LEFT_UP},
        {-100, 0, false, Dir::LEFT},       {-100, 100, false, Dir::LEFT_DOWN},
        {0, 100, false, Dir::DOWN},        {100, 40, false, Dir::RIGHT}, // -21.8: right reaches -22.5
        {100, 50, false, Dir::RIGHT_DOWN},                               // -26.6
        {100, -90, true, Dir::RIGHT},                                    // 42
        {100, -110, true, Dir::UP},        {-100, 90, true, Dir::LEFT},
        {-90, 100, true, Dir::DOWN},       {10, 0, true, Dir::None},
    };
    pad.mapFixCamera = pad.mapFixCameraMode = false;
    pad.show(Set::Walk, 0);
    // A show with a duration of 0 still needs a frame with some time in it to finish, and the
    // slides below run frames of 0 seconds, so the move is completed here.
    frame(0.1f);
    StickGadget& stick = *pad.getStick(ControllerVirtual::Stick::MOVE);
    for (const Case& c : cases) {
        stick.IsFourWay = c.fourWay;
        EXPECT_EQ(slide(c.dx, c.dy), c.expected) << c.dx << ", " << c.dy << (c.fourWay ? " four-way" : "");
    }

    // The axis is the unit direction, y upwards, and the key names follow the direction.
    stick.IsFourWay = false;
    gFingers = {{1, {120, 405}}};
    stickFrame();
    // The slide is 100 right and 100 up, which is 45 degrees. The direction is RIGHT_UP, so both
    // single key names answer, and each component of the unit axis is the root of one half.
    gFingers = {{1, {220, 305}}};
    stickFrame();
    int value = 0;
    EXPECT_TRUE(pad.getValue("UP_0", value));
    EXPECT_TRUE(pad.getValue("RIGHT_0", value));
    EXPECT_FALSE(pad.getValue("LEFT_0", value));
    EXPECT_NEAR(pad.getAxis().x, std::sqrt(0.5f), 1e-5);
    EXPECT_NEAR(pad.getAxis().y, std::sqrt(0.5f), 1e-5);
    // A touch that did not start on the stick does not move it.
    gFingers.clear();
    // An empty frame lifts finger 1, so that finger 2 arrives as a separate touch.
    stickFrame();
    gFingers = {{2, {400, 300}}};
    EXPECT_EQ(stickFrame(), Dir::None);
    // This is the very spot that gave RIGHT_UP a moment ago. The result is None only because
    // finger 2 landed at (400, 300), off the stick.
    gFingers = {{2, {220, 305}}};
    EXPECT_EQ(stickFrame(), Dir::None);
    EXPECT_TRUE(same(pad.getAxis(), Vector2(0, 0)));
}

TEST_F(ControllerVirtualTest, AnInterruptedHideIsResumedByAShowFromWhereItHadReached) {
    using B = ControllerVirtual::Button;
    pad.show(Set::Walk, 0);
    frame(0.01f);
    const Vector3 shown = pos(B::MENU);
    EXPECT_TRUE(same(shown, Vector3(910, -50, -10)));
    pad.hide(0.4f);
    frame(0.1f);
    // Hidden means moved out by a quarter of the canvas: 960 / 4 = 240 to the right and 540 / 4 =
    // 135 upwards.
    const Vector3 hiddenPose(910 + 240, -50 - 135, -10);
    // After 0.1 of the 0.4 seconds the hide is a quarter done, so x is 910 + 60 = 970.
    EXPECT_NEAR(pos(B::MENU).x, shown.x + 240 * 0.25f, 1e-3);

    pad.show(Set::Walk, 0.4f);
    // No time passes, so this reads the exact starting pose of the show. A quarter hidden is three
    // quarters shown: 1150 - 240 * 0.75 is again 970, so the button does not jump when it turns
    // round.
    frame(0);
    // The show starts at t = 0.75 on its way from the hidden pose to the shown one.
    EXPECT_NEAR(pos(B::MENU).x, hiddenPose.x + (shown.x - hiddenPose.x) * 0.75f, 1e-3);
    EXPECT_NEAR(pos(B::MENU).y, hiddenPose.y + (shown.y - hiddenPose.y) * 0.75f, 1e-3);
    // Only the remaining quarter has to be played, 0.25 * 0.4 = 0.1 seconds. After 0.05 the move
    // is still running; the next 0.06 takes it past the end.
    frame(0.05f);
    EXPECT_EQ(pad.getButton(B::MENU)->getState(), ButtonGadget::State::ShowMove);
    frame(0.06f);
    EXPECT_EQ(pad.getButton(B::MENU)->getState(), ButtonGadget::State::Show);
    // An exact match is possible because a finished move rests on the shown pose itself, even
    // though the last frame overshot its time.
    EXPECT_TRUE(same(pos(B::MENU), shown));
}

TEST_F(ControllerVirtualTest, AfterInitializeEveryGadgetRestsHiddenAndTheWalkingSetShowsItsFive) {
    using B = ControllerVirtual::Button;
    using S = ControllerVirtual::Slider;
    // Shown poses with 100 x 100 and 100 x 80 cells, then where the hidden ones rest.
    struct Row {
        ButtonGadget* gadget;
        Vector2 shown, hidden;
        float hiddenAlpha; // -1: the base colour's
    };
    ButtonGadget* stick = pad.getStick(ControllerVirtual::Stick::MOVE);
    // Gadgets hide in two ways. The decide button, the dash button and the stick stay in place and
    // fade to alpha 0; the others keep their colour and slide off the nearest edge by 240
    // sideways, 135 vertically, or both for the two in the top corners.
    const Row rows[] = {
        {pad.getButton(B::CHECK), {840, 440}, {840, 440}, 0},
        {pad.getButton(B::MENU), {910, -50}, {1150, -185}, -1},
        {pad.getButton(B::CAMERA), {-50, -50}, {-290, -185}, -1},
        {pad.getButton(B::DASH), {890, 310}, {890, 310}, 0},
        {stick, {70, 355}, {70, 355}, 0},
        {pad.getButton(B::FPS), {110, -17}, {110, -152}, -1},                   // c = -50 + 100 - 7 = 43
        {pad.getButton(B::RESET), {700, -17}, {700, -152}, -1},                 // 960 - 120 - 150 + 10
        {pad.getButton(B::ZOOM_PLUS), {902.5f, 202.5f}, {1142.5f, 202.5f}, -1}, // d = 940
        {pad.getButton(B::ZOOM_MINUS), {902.5f, 118.125f}, {1142.5f, 118.125f}, -1},
        {pad.getSlider(S::CAMERA_VERTICAL), {-10, 101.25f}, {-250, 101.25f}, -1}, // e = 20
        {pad.getSlider(S::CAMERA_HORIZONTAL), {510, 460}, {510, 595}, -1},        // b = 540
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.gadget->getState(), ButtonGadget::State::Hide);
        // The shown pose is known from initialize() on, even while the gadget rests hidden, and is
        // separate from the current position checked next.
        EXPECT_TRUE(same(r.gadget->GetAnimShow().Pos, Vector3(r.shown.x, r.shown.y, -10)));
        EXPECT_TRUE(same(r.gadget->Pos(), Vector3(r.hidden.x, r.hidden.y, -10)));
        if (r.hiddenAlpha >= 0) {
            // An animation's colour is optional, and an empty one means the base colour. It is
            // asserted because the next line reads through it.
            ASSERT_TRUE(r.gadget->GetAnimNow().Color.has_value());
            EXPECT_EQ(r.gadget->GetAnimNow().Color->w, 0);
        }
    }

    pad.mapFixCamera = pad.mapFixCameraMode = false;
    pad.show(Set::Walk, 0.4f);
    // Half of the 0.4 seconds, so the gadgets are still moving. The following 0.21 brings the
    // total to 0.41, just past the end.
    frame(0.2f);
    EXPECT_EQ(pad.getButton(B::CHECK)->getState(), ButtonGadget::State::ShowMove);
    frame(0.21f);
    for (const Row& r : rows) {
        // The six camera gadgets belong to the walking set only once the camera button has been
        // tapped, so here they have to stay hidden.
        const bool camera =
            r.gadget == pad.getButton(B::FPS) || r.gadget == pad.getButton(B::RESET) ||
            r.gadget == pad.getButton(B::ZOOM_PLUS) || r.gadget == pad.getButton(B::ZOOM_MINUS) ||
            r.gadget == pad.getSlider(S::CAMERA_VERTICAL) || r.gadget == pad.getSlider(S::CAMERA_HORIZONTAL);
        EXPECT_EQ(r.gadget->getState(), camera ? ButtonGadget::State::Hide : ButtonGadget::State::Show);
        if (!camera) {
            EXPECT_TRUE(same(r.gadget->Pos(), Vector3(r.shown.x, r.shown.y, -10)));
        }
    }
    // A finished fade-in drops its own colour instead of keeping one at full alpha, so the gadget
    // follows the base colour again.
    EXPECT_FALSE(pad.getButton(B::CHECK)->GetAnimNow().Color.has_value()) << "the base colour, shown";
}

// The sets by what they show and disable; every other gadget hides.
TEST_F(ControllerVirtualTest, GadgetSetsFollowTheCameraModeAndTheFixedCamera) {
    using B = ControllerVirtual::Button;
    // Writes the gadgets in list order, so the comparisons check the order too: walking gives
    // CHECK before DASH, battle DASH before CHECK.
    auto names = [&](const std::vector<ButtonGadget*>& list) {
        std::string s;
        const char* kNames[] = {"CHECK", "DASH", "MENU", "CAMERA", "FPS", "RESET", "PLUS", "MINUS"};
        for (ButtonGadget* g : list) {
            // The names are indexed by the number of the button, so kNames has to keep the order
            // of the Button enum.
            for (int b = 0; b < 8; ++b)
                if (g == pad.getButton(static_cast<B>(b))) s += std::string(kNames[b]) + " ";
            if (g == pad.getStick(ControllerVirtual::Stick::MOVE)) s += "stick ";
            if (g == pad.getSlider(ControllerVirtual::Slider::CAMERA_VERTICAL)) s += "vslider ";
            if (g == pad.getSlider(ControllerVirtual::Slider::CAMERA_HORIZONTAL)) s += "hslider ";
        }
        return s;
    };
    std::vector<ButtonGadget*> disabled, hidden;
    pad.mapFixCamera = pad.mapFixCameraMode = false;
    pad.show(Set::Walk, 0);
    frame(0.01f);
    EXPECT_EQ(names(pad.getShowGadget(Set::Walk, disabled, hidden)), "CHECK DASH MENU CAMERA stick ");
    // The same two vectors are passed to every call. They are refilled and not appended to:
    // otherwise the menu call below would list the stick twice among the disabled gadgets.
    EXPECT_EQ(names(pad.getShowGadget(Set::Message, disabled, hidden)), "CHECK ");
    EXPECT_EQ(names(disabled), "stick ");
    EXPECT_EQ(names(pad.getShowGadget(Set::Menu, disabled, hidden)), "");
    EXPECT_EQ(names(disabled), "CHECK stick ");
    // There are eleven gadgets, eight buttons, one stick and two sliders. The menu shows none and
    // disables two, which leaves nine to hide.
    EXPECT_EQ(hidden.size(), 9u);

    // A tap on the camera button shows the camera gadgets; with a fixed camera only the mode
    // button among them.
    pad.mapFixCamera = true;
    // The camera button sits at (-50, -50) and is 100 wide, so only its lower right quarter is on
    // the canvas; (10, 10) lies in it.
    gFingers = {{1, {10, 10}}};
    frame(0);
    EXPECT_EQ(pad.getMode(), ControllerVirtual::Mode::CameraShow);
    EXPECT_EQ(names(pad.getShowGadget(Set::Walk)), "CHECK DASH MENU CAMERA FPS stick ");
    // The flag takes effect without a frame in between, since getShowGadget() works the set out
    // anew on each call.
    pad.mapFixCamera = false;
    EXPECT_EQ(names(pad.getShowGadget(Set::Walk)),
              "CHECK DASH MENU CAMERA FPS RESET PLUS MINUS stick vslider hslider ");
    // A second tap: photo mode hides everything but the battle set.
    gFingers.clear();
    // The finger has to be gone for a frame, so that the next one counts as a second tap and not
    // as the first still held.
    frame(0);
    gFingers = {{2, {10, 10}}};
    frame(0);
    EXPECT_EQ(pad.getMode(), ControllerVirtual::Mode::Photo);
    EXPECT_EQ(names(pad.getShowGadget(Set::Walk)), "");
    EXPECT_EQ(names(pad.getShowGadget(Set::Battle)), "DASH CHECK stick ");
    // The next touch anywhere ends it.
    gFingers.clear();
    frame(0);
    // This point is on no gadget of the walking set, which shows that the touch need not hit the
    // camera button to leave photo mode.
    gFingers = {{3, {500, 300}}};
    frame(0);
    EXPECT_EQ(pad.getMode(), ControllerVirtual::Mode::Normal);
    ASSERT_TRUE(pad.getButton(B::CAMERA)->Color().has_value());
    // Back in normal mode the camera button carries a colour of its own at half alpha, 255 / 2.
    EXPECT_EQ(pad.getButton(B::CAMERA)->Color()->w, 127.5f);
}

TEST_F(ControllerVirtualTest, TheEventSetHidesNothingInTheFirstFrameOfALock) {
    using B = ControllerVirtual::Button;
    pad.show(Set::Walk, 0);
    frame(0.01f);
    // The counter is set by hand here; in play it is advanced by Controller::update(), frame by
    // frame while the lock lasts.
    Controller::elapsedFramesDuringEvent = 1;
    pad.show(Set::Event, 0.4f);
    // No frame is run after show(), so these states are the ones that show() itself assigns. The
    // menu button is left alone in the first frame while the stick is disabled at once, so a lock
    // of a single frame does not make the buttons flicker.
    EXPECT_TRUE(pad.getButton(B::MENU)->isShow());
    EXPECT_EQ(pad.getStick(ControllerVirtual::Stick::MOVE)->getState(), ButtonGadget::State::DisableMove);
    Controller::elapsedFramesDuringEvent = 2;
    pad.show(Set::Event, 0.4f);
    EXPECT_EQ(pad.getButton(B::MENU)->getState(), ButtonGadget::State::HideMove);
    // The decide button stays through the event, even when the menu button starts to leave.
    EXPECT_TRUE(pad.getButton(B::CHECK)->isShow());
}

TEST_F(ControllerVirtualTest, OnlyATouchThatStartsOnAButtonPressesIt) {
    pad.show(Set::Walk, 0);
    frame(0.01f);
    int value = 0;
    // Starts outside the decide button's rectangle (750, 421.875)-(960, 540), slides in.
    gFingers = {{1, {700, 500}}};
    frame(0);
    // The finger slides from x = 700, left of the rectangle, to 800, inside it. The position alone
    // would press; the starting point is what forbids it.
    gFingers = {{1, {800, 500}}};
    frame(0);
    EXPECT_FALSE(pad.getValue("DECIDE_0", value));
    gFingers.clear();
    frame(0);
    // Starts inside, slides out (kept, not pressed), comes back (pressed again).
    gFingers = {{2, {800, 500}}};
    frame(0);
    EXPECT_TRUE(pad.getValue("DECIDE_0", value));
    EXPECT_EQ(value, 1);
    gFingers = {{2, {600, 500}}};
    frame(0);
    // The finger is still down but outside, so the button is not pressed. It keeps its claim on
    // finger 2 all the same, and coming back to (900, 520) presses it again without a new touch.
    EXPECT_FALSE(pad.getValue("DECIDE_0", value));
    gFingers = {{2, {900, 520}}};
    frame(0);
    EXPECT_TRUE(pad.getValue("DECIDE_0", value));
    gFingers.clear();
    frame(0);
    EXPECT_FALSE(pad.getValue("DECIDE_0", value));
    // An unknown name is no error: it answers false, and the value is set to 0 rather than left as
    // it was.
    EXPECT_FALSE(pad.getValue("NO_SUCH_KEY", value));
    EXPECT_EQ(value, 0);

    // The dash button also cancels, but only in the battle set.
    for (Set set : {Set::Walk, Set::Battle}) {
        pad.show(set, 0);
        frame(0.01f);
        // The dash picture is shown from y = 310 downwards, so a touch at 300 also shows that the
        // touch area reaches beyond the picture.
        gFingers = {{3, {900, 300}}};
        frame(0);
        EXPECT_TRUE(pad.getValue("DASH_0", value));
        EXPECT_EQ(pad.getValue("CANCEL_0", value), set == Set::Battle);
        // Lifting the finger lets the second round use id 3 again as a new touch.
        gFingers.clear();
        frame(0);
    }
}

TEST_F(ControllerVirtualTest, SlidersAnswerSignedValuesByTheSideOfTheirCentre) {
    pad.mapFixCamera = pad.mapFixCameraMode = false;
    pad.show(Set::Walk, 0);
    frame(0.01f);
    gFingers = {{9, {10, 10}}}; // the camera button: the camera gadgets come in
    frame(0);
    gFingers.clear();
    frame(0.01f);
    // The sliders are hidden until the camera button is tapped. If that had failed, the cases
    // below would all read 0, so the test stops here.
    ASSERT_TRUE(pad.getSlider(ControllerVirtual::Slider::CAMERA_HORIZONTAL)->isShow());

    struct Case {
        const char* key;
        Vector2 start, to;
        int expected;
    };
    // Lying slider: centre (630, 490); upright: centre (20, 221.25).
    const Case cases[] = {
        {"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", {630, 490}, {700, 490}, 1},
        {"PAD_CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE", {630, 490}, {560, 480}, -1},
        {"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", {630, 490}, {635, 490}, 0}, // dead zone
        {"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", {630, 490}, {650, 530}, 0}, // more down than aside
        {"PAD_CAMERA_VERTICAL_ROT_UP", {20, 221}, {20, 150}, 1},
        {"PAD_CAMERA_VERTICAL_ROT_DOWN", {20, 221}, {25, 300}, -1},
        {"PAD_CAMERA_VERTICAL_ROT_UP", {300, 221}, {20, 150}, 0}, // started off the slider
    };
    int id = 10;
    for (const Case& c : cases) {
        // A fresh id for each case, so that the slider judges a new starting point every time.
        gFingers = {{++id, c.start}};
        frame(0);
        gFingers = {{id, c.to}};
        frame(0);
        // 7 is no possible answer, so the check below also proves that getValue() writes a 0 when
        // it returns false.
        int value = 7;
        EXPECT_EQ(pad.getValue(c.key, value), c.expected != 0) << c.key << " to " << c.to.x << ", " << c.to.y;
        EXPECT_EQ(value, c.expected) << c.key << " to " << c.to.x << ", " << c.to.y;
        gFingers.clear();
        frame(0);
    }
}

TEST_F(ControllerVirtualTest, TouchPointsKeepTheirIdentityWhileTheirFingerStaysDown) {
    Touch& touch = pad.Touch();
    gFingers = {{1, {10, 10}}, {2, {20, 20}}};
    frame(0);
    EXPECT_TRUE(touch.isTouchDown());
    // The pointers are kept over the next frames on purpose: the states below are read through
    // them to see that the same objects are updated.
    const Touch::PointPtr first = touch.GetPoint(1), second = touch.GetPoint(2);
    ASSERT_TRUE(first && second);
    // Finger 1 is gone, so finger 2 is now read at index 0. It must still be matched by its id and
    // stay the same object with a new position.
    gFingers = {{2, {25, 30}}};
    frame(0);
    // A lifted point is marked Up in place, so whoever still holds it can see the release.
    EXPECT_EQ(first->State, Touch::Point::StateEnum::Up);
    EXPECT_EQ(touch.GetPoint(2), second);
    EXPECT_EQ(second->State, Touch::Point::StateEnum::Hold);
    EXPECT_TRUE(same(second->Pos, Vector2(25, 30)));
    // The count covers both frames with a finger down, and the lifting of finger 1 did not restart
    // it.
    EXPECT_EQ(touch.draggingFrames(), 2);
    gFingers.clear();
    frame(0);
    EXPECT_EQ(second->State, Touch::Point::StateEnum::Up);
    EXPECT_FALSE(touch.isTouchPressed());
    // After a frame without any touch, a new finger counts as a fresh press again.
    gFingers = {{3, {5, 5}}};
    frame(0);
    EXPECT_TRUE(touch.isTouchDown());
}

} // namespace
} // namespace BrisalIO

namespace Morva::Host::Testing {
namespace {

// The walking set over the demo's field, painted headless and saved for a person to look at:
// build/tests/vpad_walking.png (and vpad_camera.png with the camera gadgets shown).
TEST(ControllerVirtualPicture, TheWalkingSetOverTheField) {
    GameHarness harness({"/SkipLogo", "/SkipTitle"});
    ASSERT_TRUE(harness.hasDevice());
    // Gives the game up to 900 frames to reach the map, and stops the test if it does not, since
    // there would be no field to paint over.
    ASSERT_TRUE(harness.runUntil(Engine::GameMain::Scenes::MAP, 900));
    harness.frames(5);
    ASSERT_NE(ResourceManager::Image::GetData(ResourceManager::Image::File::VRCtrlPartsB), nullptr);
    const BrisalMath::Vector2 checkSize =
        ResourceManager::Image::getSize(ResourceManager::Image::Parts::CHECK);
    // The game's own atlas has cells of 128 pixels, not the 100 of the fixture above, so the
    // gadgets lie elsewhere in this test.
    EXPECT_EQ(checkSize.x, 128);
    EXPECT_EQ(checkSize.y, 128);

    BrisalIO::ControllerVirtual pad;
    pad.initialize();
    pad.show(BrisalIO::ControllerVirtual::ShowGadget::Walk, 0);
    // Runs one game frame with the pad on top and paints it. The pad is drawn after updateFrame()
    // and before overlayFrame() fills the queue, so that its parts are in what gets painted.
    auto paintFrame = [&](const std::string& name) {
        updateFrame(1.0f / 60);
        Brisal::Entry::setFrameTime(1.0f / 60);
        pad.update();
        pad.draw();
        Platform::OverlayQueue queue;
        overlayFrame(queue, 960, 540);
        endFrame();
        auto target = Platform::RenderTarget::create(960, 540);
        // An ASSERT cannot be used in a lambda that returns an image, so a missing target is
        // reported here and answered with an empty image.
        EXPECT_NE(target, nullptr);
        if (!target) return Platform::Image();
        target->bind();
        target->clear(0, 0, 0, 1);
        Platform::OverlayRenderer().draw(queue, *target);
        Platform::Image image = target->readPixels();
        EXPECT_TRUE(image.savePng(std::string(MORVA_TEST_OUTPUT_DIR) + "/" + name));
        return image;
    };
    const Platform::Image walking = paintFrame("vpad_walking.png");
    // The decide button's disc shows brighter than the letterbox beside the field.
    const Platform::Rgba8 check = walking.pixel(812 + 64, 412 + 64 - 40), bar = walking.pixel(800, 200);
    EXPECT_GT(check.r + check.g + check.b, bar.r + bar.g + bar.b + 90);

    pad.mapFixCamera = pad.mapFixCameraMode = false;
    // Tap the camera button: the camera gadgets come in.
    BrisalIO::Touch::setPointReader([](int index) -> BrisalIO::Touch::PointPtr {
        // One finger, in the part of the camera button that is on the canvas.
        if (index > 0) return nullptr;
        auto p = std::make_shared<BrisalIO::Touch::Point>();
        p->Id = 1;
        p->Pos = {20, 20};
        return p;
    });
    Brisal::Entry::setFrameTime(0);
    pad.update();
    // The reader is shared by the whole process. Removing it lifts the finger and keeps it out of
    // later tests.
    BrisalIO::Touch::setPointReader(nullptr);
    EXPECT_EQ(pad.getMode(), BrisalIO::ControllerVirtual::Mode::CameraShow);
    // Thirty frames are half a second, time for the camera gadgets to move in before the picture
    // is taken.
    for (int i = 0; i < 30; ++i) {
        Brisal::Entry::setFrameTime(1.0f / 60);
        pad.update();
    }
    // The image itself is not examined; this call checks only that it could be painted and saved.
    paintFrame("vpad_camera.png");
}

} // namespace
} // namespace Morva::Host::Testing
