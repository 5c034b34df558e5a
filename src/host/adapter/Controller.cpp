/*
 * Answers input queries by key name and runs the frame step they rest on. A query goes to the
 * on-screen controller first, then to the one device binding its name has in a table. Keyboard
 * state changes only when update samples it into process-wide arrays, so it stays the same between
 * samples, while pad and mouse are asked at the moment of the query. The same step settles the
 * kind of input used last, which together with the game's state decides whether gadgets are shown
 * and which. Touch points are computed separately, from screen fractions to positions on a 960 by
 * 540 canvas.
 */
#include "host/adapter/Controller.h"

#include "data/GameSettings.h"
#include "host/GameSituation.h"
#include "host/adapter/ControllerVirtual.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/InputDevices.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include <unordered_map>
#include <vector>

namespace BrisalIO {

namespace {

// There is no default label, so a compiler that warns about unhandled enum values will point out a
// new Key that lacks a case here. Count is not a real key and falls through to the unknown
// scancode.
SDL_Scancode scancodeOf(Key key) {
    switch (key) {
    case Key::Up:
        return SDL_SCANCODE_UP;
    case Key::Down:
        return SDL_SCANCODE_DOWN;
    case Key::Left:
        return SDL_SCANCODE_LEFT;
    case Key::Right:
        return SDL_SCANCODE_RIGHT;
    case Key::W:
        return SDL_SCANCODE_W;
    case Key::A:
        return SDL_SCANCODE_A;
    case Key::S:
        return SDL_SCANCODE_S;
    case Key::D:
        return SDL_SCANCODE_D;
    case Key::Z:
        return SDL_SCANCODE_Z;
    case Key::Return:
        return SDL_SCANCODE_RETURN;
    case Key::Space:
        return SDL_SCANCODE_SPACE;
    case Key::X:
        return SDL_SCANCODE_X;
    case Key::Escape:
        return SDL_SCANCODE_ESCAPE;
    case Key::RightControl:
        return SDL_SCANCODE_RCTRL;
    case Key::C:
        return SDL_SCANCODE_C;
    case Key::LeftShift:
        return SDL_SCANCODE_LSHIFT;
    case Key::RightShift:
        return SDL_SCANCODE_RSHIFT;
    case Key::R:
        return SDL_SCANCODE_R;
    case Key::F:
        return SDL_SCANCODE_F;
    case Key::Q:
        return SDL_SCANCODE_Q;
    case Key::E:
        return SDL_SCANCODE_E;
    case Key::V:
        return SDL_SCANCODE_V;
    case Key::K:
        return SDL_SCANCODE_K;
    case Key::B:
        return SDL_SCANCODE_B;
    case Key::F1:
        return SDL_SCANCODE_F1;
    case Key::F2:
        return SDL_SCANCODE_F2;
    case Key::Count:
        break;
    }
    return SDL_SCANCODE_UNKNOWN;
}

// The program's key source: the platform's keyboard state.
bool platformKeyHeld(Key key) {
    return Morva::Platform::InputDevices::keyHeld(scancodeOf(key));
}

using Morva::Platform::InputDevices;

// The pad's named buttons.
bool padButton(SDL_GameControllerButton button) {
    return InputDevices::padButtonHeld(button);
}

// The pad's named axes, each vertical one positive upwards; the d-pad counts for the left stick.
float padAxis(const std::string& name) {
    // Gives -1, 0 or 1; opposite directions held together cancel to 0.
    auto dpad = [](SDL_GameControllerButton minus, SDL_GameControllerButton plus) {
        return float(padButton(plus)) - float(padButton(minus));
    };
    // Compares magnitudes but returns the signed value. On a tie the first argument wins, so a
    // stick at -1 beats a d-pad at 1.
    auto larger = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
    if (name == "Horizontal")
        return larger(InputDevices::padAxis(SDL_CONTROLLER_AXIS_LEFTX),
                      dpad(SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT));
    // The stick's reading is negated to make up positive, and the d-pad agrees by passing down as
    // its minus button. A raw reading of 0.3 with d-pad up held compares -0.3 with 1 and gives 1.
    if (name == "Vertical")
        return larger(-InputDevices::padAxis(SDL_CONTROLLER_AXIS_LEFTY),
                      dpad(SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_UP));
    if (name == "Horizontal2") return InputDevices::padAxis(SDL_CONTROLLER_AXIS_RIGHTX);
    if (name == "Vertical2") return -InputDevices::padAxis(SDL_CONTROLLER_AXIS_RIGHTY);
    return 0;
}

// Both limits are strict: 0.5 still reads 0, 0.6 reads 1 and -0.6 reads -1.
int axisSign(float value) {
    return value > 0.5f ? 1 : value < -0.5f ? -1 : 0;
}

// What a key name reads when the on-screen controller gives nothing.
struct Binding {
    // The kind decides which of the fields below getValue reads; the others keep their defaults.
    enum class Kind { Keys, Touch, PadButton, PadAxis };
    Kind kind = Kind::Keys;
    std::vector<Key> keys; // Keys: any of them held
    bool* flag = nullptr;  // Keys: the held-arrow flag that windows set
    SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
    const char* axis = nullptr; // PadAxis: the named axis
    int sign = 1;               // PadAxis: -1 turns the axis's sign round
};

Binding keys(std::vector<Key> k, bool* flag = nullptr) {
    Binding b;
    b.keys = std::move(k);
    b.flag = flag;
    return b;
}
Binding button(SDL_GameControllerButton button) {
    Binding b;
    b.kind = Binding::Kind::PadButton;
    b.button = button;
    return b;
}
Binding axis(const char* name, int sign = 1) {
    Binding b;
    b.kind = Binding::Kind::PadAxis;
    b.axis = name;
    b.sign = sign;
    return b;
}

// Built once, on the first call, and unchanged afterwards, so the reference and the bindings in it
// stay valid. The arrow flags are stored by address, which lets a query see a value written long
// after the table was built.
const std::unordered_map<std::string, Binding>& keyTable() {
    static const std::unordered_map<std::string, Binding> table = [] {
        Binding touch;
        touch.kind = Binding::Kind::Touch;
        // A key may serve several names: C answers both MENU_0 and CAMERA_ZOOM_IN, and the
        // caller's choice of name decides what it means. The two names of each PAD_ rotation pair
        // read one axis with one sign, so they return the same value and its sign, not the name,
        // gives the direction.
        std::unordered_map<std::string, Binding> t = {
            {"UP_0", keys({Key::Up, Key::W}, &Controller::repeatTouchUp)},
            {"DOWN_0", keys({Key::Down, Key::S}, &Controller::repeatTouchDown)},
            {"LEFT_0", keys({Key::Left, Key::A}, &Controller::repeatTouchLeft)},
            {"RIGHT_0", keys({Key::Right, Key::D}, &Controller::repeatTouchRight)},
            {"DECIDE_0", keys({Key::Z, Key::Return, Key::Space})},
            {"CANCEL_0", keys({Key::X, Key::Escape, Key::RightControl})},
            {"MENU_0", keys({Key::C})},
            {"DASH_0", keys({Key::LeftShift, Key::RightShift})},
            {"TOUCH", touch},
            {"CAMERA_VERTICAL_ROT_UP", keys({Key::R})},
            {"CAMERA_VERTICAL_ROT_DOWN", keys({Key::F})},
            {"CAMERA_HORIZONTAL_ROT_CLOCKWISE", keys({Key::Q})},
            {"CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE", keys({Key::E})},
            {"CAMERA_ZOOM_IN", keys({Key::C})},
            {"CAMERA_ZOOM_OUT", keys({Key::V})},
            {"CAMERA_POSITION_RESET", keys({Key::K})},
            {"CAMERA_CONTROL_MODE_CHANGE", keys({Key::B})},
            {"PAD_X", axis("Horizontal")},
            {"PAD_Y", axis("Vertical")},
            // The pad's "B" decides and its "A" cancels.
            {"PAD_DECIDE", button(SDL_CONTROLLER_BUTTON_B)},
            {"PAD_CANCEL", button(SDL_CONTROLLER_BUTTON_A)},
            {"PAD_CAMERA_CONTROL_MODE_CHANGE", button(SDL_CONTROLLER_BUTTON_Y)},
            {"PAD_DASH", button(SDL_CONTROLLER_BUTTON_X)},
            {"PAD_CAMERA_POSITION_RESET", button(SDL_CONTROLLER_BUTTON_RIGHTSTICK)}, // "CameraPositonReset"
            {"PAD_CAMERA_ZOOM_IN", button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)},     // "CameraZoomIn"
            {"PAD_CAMERA_ZOOM_OUT", button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},     // "CameraZoomOut"
            {"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", axis("Horizontal2")},
            {"PAD_CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE", axis("Horizontal2")},
            // The vertical camera axis answers with the opposite sign of the others.
            {"PAD_CAMERA_VERTICAL_ROT_UP", axis("Vertical2", -1)},
            {"PAD_CAMERA_VERTICAL_ROT_DOWN", axis("Vertical2", -1)},
        };
        return t;
    }();
    return table;
}

using Situation = Morva::Engine::GameSituation;

// The mouse's left button counts as a touch only on the field, while its cursor is hidden.
bool fieldTouch(const Situation* game) {
    Situation::Field field;
    // The order matters: field holds the game's answer only after situationField has returned
    // true.
    if (!game || !game->situationField(field) || !field.hasEngine) return false;
    return !field.cursorVisible && InputDevices::mouseHeld();
}

} // namespace

Controller::Controller() : mControllerVirtual(std::make_unique<ControllerVirtual>()) {}

// Defined here because the header only forward-declares ControllerVirtual, and the unique_ptr
// needs the complete type to delete it.
Controller::~Controller() = default;

void Controller::setGameMain(const Morva::Engine::GameSituation* game) {
    mGame = game;
    mControllerVirtual->setGameMain(game);
}

void Controller::initialize() {
    mControllerVirtual->initialize();
}

void Controller::draw() {
    mControllerVirtual->draw();
}

// Keys are sampled first, so that the input kind and any later query work on this frame's state.
// The gadget choice comes last because it reads the input kind settled just before it.
void Controller::update() {
    sampleKeys();
    // The camera values are handed over before the on-screen controller's own update, so that step
    // runs with this frame's values. Without a field the previous ones stay.
    if (Situation::Field field; mGame && mGame->situationField(field)) {
        mControllerVirtual->mapFixCamera = field.mapFixCamera;
        mControllerVirtual->mapFixCameraMode = field.mapFixCameraMode;
    }
    mControllerVirtual->update();
    // The input kind is sticky: in a frame with neither touch nor key it keeps its last value, so
    // lifting a finger does not by itself hide the gadgets.
    if (mControllerVirtual->Touch().isTouchPressed()) inputState = InputState::TOUCHPANEL;
    // A held key in the same frame as a touch wins.
    if (std::find(sHeld.begin(), sHeld.end(), true) != sHeld.end() || InputDevices::anyKeyOrButtonHeld())
        inputState = InputState::KEYBOARD;
    chooseGadgets();
}

void Controller::chooseGadgets() {
    using Set = ControllerVirtual::ShowGadget;
    Situation::Field field;
    const bool onField = mGame && mGame->situationField(field);
    // The first test guards the rest, since field is filled only when onField is true. Gadgets
    // need a visible cursor, whereas fieldTouch needs a hidden one, so the mouse does not act as
    // the TOUCH key while gadgets are shown. Leaving here keeps the event frame count as it was.
    if (!onField || !field.hasEngine || !field.cursorVisible || inputState == InputState::KEYBOARD) {
        mControllerVirtual->hide(SHOW_TIME);
        return;
    }
    StickGadget* stick = mControllerVirtual->getStick(ControllerVirtual::Stick::MOVE);
    // Both flags are set again on each pass, because the branches below only change them for their
    // own case: the menu clears the forced touch, and walking may clear four-way movement.
    stick->IsFourWay = true;
    stick->IsForceTouchDown = true;

    // Counts the frames in a row with the player locked: three locked frames give 1, 2, 3, and the
    // next unlocked one gives 0.
    if (field.playerLocked <= 0)
        elapsedFramesDuringEvent = 0;
    else
        ++elapsedFramesDuringEvent;

    Set set = Set::Walk;
    const Situation::Screen screen = mGame->situationScreen();
    // The first match wins, so the order is a priority. Choices are tested before messages, so
    // that a message with choices open gets the choices set; a message during a battle gets the
    // message set, and the event set is left for a locked player with none of these.
    if (screen == Situation::Screen::Logo) {
        set = Set::Logo;
    } else if (screen == Situation::Screen::Title) {
        set = Set::Title;
    } else if (mGame->situationMenuOpen()) {
        set = Set::Menu;
        stick->IsForceTouchDown = false;
    } else if (field.choicesOpen) {
        set = Set::MessageChoices;
    } else if (field.messageOpen) {
        set = Set::Message;
    } else if (field.isBattle) {
        set = Set::Battle;
    } else if (field.playerLocked > 0) {
        set = Set::Event;
    } else {
        // On the cell grid the stick moves in four directions; free movement follows the touch.
        const auto* settings = mGame->situationSettings();
        // Without settings the stick falls back to four directions.
        stick->IsFourWay =
            !settings || settings->gridMode == Morva::Common::Rom::GameSettings::GridMode::SNAP;
    }
    mControllerVirtual->show(set, SHOW_TIME);
}

int Controller::getValue(const std::string& keyName) const {
    int value = 0;
    // A true result ends the query with whatever value was filled in, even 0, and the device
    // binding is then not asked.
    if (mControllerVirtual->getValue(keyName, value)) return value;
    if (keyName.empty()) return 0;
    auto it = keyTable().find(keyName);
    if (it == keyTable().end()) return 0;
    const Binding& b = it->second;
    switch (b.kind) {
    case Binding::Kind::Keys:
        for (Key key : b.keys)
            if (isKeyHeld(key)) return 1;
        // The flag counts only when none of the bound keys is held, and is read at the time of the
        // call.
        return b.flag && *b.flag ? 1 : 0;
    case Binding::Kind::Touch:
        return fieldTouch(mGame) ? 1 : 0;
    case Binding::Kind::PadButton:
        return padButton(b.button) ? 1 : 0;
    // The sign is applied after the threshold. With the right stick's up-positive reading at 0.8,
    // PAD_CAMERA_VERTICAL_ROT_UP gives -1 * 1 = -1.
    case Binding::Kind::PadAxis:
        return b.sign * axisSign(padAxis(b.axis));
    }
    return 0;
}

float Controller::getAxis(const std::string& keyName) const {
    const bool x = keyName == "PAD_X";
    if (!x && keyName != "PAD_Y") return -2;
    const float device = padAxis(x ? "Horizontal" : "Vertical");
    const BrisalMath::Vector2 stickAxis = mControllerVirtual->getAxis();
    const float stick = x ? stickAxis.x : stickAxis.y;
    // No threshold applies here, unlike in getValue, so small deflections come through. A device
    // at -0.8 against a stick at 0.5 gives -0.8; equal magnitudes give the stick's value.
    return std::fabs(device) > std::fabs(stick) ? device : stick;
}

// These two names are not in the key table, so they are compared here directly. A release shows
// only until the next sampling.
bool Controller::isUp(const std::string& keyName) const {
    if (keyName == "F1") return isKeyReleased(Key::F1);
    if (keyName == "F2") return isKeyReleased(Key::F2);
    return false;
}

// The id is ignored: the answer covers the touches as a whole, not one finger.
bool Controller::isTouchPressed(int) const {
    return mControllerVirtual->Touch().isTouchPressed();
}

bool Controller::isTouchDown(int) const {
    return mControllerVirtual->Touch().isTouchDown();
}

BrisalMath::Vector2 Controller::getTouchPos(int index) const {
    Touch::PointPtr point = mControllerVirtual->Touch().getPointFromIndex(index);
    // (0, 0) is also the canvas's top-left corner, so the position alone does not tell a missing
    // touch from one there.
    return point ? point->Pos : BrisalMath::Vector2{};
}

Touch::PointPtr Controller::readPlatformPoint(int index) {
    const auto& fingers = InputDevices::fingers();
    const bool finger = index >= 0 && index < int(fingers.size());
    // The mouse stands in only when there are no fingers at all, so it never appears beside a
    // finger as an extra point.
    if (!finger && !(fingers.empty() && index == 0 && InputDevices::mouseHeld())) return nullptr;
    auto point = std::make_shared<Touch::Point>();
    // Fractions of the screen from the top left, as pixels from the bottom left.
    float fx = InputDevices::mouseX(), fy = InputDevices::mouseY();
    point->Id = 0;
    if (finger) {
        fx = fingers[size_t(index)].x;
        fy = fingers[size_t(index)].y;
        // Shifted by one so that a finger whose id is 0 is not mistaken for the mouse, which has
        // Id 0.
        point->Id = int(fingers[size_t(index)].id) + 1;
    }
    using BrisalGfx::SpriteBatch;
    const float width = float(SpriteBatch::screenWidth()), height = float(SpriteBatch::screenHeight());
    const float px = fx * width, py = (1.0f - fy) * height;
    const float offsetX = SpriteBatch::offsetX(), offsetY = SpriteBatch::offsetY();
    // The offsets are the bars on both sides, hence taken off twice. On a 1920 by 1200 screen with
    // offsets 0 and 60 the content is 1920 by 1080; a touch at half height has py = 600, v = 540 /
    // 1080 = 0.5 and ends at canvas y = 270.
    const float contentW = width - 2 * offsetX, contentH = height - 2 * offsetY;
    // The test avoids dividing by zero when the bars leave no content, as with a screen size of 0.
    const float u = contentW > 0 ? (px - offsetX) / contentW : 0;
    const float v = contentH > 0 ? (py - offsetY) / contentH : 0;
    constexpr float W = 960, H = 540;
    // A touch on a bar is moved to the nearest canvas edge, not dropped. Both ends are included,
    // so x can be 960 and y 540.
    point->Pos.x = std::min(W, std::max(0.0f, std::trunc(W * u)));
    // The subtraction turns the bottom-up fraction into a canvas y that grows downwards: v = 1
    // gives 0 and v = 0 gives 540.
    point->Pos.y = H - std::min(H, std::max(0.0f, std::trunc(H * v)));
    return point;
}

// The held states do not change here; the new source is first asked at the next sampling.
void Controller::setKeySource(KeySource source) {
    sKeySource = std::move(source);
}

// The event updates the platform's input state, not the sampled arrays, so isKeyHeld can show it
// only after the next sampling.
void Controller::feedKeyEvent(int scancode, bool down) {
    Morva::Platform::InputEvent event;
    event.device = Morva::Platform::InputEvent::Device::Key;
    event.state = down ? Morva::Platform::InputEvent::State::Down : Morva::Platform::InputEvent::State::Up;
    event.name = InputDevices::scancodeName(SDL_Scancode(scancode));
    InputDevices::apply(event);
}

// Must run once per frame. The copy has to come before the loop, since a release is a key held in
// the old array and not in the new one. A second call in the same frame would copy the current
// state over the old one and lose that frame's releases.
void Controller::sampleKeys() {
    sHeldBefore = sHeld;
    for (size_t i = 0; i < KEY_COUNT; ++i) {
        Key key = static_cast<Key>(i);
        sHeld[i] = sKeySource ? sKeySource(key) : platformKeyHeld(key);
    }
}

// Both arrays are cleared together: clearing only the current one would make each key held before
// read as released. The platform's own input state is not touched, so a key still down there reads
// as held again after the next sampling.
void Controller::reset() {
    sHeld.fill(false);
    sHeldBefore.fill(false);
    sKeySource = {};
    inputState = InputState::BASE;
    repeatTouchUp = repeatTouchDown = repeatTouchLeft = repeatTouchRight = false;
    elapsedFramesDuringEvent = 0;
}

} // namespace BrisalIO
