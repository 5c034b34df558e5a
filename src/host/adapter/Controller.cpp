#include "host/adapter/Controller.h"

#include <SDL.h>

#include <unordered_map>
#include <vector>

namespace BrisalIO {

namespace {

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

// The SDL keyboard as the events pumped so far left it; all keys up before SDL has a window.
bool sdlKeyboardHeld(Key key) {
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    SDL_Scancode code = scancodeOf(key);
    return state && code > SDL_SCANCODE_UNKNOWN && code < count && state[code] != 0;
}

// What a key name is bound to on the keyboard: up to three keys, and the held-arrow flag that
// windows set while one of their on-screen arrows is held.
struct Binding {
    std::vector<Key> keys;
    bool* flag = nullptr;
};

const std::unordered_map<std::string, Binding>& keyTable() {
    static const std::unordered_map<std::string, Binding> table = {
        {"UP_0", {{Key::Up, Key::W}, &Controller::repeatTouchUp}},
        {"DOWN_0", {{Key::Down, Key::S}, &Controller::repeatTouchDown}},
        {"LEFT_0", {{Key::Left, Key::A}, &Controller::repeatTouchLeft}},
        {"RIGHT_0", {{Key::Right, Key::D}, &Controller::repeatTouchRight}},
        {"DECIDE_0", {{Key::Z, Key::Return, Key::Space}}},
        {"CANCEL_0", {{Key::X, Key::Escape, Key::RightControl}}},
        {"MENU_0", {{Key::C}}},
        {"DASH_0", {{Key::LeftShift, Key::RightShift}}},
        {"CAMERA_VERTICAL_ROT_UP", {{Key::R}}},
        {"CAMERA_VERTICAL_ROT_DOWN", {{Key::F}}},
        {"CAMERA_HORIZONTAL_ROT_CLOCKWISE", {{Key::Q}}},
        {"CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE", {{Key::E}}},
        {"CAMERA_ZOOM_IN", {{Key::C}}},
        {"CAMERA_ZOOM_OUT", {{Key::V}}},
        {"CAMERA_POSITION_RESET", {{Key::K}}},
        {"CAMERA_CONTROL_MODE_CHANGE", {{Key::B}}},
    };
    return table;
}

} // namespace

void Controller::update() {
    sampleKeys();
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (sHeld[i]) {
            inputState = InputState::KEYBOARD;
            break;
        }
}

int Controller::getValue(const std::string& keyName) const {
    // The touch, pad and on-screen names have no source yet and answer 0 like unknown names.
    auto it = keyTable().find(keyName);
    if (it == keyTable().end()) return 0;
    for (Key key : it->second.keys)
        if (isKeyHeld(key)) return 1;
    return it->second.flag && *it->second.flag ? 1 : 0;
}

float Controller::getAxis(const std::string& keyName) const {
    if (keyName == "PAD_X" || keyName == "PAD_Y") return 0;
    return -2;
}

bool Controller::isUp(const std::string& keyName) const {
    if (keyName == "F1") return isKeyReleased(Key::F1);
    if (keyName == "F2") return isKeyReleased(Key::F2);
    return false;
}

void Controller::setKeySource(KeySource source) {
    sKeySource = std::move(source);
}

void Controller::feedKeyEvent(int scancode, bool down) {
    for (size_t i = 0; i < KEY_COUNT; ++i)
        if (scancodeOf(static_cast<Key>(i)) == scancode) sFedHeld[i] = down;
}

void Controller::sampleKeys() {
    sHeldBefore = sHeld;
    for (size_t i = 0; i < KEY_COUNT; ++i) {
        Key key = static_cast<Key>(i);
        sHeld[i] = sKeySource ? sKeySource(key) : sFedHeld[i] || sdlKeyboardHeld(key);
    }
}

void Controller::reset() {
    sHeld.fill(false);
    sHeldBefore.fill(false);
    sFedHeld.fill(false);
    sKeySource = {};
    inputState = InputState::BASE;
    repeatTouchUp = repeatTouchDown = repeatTouchLeft = repeatTouchRight = false;
    elapsedFramesDuringEvent = 0;
}

} // namespace BrisalIO
