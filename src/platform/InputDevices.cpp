/*
 * Translates SDL events into InputEvents and folds those into tables of held keys, buttons, axes,
 * mouse and fingers. fromSdl only opens and closes controllers and returns events; the tables
 * change in apply, and reset clears them. When a controller goes away, fromSdl reads the button
 * and axis tables to see what to release, so earlier events must have been applied by then. The
 * list of open controllers is shared by start, fromSdl, padCount and reset.
 */
#include "platform/InputDevices.h"

#include "platform/Log.h"

#include <algorithm>

namespace Morva::Platform {
namespace {

// Each handle appears here once and stands for one SDL reference, which is given back on removal
// or in reset.
std::vector<SDL_GameController*>& openPads() {
    static std::vector<SDL_GameController*> pads;
    return pads;
}

// Takes a device index, not an instance id. The same controller can come up twice, from the loop
// in start and from SDL's added event; SDL then returns the same pointer with its reference count
// raised, which the search below detects.
void openPad(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        Log::warning(std::string("cannot open game controller: ") + SDL_GetError());
        return;
    }
    auto& pads = openPads();
    if (std::find(pads.begin(), pads.end(), pad) == pads.end())
        pads.push_back(pad);
    else
        SDL_GameControllerClose(pad); // already open: drop the second reference
}

// A window position as a fraction of the frame the window shows, fitted with its aspect ratio and
// centred (the whole window without a frame size).
void windowFraction(Uint32 windowId, float x, float y, int frameW, int frameH, float& fx, float& fy) {
    int w = 0, h = 0;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
    float left = 0, top = 0, shownW = float(w), shownH = float(h);
    if (frameW > 0 && frameH > 0 && w > 0 && h > 0) {
        // The smaller ratio makes the whole frame fit. A 1600 x 900 frame in an 800 x 600 window
        // gets scale 0.5 and shows as 800 x 450 with top at 75, so y = 300 gives (300 - 75) / 450
        // = 0.5, and y = 30, in the bar above, clamps to 0.
        const float scale = std::min(float(w) / float(frameW), float(h) / float(frameH));
        shownW = float(frameW) * scale;
        shownH = float(frameH) * scale;
        left = (float(w) - shownW) / 2;
        top = (float(h) - shownH) / 2;
    }
    // An unknown window leaves the size at 0, and the test avoids dividing by it.
    fx = shownW > 0 ? std::clamp((x - left) / shownW, 0.0f, 1.0f) : 0.0f;
    fy = shownH > 0 ? std::clamp((y - top) / shownH, 0.0f, 1.0f) : 0.0f;
}

InputEvent make(InputEvent::Device device, InputEvent::State state, std::string name = {}) {
    InputEvent e;
    e.device = device;
    e.state = state;
    e.name = std::move(name);
    return e;
}

} // namespace

std::vector<InputEvent> InputDevices::fromSdl(const SDL_Event& event) {
    using D = InputEvent::Device;
    using S = InputEvent::State;
    std::vector<InputEvent> out;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (event.key.repeat) break; // a held key is one press
        const std::string name = scancodeName(event.key.keysym.scancode);
        // The name is all that identifies the key in an event, so a scancode SDL has no name for
        // makes none.
        if (!name.empty()) out.push_back(make(D::Key, event.type == SDL_KEYDOWN ? S::Down : S::Up, name));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION: {
        // A touch also arrives as a made-up mouse event; the finger events carry it.
        const Uint32 which = event.type == SDL_MOUSEMOTION ? event.motion.which : event.button.which;
        if (which == SDL_TOUCH_MOUSEID) break;
        InputEvent e = make(D::Mouse, S::Move, "left");
        if (event.type == SDL_MOUSEMOTION) {
            windowFraction(event.motion.windowID, float(event.motion.x), float(event.motion.y), sFrameWidth,
                           sFrameHeight, e.x, e.y);
        } else {
            // This break leaves the switch before the push_back, so other buttons make no event at
            // all.
            if (event.button.button != SDL_BUTTON_LEFT) break;
            e.state = event.type == SDL_MOUSEBUTTONDOWN ? S::Down : S::Up;
            windowFraction(event.button.windowID, float(event.button.x), float(event.button.y), sFrameWidth,
                           sFrameHeight, e.x, e.y);
        }
        out.push_back(e);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        InputEvent e = make(D::Touch, event.type == SDL_FINGERDOWN ? S::Down
                                      : event.type == SDL_FINGERUP ? S::Up
                                                                   : S::Move);
        e.finger = event.tfinger.fingerId;
        e.x = std::clamp(event.tfinger.x, 0.0f, 1.0f);
        e.y = std::clamp(event.tfinger.y, 0.0f, 1.0f);
        // Finger positions are fractions of the window.
        int w = 0, h = 0;
        // windowFraction works in pixels, so the size is needed to turn the finger's fractions
        // back into them. If the size cannot be had, the clamped window fractions stand.
        if (SDL_Window* window = SDL_GetWindowFromID(event.tfinger.windowID))
            SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0)
            windowFraction(event.tfinger.windowID, e.x * float(w), e.y * float(h), sFrameWidth, sFrameHeight,
                           e.x, e.y);
        out.push_back(e);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        const char* name =
            SDL_GameControllerGetStringForButton(SDL_GameControllerButton(event.cbutton.button));
        if (name) out.push_back(make(D::Pad, event.type == SDL_CONTROLLERBUTTONDOWN ? S::Down : S::Up, name));
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(event.caxis.axis));
        if (!name) break;
        InputEvent e = make(D::Pad, S::Axis, name);
        // SDL's axis values run from -32768 to 32767, so the lowest one divides to slightly below
        // -1 and needs the clamp.
        e.x = std::clamp(float(event.caxis.value) / 32767.0f, -1.0f, 1.0f);
        out.push_back(e);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // Here which is a device index, as openPad expects; in the removal event below it is an
        // instance id.
        openPad(event.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED: {
        auto& pads = openPads();
        SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which);
        auto it = std::find(pads.begin(), pads.end(), pad);
        // A controller that was not opened here is not in the list, so it releases nothing.
        if (it == pads.end()) break;
        SDL_GameControllerClose(pad);
        pads.erase(it);
        // Nothing the pad held may stay held; the pads still plugged in send their state again
        // with their next change.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (sButtons[b])
                out.push_back(
                    make(D::Pad, S::Up, SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b))));
        // make leaves x at 0, so each of these events centres its axis once it is applied.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            if (sAxes[a] != 0)
                out.push_back(
                    make(D::Pad, S::Axis, SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(a))));
        break;
    }
    default:
        break;
    }
    return out;
}

// Can be called again: sStarted keeps the subsystem to one start for the one stop in reset, and
// openPad drops controllers it already holds.
bool InputDevices::start() {
    if (!sStarted) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::warning(std::string("no game controllers: ") + SDL_GetError());
            return false;
        }
        sStarted = true;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        openPad(i);
    return true;
}

// Looks keys and pad controls up by name, so a live event and one read from text take the same
// path.
void InputDevices::apply(const InputEvent& event) {
    using D = InputEvent::Device;
    using S = InputEvent::State;
    switch (event.device) {
    case D::Key: {
        const SDL_Scancode code = scancodeFromName(event.name);
        if (code == SDL_SCANCODE_UNKNOWN || event.state == S::Move || event.state == S::Axis) return;
        sKeys[code] = event.state == S::Down;
        return;
    }
    case D::Pad: {
        if (event.state == S::Axis) {
            const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(event.name.c_str());
            // Clamped again because an event need not come from fromSdl; the same goes for the
            // positions below.
            if (axis != SDL_CONTROLLER_AXIS_INVALID) sAxes[axis] = std::clamp(event.x, -1.0f, 1.0f);
            return;
        }
        const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(event.name.c_str());
        if (button != SDL_CONTROLLER_BUTTON_INVALID && event.state != S::Move)
            sButtons[button] = event.state == S::Down;
        return;
    }
    case D::Mouse:
        sMouseX = std::clamp(event.x, 0.0f, 1.0f);
        sMouseY = std::clamp(event.y, 0.0f, 1.0f);
        // A Move changes neither flag, so a drag keeps the button held while the position follows.
        if (event.state == S::Down) sMouseHeld = true;
        if (event.state == S::Up) sMouseHeld = false;
        return;
    case D::Touch: {
        auto it = std::find_if(sFingers.begin(), sFingers.end(),
                               [&](const Finger& f) { return f.id == event.finger; });
        // A known finger is overwritten in place, even by a second Down, which keeps the list in
        // order of arrival and free of duplicates.
        const Finger finger{event.finger, std::clamp(event.x, 0.0f, 1.0f), std::clamp(event.y, 0.0f, 1.0f)};
        if (event.state == S::Up) {
            if (it != sFingers.end()) sFingers.erase(it);
        } else if (it != sFingers.end()) {
            *it = finger;
        } else if (event.state == S::Down) {
            // Only a Down adds a finger; a Move or Up for an unknown id is ignored.
            sFingers.push_back(finger);
        }
        return;
    }
    }
}

bool InputDevices::keyHeld(SDL_Scancode code) {
    // The range is tested first because indexing the vector checks nothing itself.
    return code > SDL_SCANCODE_UNKNOWN && code < SDL_NUM_SCANCODES && sKeys[code];
}

bool InputDevices::padButtonHeld(SDL_GameControllerButton button) {
    return button > SDL_CONTROLLER_BUTTON_INVALID && button < SDL_CONTROLLER_BUTTON_MAX && sButtons[button];
}

float InputDevices::padAxis(SDL_GameControllerAxis axis) {
    return axis > SDL_CONTROLLER_AXIS_INVALID && axis < SDL_CONTROLLER_AXIS_MAX ? sAxes[axis] : 0.0f;
}

bool InputDevices::anyKeyOrButtonHeld() {
    return std::find(sKeys.begin(), sKeys.end(), true) != sKeys.end() ||
           std::find(sButtons.begin(), sButtons.end(), true) != sButtons.end();
}

int InputDevices::padCount() {
    return int(openPads().size());
}

SDL_Scancode InputDevices::scancodeFromName(const std::string& name) {
    return name.empty() ? SDL_SCANCODE_UNKNOWN : SDL_GetScancodeFromName(name.c_str());
}

std::string InputDevices::scancodeName(SDL_Scancode code) {
    const char* name = SDL_GetScancodeName(code);
    return name ? name : "";
}

// Controllers are closed while the subsystem that owns them still runs, and the subsystem is
// stopped only if start began it. The frame size returns to 0 x 0, so later positions are relative
// to the whole window until it is set again.
void InputDevices::reset() {
    for (SDL_GameController* pad : openPads())
        SDL_GameControllerClose(pad);
    openPads().clear();
    if (sStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    sStarted = false;
    std::fill(sKeys.begin(), sKeys.end(), false);
    std::fill(sButtons.begin(), sButtons.end(), false);
    std::fill(sAxes.begin(), sAxes.end(), 0.0f);
    sMouseHeld = false;
    sMouseX = sMouseY = 0;
    sFingers.clear();
    sFrameWidth = sFrameHeight = 0;
}

} // namespace Morva::Platform
