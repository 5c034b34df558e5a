#pragma once
// The state of the player's input devices: keyboard keys, the left mouse button and the mouse
// position, touch fingers and game controllers (opened when plugged in, closed when pulled).
//
// All of it is built from input events, never read from the devices directly: a live SDL event
// becomes zero or more InputEvents (fromSdl), and applying them (apply) changes the state. A
// recorded run applies its events instead of the live ones, so it sees exactly the same input.
// Positions are fractions of the screen (0..1, origin at the top left): of the game's frame where
// a window shows it letterboxed. Pad axes run from -1 to 1
// in SDL's sense (y points down). Several game controllers act as one. Process-wide, main thread.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Platform {

struct InputEvent {
    enum class Device : std::uint8_t { Key, Pad, Mouse, Touch };
    enum class State : std::uint8_t { Down, Up, Move, Axis };

    std::uint64_t frame = 0; // the frame whose update first sees the event
    Device device = Device::Key;
    State state = State::Down;
    // Key: SDL's scancode name ("Return", "Left Shift"); Pad: SDL's button or axis name ("a",
    // "leftx"); Mouse: "left"; Touch: unused.
    std::string name;
    std::int64_t finger = 0; // Touch: the finger's id
    float x = 0, y = 0;      // Mouse, Touch: the position; Pad axis: x is the value
};

class InputDevices {
public:
    struct Finger {
        std::int64_t id = 0;
        float x = 0, y = 0;
    };

    // The input events one SDL event makes (none for events that are not input). A game
    // controller's arrival opens it; its departure closes it and releases every pad button and
    // axis held. The events are not applied.
    static std::vector<InputEvent> fromSdl(const SDL_Event& event);
    // Starts SDL's game-controller support and opens the controllers already plugged in; false
    // (logged) when SDL cannot. reset stops it again.
    static bool start();
    // The size of the frame a window shows fitted with its aspect ratio (0 x 0: the whole
    // window is the screen); live mouse and finger positions are taken relative to it.
    static void setFrameSize(int width, int height) {
        sFrameWidth = width;
        sFrameHeight = height;
    }
    // Changes the device state by one event; an event naming nothing we know is ignored.
    static void apply(const InputEvent& event);

    static bool keyHeld(SDL_Scancode code);
    static bool padButtonHeld(SDL_GameControllerButton button);
    static float padAxis(SDL_GameControllerAxis axis);
    static bool mouseHeld() { return sMouseHeld; }
    static float mouseX() { return sMouseX; }
    static float mouseY() { return sMouseY; }
    // The fingers down, in the order they came down.
    static const std::vector<Finger>& fingers() { return sFingers; }
    // True while any keyboard key or pad button is held.
    static bool anyKeyOrButtonHeld();
    static int padCount();

    // SDL's names; an unknown name gives SDL_SCANCODE_UNKNOWN / SDL_CONTROLLER_*_INVALID.
    static SDL_Scancode scancodeFromName(const std::string& name);
    static std::string scancodeName(SDL_Scancode code);

    // Releases everything, closes the game controllers and stops what start started (the
    // process-wide reset).
    static void reset();

private:
    static inline std::vector<bool> sKeys = std::vector<bool>(SDL_NUM_SCANCODES, false);
    static inline std::vector<bool> sButtons = std::vector<bool>(SDL_CONTROLLER_BUTTON_MAX, false);
    static inline std::vector<float> sAxes = std::vector<float>(SDL_CONTROLLER_AXIS_MAX, 0.0f);
    static inline bool sStarted = false;
    static inline int sFrameWidth = 0, sFrameHeight = 0;
    static inline bool sMouseHeld = false;
    static inline float sMouseX = 0, sMouseY = 0;
    static inline std::vector<Finger> sFingers;
};

} // namespace Morva::Platform
