#pragma once
// The on-screen controller for touch screens: eight buttons, the move stick and two camera
// sliders over the game on the 960 x 540 canvas. It owns the gadgets and the touch tracker,
// shows the gadget set that fits the game's situation (asked for by the controller adapter each
// frame), runs the three-step camera mode cycled by its camera button, and answers logical key
// names ("UP_0", "DECIDE_0", "PAD_CAMERA_ZOOM_IN" ...). Main thread only.
#include "host/adapter/ButtonGadget.h"
#include "host/adapter/Touch.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Engine {
class GameSituation;
}

namespace BrisalIO {

class ControllerVirtual {
public:
    enum class Button {
        CHECK = 0,
        DASH = 1,
        MENU = 2,
        CAMERA = 3,
        FPS = 4,
        RESET = 5,
        ZOOM_PLUS = 6,
        ZOOM_MINUS = 7,
        MAX = 8
    };
    enum class Stick { MOVE = 0, MAX = 1 };
    enum class Slider { CAMERA_VERTICAL = 0, CAMERA_HORIZONTAL = 1, MAX = 2 };
    enum class Mode { Normal = 0, CameraShow = 1, Photo = 2, MAX = 3 };
    enum class ShowGadget {
        All = 0,
        Logo = 1,
        Title = 2,
        Message = 3,
        MessageChoices = 4,
        Event = 5,
        Movie = 6,
        Menu = 7,
        Walk = 8,
        Battle = 9
    };

    // The show and hide time in seconds.
    static constexpr float ShowTime = 0.4f;

    ControllerVirtual() = default;
    ControllerVirtual(const ControllerVirtual&) = delete;
    ControllerVirtual& operator=(const ControllerVirtual&) = delete;

    // Creates and lays out every gadget from the part sizes, then hides them all at once.
    void initialize();
    // Touch points, the camera-mode step, then every gadget's move.
    void update();
    void draw();
    // The gadgets of the set shown (or disabled), every other one hidden, moving in the time.
    void show(ShowGadget set, float time);
    void hide(float time);
    // Repeats the last show or hide request.
    void updateModeShow();
    void updateMode();
    std::vector<ButtonGadget*> getShowGadget(ShowGadget set);
    std::vector<ButtonGadget*> getShowGadget(ShowGadget set, std::vector<ButtonGadget*>& disabled,
                                             std::vector<ButtonGadget*>& hidden);
    std::vector<ButtonGadget*> getCameraGadget();
    // The gadget at that index; null before initialize or for an index outside its list.
    ButtonGadget* getButton(Button index) { return at(mButtonList, static_cast<size_t>(index)); }
    StickGadget* getStick(Stick index) { return at(mStickList, static_cast<size_t>(index)); }
    SliderGadget* getSlider(Slider index) { return at(mSliderList, static_cast<size_t>(index)); }
    BrisalMath::Vector2 getAxis();
    // True while the key is active, with the value 1 (or -1 for a slider's minus side); false
    // and 0 for any other name.
    bool getValue(const std::string& keyName, int& value);

    BrisalIO::Touch& Touch() { return mTouch; }
    bool Enable() const { return mEnable; }
    void setEnable(bool enable) { mEnable = enable; }
    // What tells the game's situation (the game main object); null for none.
    const Morva::Engine::GameSituation* GameMain() const { return mGame; }
    void setGameMain(const Morva::Engine::GameSituation* game) { mGame = game; }
    Mode getMode() const { return mMode; }
    bool isShowRequest() const { return mIsShow; }
    ShowGadget getShowGadgetRequest() const { return mShowGadget; }

    bool mapFixCamera = true;
    bool mapFixCameraMode = true;

private:
    template <class T> static T* at(const std::vector<std::unique_ptr<T>>& list, size_t index) {
        return index < list.size() ? list[index].get() : nullptr;
    }
    std::vector<ButtonGadget*> allGadgets();

    std::vector<std::unique_ptr<ButtonGadget>> mButtonList;
    std::vector<std::unique_ptr<StickGadget>> mStickList;
    std::vector<std::unique_ptr<SliderGadget>> mSliderList;
    BrisalIO::Touch mTouch;
    bool mEnable = true;
    const Morva::Engine::GameSituation* mGame = nullptr;
    Mode mMode = Mode::Normal;
    bool mIsShow = true;
    ShowGadget mShowGadget = ShowGadget::Walk;
    float mShowTime = 0;
};

} // namespace BrisalIO
