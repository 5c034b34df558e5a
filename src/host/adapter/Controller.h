#pragma once
// The input adapter: answers questions by logical key name ("UP_0", "DECIDE_0", "PAD_X" ...)
// from, in this order, the on-screen controller, the keyboard, the game pad's named buttons and
// axes, and the mouse. Each controller owns an on-screen controller (and through it the touch
// tracker); only the key-state layer's controller updates and draws it, tracks the kind of input
// used last and chooses the gadget set that fits the game's state.
//
// The keyboard is read through a key source, sampled once per frame by that controller's update:
// the program's source is the platform's input devices (fed by SDL events or a recording), tests
// may give their own. The key states are process-wide, so every controller sees the same frame.
// The pad's named buttons "A", "B", "X", "Y", "CameraPositonReset", "CameraZoomIn",
// "CameraZoomOut" are the pad's A, B, X, Y, right-stick press, right and left shoulder; its axes
// "Horizontal" and "Vertical" are the left stick (or the d-pad), "Horizontal2" and "Vertical2"
// the right stick, each vertical axis positive upwards. Main thread only.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Touch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Morva::Engine {
class GameSituation;
}

namespace BrisalIO {

class ControllerVirtual;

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

    // The gadget-set show and hide time, in seconds.
    static constexpr float SHOW_TIME = 0.4f;

    // Makes the on-screen controller.
    Controller();
    ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Stores what tells the game's situation (the game main object; not owned, null for none)
    // here and in the on-screen controller.
    void setGameMain(const Morva::Engine::GameSituation* game);
    // Builds the on-screen controller's gadgets (the part images must be loaded).
    void initialize();
    // The per-frame step: samples the key source, updates the on-screen controller and its touch
    // points, notes the kind of input used last and shows the gadget set of the game's state.
    void update();
    // Draws the on-screen controller.
    void draw();

    // 1 while the key name's key is active, else 0; the signed names (axes and sliders) give 1
    // or -1; unknown names give 0.
    int getValue(const std::string& keyName) const;
    // "PAD_X", "PAD_Y": the pad's axis when its magnitude is larger than the on-screen stick's,
    // else the stick's; any other name gives -2.
    float getAxis(const std::string& keyName) const;
    // True when "F1" or "F2" was released in this frame; any other name: false.
    bool isUp(const std::string& keyName) const;
    bool isHold(const std::string&) const { return false; }
    // Key bindings are built in; a registration changes nothing.
    void addInput(const std::string& name, int keyCode, int device = KEYBOARD_DEVICE, int option = 0) {}
    void Release() {}

    // True while any touch point exists.
    bool isTouchPressed(int id = 0) const;
    // True in the first update of a touch sequence.
    bool isTouchDown(int id = 0) const;
    // The canvas position of the index-th touch, read afresh; (0, 0) when there is none.
    BrisalMath::Vector2 getTouchPos(int index) const;

    ControllerVirtual& virtualController() { return *mControllerVirtual; }

    // The platform's index-th touch point (or the mouse, as index 0, while no finger is down and
    // its left button is held): id and canvas position through the letterbox of the 2D drawing,
    // state None; null past the last one. The touch tracker's point reader in the program.
    static Touch::PointPtr readPlatformPoint(int index);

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
    // Shows the gadget set that fits the game's state, or hides them all.
    void chooseGadgets();

    const Morva::Engine::GameSituation* mGame = nullptr;
    std::unique_ptr<ControllerVirtual> mControllerVirtual;

    static constexpr size_t KEY_COUNT = static_cast<size_t>(Key::Count);
    static inline std::array<bool, KEY_COUNT> sHeld{};
    static inline std::array<bool, KEY_COUNT> sHeldBefore{};
    static inline KeySource sKeySource;
};

} // namespace BrisalIO
