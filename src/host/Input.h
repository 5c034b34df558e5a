#pragma once
// The logical key states the whole game reads, and the touch gestures. Two static facades, each
// over one core made by the game main object's initialize: Input over InputCore and Touch over
// TouchCore, sampled once per game update, input first, then touch.
//
// A key's state comes from how long it has been held, counted in 60-fps frames: DIRECT while
// held, TRIGGER in the update it goes down, TRIGGER_UP in the update it comes up, and REPEAT on
// the press and then every 4 frames once it has been held for 30. Between two input steps every
// reader sees the same states. Main thread only.
#include "host/adapter/BrisalMath.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace BrisalIO {
class Controller;
}

namespace Morva::Engine {

class GameSituation;
class InputCore;
class TouchCore;

enum class GestureType : std::int32_t { None = 0, Tap = 1, Hold = 2 };

enum class TouchSlideOrientation : std::int32_t { None = 0, Left = 1, Right = 2, Up = 4, Down = 8 };

struct myVector2 {
    float X = 0, Y = 0;
};

struct TouchState {
    int TouchFrameCount = 0;
    bool IsDecideGesture = false;
    TouchSlideOrientation SlideOrientation = TouchSlideOrientation::None;
    GestureType Gesture = GestureType::None;
    myVector2 TouchBeginPosition;
    myVector2 TouchCurrentPosition;

    // True when every bit of the orientation is set in SlideOrientation.
    bool IsSlide(TouchSlideOrientation orientation) const {
        auto bits = static_cast<std::int32_t>(orientation);
        return (static_cast<std::int32_t>(SlideOrientation) & bits) == bits;
    }
};

class Input {
public:
    enum class KeyStates : std::int32_t {
        NONE = 0,
        UP = 0x1,
        DOWN = 0x2,
        LEFT = 0x4,
        RIGHT = 0x8,
        DECIDE = 0x10,
        CANCEL = 0x20,
        MENU = 0x40,
        L = 0x80,
        R = 0x100,
        CAMERA_VERTICAL_ROT_UP = 0x200,
        CAMERA_VERTICAL_ROT_DOWN = 0x400,
        CAMERA_HORIZONTAL_ROT_CLOCKWISE = 0x800,
        CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE = 0x1000,
        CAMERA_ZOOM_IN = 0x2000,
        CAMERA_ZOOM_OUT = 0x4000,
        CAMERA_POSITION_RESET = 0x8000,
        CAMERA_CONTROL_MODE_CHANGE = 0x10000,
        DASH = 0x20000,
        VR_CALIBRATION = 0x40000,
        VR_SYNC_CAMERA = 0x80000,
    };

    enum class StateType : std::int32_t { DIRECT = 0, TRIGGER = 1, TRIGGER_UP = 2, REPEAT = 3 };

    // Makes the core (and its controller) for the game main object, which tells the game's
    // situation (not owned; null for none); a second call replaces it.
    static void Initialize(const GameSituation* gameMain);
    // One input step; nothing before Initialize.
    static void Update();
    // True when every bit of `key` is set in the state of that type; always true for NONE.
    static bool KeyTest(StateType type, KeyStates key);
    // The state of that type; NONE before Initialize or for a type outside the four.
    static KeyStates GetState(StateType type);
    // The controller's analogue value for the key name ("PAD_X", "PAD_Y"); 0 before Initialize.
    static float GetAxis(const std::string& keyName);
    static bool IsVirtualPadEnable();
    static void SetVirtualPadEnable();
    static void SetVirtualPadDisable();
    // Sets all four states to the bits until the next input step.
    static void ChangeInput(KeyStates keys);
    // Draws the on-screen controller.
    static void Draw();
    static void finalize();

    // The core; null before Initialize.
    static InputCore* instance() { return sInstance.get(); }
    // Drops the core (the process-wide reset).
    static void reset();

private:
    static std::unique_ptr<InputCore> sInstance;
};

constexpr Input::KeyStates operator|(Input::KeyStates a, Input::KeyStates b) {
    return static_cast<Input::KeyStates>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Input::KeyStates operator&(Input::KeyStates a, Input::KeyStates b) {
    return static_cast<Input::KeyStates>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr Input::KeyStates& operator|=(Input::KeyStates& a, Input::KeyStates b) {
    return a = a | b;
}

class InputCore {
public:
    enum KeyIndexes : std::int32_t {
        NONE = 0,
        UP,
        DOWN,
        LEFT,
        RIGHT,
        DECIDE,
        CANCEL,
        MENU,
        L,
        R,
        CAMERA_VERTICAL_ROT_UP,
        CAMERA_VERTICAL_ROT_DOWN,
        CAMERA_HORIZONTAL_ROT_CLOCKWISE,
        CAMERA_HORIZONTAL_ROT_COUNTER_CLOCKWISE,
        CAMERA_ZOOM_IN,
        CAMERA_ZOOM_OUT,
        CAMERA_POSITION_RESET,
        CAMERA_CONTROL_MODE_CHANGE,
        DASH,
        VR_CALIBRATION,
        VR_SYNC_CAMERA,
        NUM
    };

    static constexpr float FRAME_PER_MS = 16.666666f;
    static constexpr float REPEAT_TIME = 30.000002f;
    static constexpr float REPEAT_INTERVAL = 4.0f;
    static constexpr bool DECIDE_B = true;
    static constexpr int MAX_KEYSTATE = 21;

    explicit InputCore(const GameSituation* gameMain);
    ~InputCore();
    InputCore(const InputCore&) = delete;
    InputCore& operator=(const InputCore&) = delete;

    void Update();
    void Draw();
    void finalize();
    void ChangeKeyStates(Input::KeyStates keys);
    float getAxis(const std::string& keyName) const;
    BrisalMath::Vector2 getTouchPos(int id) const;
    bool isTouchDown(int id) const;

    Input::KeyStates getState(Input::StateType type) const;
    // The key's hold time in 60-fps frames (0 when not held).
    float holdTime(KeyIndexes index) const { return keyBuffer[index]; }

    bool vPadEnable = true;
    // The core's own controller; null after finalize.
    std::unique_ptr<BrisalIO::Controller> controller;
    BrisalMath::Vector2 touchPos;

private:
    bool isHeld(int index, const TouchState& touch) const;

    std::array<float, MAX_KEYSTATE> keyBuffer{};
    std::array<float, MAX_KEYSTATE> oldBuffer{};
    Input::KeyStates nowState = Input::KeyStates::NONE;
    Input::KeyStates triggerState = Input::KeyStates::NONE;
    Input::KeyStates triggerState2 = Input::KeyStates::NONE;
    Input::KeyStates repeatState = Input::KeyStates::NONE;
};

class TouchCore {
public:
    static constexpr int EnableTouchPixel = 32;
    static constexpr int GestureHoldTriggerCount = 60;

    explicit TouchCore(const GameSituation* gameMain);
    ~TouchCore();
    TouchCore(const TouchCore&) = delete;
    TouchCore& operator=(const TouchCore&) = delete;

    void Update();
    // Releases the controller.
    void Reset();
    // When no gesture is decided for the touch, marks one decided and sets Gesture.
    void DecideGestureType(GestureType type);

    int holdGestureCount = 0;
    TouchState touchState;
    std::unique_ptr<BrisalIO::Controller> controller;
};

class Touch {
public:
    static void Initialize(const GameSituation* gameMain);
    // One touch step; nothing before Initialize.
    static void Update();
    // A copy of the touch state; the blank state before Initialize, and while an overlay over
    // the game holds the touch.
    static TouchState GetState();
    // While held, the game sees no touch (no gesture, no finger down): an overlay drawn over the
    // game takes it. GetOwnState is what the finger did, for that overlay.
    static void setHeldByOverlay(bool held) { sHeldByOverlay = held; }
    static bool heldByOverlay() { return sHeldByOverlay; }
    static TouchState GetOwnState();
    static void finalize();
    // Drops the core (the process-wide reset).
    static void reset();

private:
    static std::unique_ptr<TouchCore> sInstance;
    static inline bool sHeldByOverlay = false;
};

} // namespace Morva::Engine
