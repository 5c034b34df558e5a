/*
 * Turns controller values and touch gestures into held times per key, and those into four masks:
 * held, just pressed, just released and repeating. Input and Touch are static fronts for one
 * InputCore and one TouchCore, each core with its own controller, and they answer with empty
 * values before Initialize or after reset. InputCore reads the gesture that TouchCore left behind,
 * so a tap reaches the keys through the next Input update. finalize releases a controller but
 * keeps its core.
 */
#include "host/Input.h"

#include "host/FrameStep.h"
#include "host/GameSituation.h"
#include "host/adapter/Controller.h"

#include <cmath>
#include <cstdlib>

namespace Morva::Engine {

std::unique_ptr<InputCore> Input::sInstance;
std::unique_ptr<TouchCore> Touch::sInstance;

namespace {

// A key name of the controller and whether it counts when below 0 (the negative half of an axis).
struct KeyName {
    const char* name;
    // PAD_Y at -1 counts for DOWN, whose entry sets this, and at 1 for UP; 0 counts for neither.
    bool negative = false;
};

// Per key index, the controller's names in the order they are asked; the first that counts decides.
const std::vector<KeyName>& namesOf(int index) {
    // A row's position is its key index, so rows must keep the order of InputCore's key constants;
    // moving one would rebind keys. The index must lie from 0 to MAX_KEYSTATE - 1.
    static const std::vector<KeyName> table[InputCore::MAX_KEYSTATE] = {
        {},
        {{"UP_0"}, {"UP_1"}, {"UP_2"}, {"PAD_Y"}},
        {{"DOWN_0"}, {"DOWN_1"}, {"DOWN_2"}, {"PAD_Y", true}},
        {{"LEFT_0"}, {"LEFT_1"}, {"LEFT_2"}, {"PAD_X", true}},
        {{"RIGHT_0"}, {"RIGHT_1"}, {"RIGHT_2"}, {"PAD_X"}},
        {{"DECIDE_0"}, {"DECIDE_1"}, {"DECIDE_2"}, {"PAD_DECIDE"}},
        {{"CANCEL_0"}, {"CANCEL_1"}, {"CANCEL_2"}, {"PAD_CANCEL"}},
        {{"MENU_0"}, {"MENU_1"}},
        {{"L"}, {"PAD_L"}},
        {{"R"}, {"PAD_R"}},
        {{"CAMERA_VERTICAL_ROT_UP"}, {"PAD_CAMERA_VERTICAL_ROT_UP"}},
        {{"CAMERA_VERTICAL_ROT_DOWN"}, {"PAD_CAMERA_VERTICAL_ROT_DOWN", true}},
        {{"CAMERA_HORIZONTAL_ROT_CLOCKWISE"}, {"PAD_CAMERA_HORIZONTAL_ROT_CLOCKWISE", true}},
        {{"CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE"}, {"PAD_CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE"}},
        {{"CAMERA_ZOOM_IN"}, {"PAD_CAMERA_ZOOM_IN"}},
        {{"CAMERA_ZOOM_OUT"}, {"PAD_CAMERA_ZOOM_OUT"}},
        {{"CAMERA_POSITION_RESET"}, {"PAD_CAMERA_POSITION_RESET"}},
        {{"CAMERA_CONTROL_MODE_CHANGE"}, {"PAD_CAMERA_CONTROL_MODE_CHANGE"}},
        {{"DASH_0"}, {"DASH_1"}, {"PAD_DASH"}},
        {{"VR_CALIBRATION"}, {"PAD_VR_CALIBRATION"}},
        {{"VR_SYNC_CAMERA"}, {"PAD_VR_SYNC_CAMERA"}},
    };
    return table[index];
}

// Index 1 gives bit 0, index 5 gives (5 + 31) % 32 = bit 4, and index 0 wraps round to bit 31.
Input::KeyStates bitOf(int index) {
    return static_cast<Input::KeyStates>(std::uint32_t(1) << ((index + 31) % 32));
}

} // namespace

// ---- Input ----

void Input::Initialize(const GameSituation* gameMain) {
    sInstance = std::make_unique<InputCore>(gameMain);
}

void Input::Update() {
    if (sInstance) sInstance->Update();
}

bool Input::KeyTest(StateType type, KeyStates key) {
    return (GetState(type) & key) == key;
}

Input::KeyStates Input::GetState(StateType type) {
    return sInstance ? sInstance->getState(type) : KeyStates::NONE;
}

float Input::GetAxis(const std::string& keyName) {
    return sInstance ? sInstance->getAxis(keyName) : 0;
}

bool Input::IsVirtualPadEnable() {
    return sInstance && sInstance->vPadEnable;
}

void Input::SetVirtualPadEnable() {
    if (sInstance) sInstance->vPadEnable = true;
}

void Input::SetVirtualPadDisable() {
    if (sInstance) sInstance->vPadEnable = false;
}

void Input::ChangeInput(KeyStates keys) {
    if (sInstance) sInstance->ChangeKeyStates(keys);
}

void Input::Draw() {
    if (sInstance) sInstance->Draw();
}

void Input::finalize() {
    if (sInstance) sInstance->finalize();
}

void Input::reset() {
    sInstance.reset();
}

// ---- InputCore ----

InputCore::InputCore(const GameSituation* gameMain) : controller(std::make_unique<BrisalIO::Controller>()) {
    controller->setGameMain(gameMain);
    controller->initialize();
}

InputCore::~InputCore() = default;

bool InputCore::isHeld(int index, const TouchState& touch) const {
    if (controller)
        for (const KeyName& key : namesOf(index)) {
            int value = controller->getValue(key.name);
            if (key.negative ? value < 0 : value > 0) return true;
        }
    if (!vPadEnable) return false;
    // A hold answers for both CANCEL and MENU. A tap lasts one touch update, so DECIDE is pressed
    // in one update and released in the next.
    switch (index) {
    case UP:
        return touch.IsSlide(TouchSlideOrientation::Up);
    case DOWN:
        return touch.IsSlide(TouchSlideOrientation::Down);
    case LEFT:
        return touch.IsSlide(TouchSlideOrientation::Left);
    case RIGHT:
        return touch.IsSlide(TouchSlideOrientation::Right);
    case DECIDE:
        return touch.Gesture == GestureType::Tap;
    case CANCEL:
    case MENU:
        return touch.Gesture == GestureType::Hold;
    default:
        return false;
    }
}

void InputCore::Update() {
    // The touch step runs after this one, so this is the state of the previous update.
    const TouchState touch = Touch::GetState();
    if (controller) controller->update();
    oldBuffer = keyBuffer;
    const float frames = FrameStep::relative60FPS();
    // A held key gains the length of the step and a released one drops to 0 at once. A new press
    // needs frames above 0 to count.
    for (int index = UP; index < NUM; ++index)
        keyBuffer[index] = isHeld(index, touch) ? keyBuffer[index] + frames : 0;

    nowState = triggerState = triggerState2 = repeatState = Input::KeyStates::NONE;
    for (int index = NONE; index < NUM; ++index) {
        const Input::KeyStates b = bitOf(index);
        const float t = keyBuffer[index], t0 = oldBuffer[index];
        // With held times 0, 1, 2, 0 over four updates, triggerState is set at 1, nowState at 1
        // and 2, and triggerState2 at the final 0.
        if (t == 0 && t0 > 0) triggerState2 |= b;
        if (t > 0) nowState |= b;
        const bool pressed = t > 0 && t0 == 0;
        if (pressed) triggerState |= b;
        // Fires on the press, then after REPEAT_TIME as the time passes a multiple of
        // REPEAT_INTERVAL. If the interval were 6, going from 17 to 18 gives remainders 5 and 0
        // and repeats, while 18 to 19 gives 0 and 1 and does not. Steps longer than 2 could jump
        // over that window, so then each one repeats.
        if (pressed ||
            (t > REPEAT_TIME &&
             ((std::fmod(t, REPEAT_INTERVAL) < 2 && std::fmod(t0, REPEAT_INTERVAL) > 2) || frames > 2)))
            repeatState |= b;
    }
}

void InputCore::Draw() {
    if (controller) controller->draw();
}

void InputCore::finalize() {
    if (controller) controller->Release();
    controller.reset();
}

void InputCore::ChangeKeyStates(Input::KeyStates keys) {
    // Held times are left alone, so the override lasts until the next Update, and a key still down
    // then does not count as newly pressed.
    nowState = triggerState = triggerState2 = repeatState = keys;
}

float InputCore::getAxis(const std::string& keyName) const {
    return controller ? controller->getAxis(keyName) : 0;
}

BrisalMath::Vector2 InputCore::getTouchPos(int id) const {
    return controller ? controller->getTouchPos(id) : BrisalMath::Vector2{};
}

bool InputCore::isTouchDown(int id) const {
    return controller && !Touch::heldByOverlay() && controller->isTouchDown(id);
}

Input::KeyStates InputCore::getState(Input::StateType type) const {
    switch (type) {
    case Input::StateType::DIRECT:
        return nowState;
    case Input::StateType::TRIGGER:
        return triggerState;
    case Input::StateType::TRIGGER_UP:
        return triggerState2;
    case Input::StateType::REPEAT:
        return repeatState;
    }
    return Input::KeyStates::NONE;
}

// ---- Touch ----

TouchCore::TouchCore(const GameSituation* gameMain) : controller(std::make_unique<BrisalIO::Controller>()) {
    controller->setGameMain(gameMain);
    controller->initialize();
}

TouchCore::~TouchCore() = default;

void TouchCore::Update() {
    TouchState& s = touchState;
    s.Gesture = GestureType::None;
    if (!controller) return;
    const int x = int(float(controller->getValue("TOUCHPOS_X")) * 640);
    const int y = int(float(controller->getValue("TOUCHPOS_Y")) * 480);
    // The edges themselves are inside. Leaving the area ends the touch without a tap, and the next
    // one starts with a fresh begin position.
    if (x < 0 || x > 640 || y < 0 || y > 480) {
        s.TouchFrameCount = 0;
        s.SlideOrientation = TouchSlideOrientation::None;
        s.Gesture = GestureType::None;
        s.IsDecideGesture = false;
        return;
    }
    const bool down = controller->getValue("TOUCH") > 0;
    if (down) {
        ++s.TouchFrameCount;
        if (s.TouchFrameCount == 1) s.TouchBeginPosition = {float(x), float(y)};
        s.TouchCurrentPosition = {float(x), float(y)};
    } else {
        // A release counts as a tap unless the touch slid or already decided a gesture, so a hold
        // is not followed by a tap.
        if (s.TouchFrameCount >= 1 && s.SlideOrientation == TouchSlideOrientation::None && !s.IsDecideGesture)
            s.Gesture = GestureType::Tap;
        s.IsDecideGesture = false;
        s.TouchFrameCount = 0;
    }
    const float dx = s.TouchCurrentPosition.X - s.TouchBeginPosition.X;
    const float dy = s.TouchCurrentPosition.Y - s.TouchBeginPosition.Y;
    if (std::sqrt(dx * dx + dy * dy) < float(EnableTouchPixel) && down) {
        ++holdGestureCount;
        // The equality lets a hold fire once per stay near the start, and IsDecideGesture blocks
        // another until release. Moving EnableTouchPixel or more away, or letting go, starts the
        // count over.
        if (holdGestureCount == GestureHoldTriggerCount && !s.IsDecideGesture) {
            s.IsDecideGesture = true;
            s.Gesture = GestureType::Hold;
        }
    } else {
        holdGestureCount = 0;
    }
}

void TouchCore::Reset() {
    if (controller) controller->Release();
    controller.reset();
}

void TouchCore::DecideGestureType(GestureType type) {
    // The first decision wins until the touch ends; it also keeps the release from becoming a tap.
    if (touchState.IsDecideGesture) return;
    touchState.IsDecideGesture = true;
    touchState.Gesture = type;
}

void Touch::Initialize(const GameSituation* gameMain) {
    sInstance = std::make_unique<TouchCore>(gameMain);
}

void Touch::Update() {
    if (sInstance) sInstance->Update();
}

TouchState Touch::GetState() {
    // While the overlay holds the touch, callers see an empty state here, and GetOwnState still
    // gives the real one.
    return sHeldByOverlay ? TouchState{} : GetOwnState();
}

TouchState Touch::GetOwnState() {
    return sInstance ? sInstance->touchState : TouchState{};
}

void Touch::finalize() {
    if (sInstance) sInstance->Reset();
}

void Touch::reset() {
    sInstance.reset();
    sHeldByOverlay = false;
}

} // namespace Morva::Engine
