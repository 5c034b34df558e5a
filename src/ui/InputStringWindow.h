#pragma once
// The text-entry screen: the typed-string window (the text so far, a caret and one underline per
// allowed character) over the on-screen keyboard. A script gives the layouts, the maximum length
// and the preset text, shows the screen at a vertical slot, waits until the entry is finished
// (the end key keeps the typed text, the back key restores the preset) and reads the text.
// Lengths count characters, not bytes; the text is always well-formed UTF-8. Main thread only.
//
// Sections: the typed-string window; the screen.
#include "field/FieldSeam.h"
#include "ui/CommonWindow.h"
#include "ui/InputWindow.h"

#include <string>
#include <vector>

namespace Morva::Common::Resource {
class Character;
class Window;
} // namespace Morva::Common::Resource

namespace Morva::Engine {

class MenuController;

// ---- The typed-string window ----

class OutputStringWindow : public CommonWindow {
public:
    static constexpr int DRAW_POSITION_X = 240;
    static constexpr int DRAW_POSITION_Y = 15;
    static constexpr int OFFSET_WIDTH = 30;
    static constexpr int HIGHLIGHT_OFFSET_X = -19;
    static constexpr int HIGHLIGHT_OFFSET_Y = -3;

    // Applies the key the keyboard executed in this frame (after the keyboard's update): types,
    // deletes, or finishes; with the system sounds of the owner.
    void UpdateCallback() override;
    // The characters, the caret (tinted with the keyboard's blinker) and the underlines that lie
    // on the canvas.
    void DrawCallback() override;

    // The text so far; the preset restored by the back key.
    std::string inputs;
    std::string defaultInputs;
    // Not owned; null until the screen links it.
    InputWindow* inputWindow = nullptr;
    // The maximum number of characters, never below 0.
    int stringLength = 10;
};

// ---- The screen ----

class InputStringWindow : public FieldPanel {
public:
    static constexpr int WINDOW_WIDTH = 500;
    static constexpr int OUTPUT_WINDOW_HEIGHT = 100;
    static constexpr int DISTANCE_FROM_INPUT_2_OUTPUT = 70;

    // Both windows, the typed-string window reading the keyboard.
    InputStringWindow();

    // The screen's own parameter set: the frame, selected-box and unselected-box skins with their
    // image ids (none and -1 allowed), a text drawer on font 1 and the pause menu's owner chain
    // (sounds; none without a menu). The scroll mark is not used. Nothing is owned.
    void Initialize(Common::Resource::Window* winRes, int winImgId, Common::Resource::Window* selRes,
                    int selImgId, Common::Resource::Window* unselRes, int unselImgId,
                    Common::Resource::Character* scrollRes, int scrollImgId, MenuController* menu);
    void LoadStrings(const std::vector<std::string>& strs) { inputWindow.LoadStrings(strs); }
    // A negative length counts as 0.
    void SetStringLength(int length);
    // The preset text (ill-formed bytes become U+FFFD); one longer than the maximum length leaves
    // the entry and its preset empty. Give it after the length.
    void SetInputString(const std::string& text);
    // The typed-string window centred at (x, y), 500 x 100, the keyboard's top edge 70 below y;
    // the keyboard's page, row and column back to 0.
    void Move(int x, int y);
    void Show();
    void Hide();

    // The keyboard, then the typed-string window.
    void Update() override;
    void Draw() override;
    bool isVisible() const override { return outputStringWindow.isVisible() || inputWindow.isVisible(); }

    std::string GetInputString() const { return outputStringWindow.inputs; }
    // True while the keyboard's latest key was the end or the back key.
    bool haveFinisedInputing() const;

    CommonWindow::ParamSet res;
    OutputStringWindow outputStringWindow;
    InputWindow inputWindow;
};

} // namespace Morva::Engine
