#pragma once
// The input adapter: answers questions by logical key name ("UP_0", "DECIDE_0", "PAD_X" ...)
// from the keyboard. The keyboard is read through a key source, sampled once per frame by the
// key-state layer's controller (update): the program's source is the SDL keyboard state, tests
// give their own. The key states are process-wide, so every controller sees the same frame.
//
// The on-screen controller, the game pad and touch are not connected yet: their key names
// answer 0 (axes 0), and no touch point exists. Main thread only.
#include "host/adapter/BrisalMath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace Morva::Engine {
class GameMain;
}

namespace BrisalIO {

// The keyboard keys the key names are bound to.
enum class Key : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    W,
    A,
    S,
    D,
    Z,
    Return,
    Space,
    X,
    Escape,
    RightControl,
    C,
    LeftShift,
    RightShift,
    R,
    F,
    Q,
    E,
    V,
    K,
    B,
    F1,
    F2,
    Count
};

enum class INPUTID { kKEYBOARD_BEGIN = 0 };

class Controller {
public:
    enum class InputState { BASE = 0, KEYBOARD = 1, GAMEPAD = 2, TOUCHPANEL = 3 };
    // The device argument of addInput.
    static constexpr int KEYBOARD_DEVICE = 0;

    Controller() = default;

    void setGameMain(Morva::Engine::GameMain* gameMain) { mGameMain = gameMain; }
    void initialize() {}
    // The per-frame step: samples the key source, then notes the kind of input used last.
    void update();
    void draw() {}

    // 1 while the key name's key is held, else 0; unknown names give 0.
    int getValue(const std::string& keyName) const;
    // "PAD_X", "PAD_Y": the analogue value (0 without a pad); any other name gives -2.
    float getAxis(const std::string& keyName) const;
    // True when "F1" or "F2" was released in this frame; any other name: false.
    bool isUp(const std::string& keyName) const;
    bool isHold(const std::string&) const { return false; }
    // Key bindings are built in; a registration changes nothing.
    void addInput(const std::string& name, int keyCode, int device = KEYBOARD_DEVICE, int option = 0) {}
    void Release() {}

    bool isTouchPressed(int id = 0) const { return false; }
    bool isTouchDown(int id = 0) const { return false; }
    // The canvas position of the index-th touch; (0, 0) when there is none.
    BrisalMath::Vector2 getTouchPos(int index) const { return {}; }

    // The key source: whether a key is held now. An empty function restores the program's source:
    // a key is held while the SDL keyboard state or the key events fed below say so.
    using KeySource = std::function<bool(Key)>;
    static void setKeySource(KeySource source);
    // One SDL key event (its scancode), for events that do not reach SDL's keyboard state, such
    // as replayed ones. Keys we do not bind are ignored.
    static void feedKeyEvent(int scancode, bool down);
    // Takes this frame's keys from the source; the previous frame's are kept for releases.
    static void sampleKeys();
    static bool isKeyHeld(Key key) { return sHeld[static_cast<size_t>(key)]; }
    static bool isKeyReleased(Key key) {
        return sHeldBefore[static_cast<size_t>(key)] && !sHeld[static_cast<size_t>(key)];
    }
    // Forgets the key states, the source and the statics below (the process-wide reset).
    static void reset();

    static inline InputState inputState = InputState::BASE;
    static inline bool repeatTouchUp = false;
    static inline bool repeatTouchDown = false;
    static inline bool repeatTouchLeft = false;
    static inline bool repeatTouchRight = false;
    static inline int elapsedFramesDuringEvent = 0;

private:
    Morva::Engine::GameMain* mGameMain = nullptr;

    static constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Count);
    static inline std::array<bool, KEY_COUNT> sHeld{};
    static inline std::array<bool, KEY_COUNT> sHeldBefore{};
    static inline std::array<bool, KEY_COUNT> sFedHeld{};
    static inline KeySource sKeySource;
};

} // namespace BrisalIO
