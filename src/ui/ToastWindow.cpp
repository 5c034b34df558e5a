/*
 * Plays a note as a timed sequence: show() measures the text and starts the opening, Update()
 * moves through showing and closing to hidden, and Draw() paints the size Update() last set. One
 * frame counter serves all timed states, so each change sets it anew. Initialize() comes before
 * show(), since the skin's padding enters the measured size.
 */
#include "ui/ToastWindow.h"

#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "ui/EventWindowFrame.h"

namespace Morva::Engine {

namespace {
bool dismissed() {
    return Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE) ||
           Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::CANCEL);
}
} // namespace

void ToastWindow::Initialize(Common::Resource::Window* winRes, int winImgId) {
    window = WindowDrawer(winRes, winImgId);
    windowPos = Vector2(float(Graphics::ViewportWidth() / 2), float(Graphics::ViewportHeight() / 2));
    if (winRes) textOffset = Vector2(float(winRes->left), float(winRes->top));
}

void ToastWindow::show(const std::string& str) {
    text = str;
    maxWindowSize =
        textDrawer.MeasureString(str) + Vector2(float(window.paddingLeft() + window.paddingRight()),
                                                float(window.paddingTop() + window.paddingBottom()));
    // A call while a toast is still up replaces its text and starts again from the opening.
    viewTime = DEFAULT_VIEWTIME;
    windowState = WindowState::OPENING_WINDOW;
    frame = 0;
}

void ToastWindow::Update() {
    const float elapsed = GameMain::getRelativeParam60FPS();
    switch (windowState) {
    case WindowState::OPENING_WINDOW:
        if (frame >= EventWindowFrame::ANIM_FRAME) {
            windowState = WindowState::SHOW_WINDOW;
            // Set outright, because uneven frame lengths need not land the animation exactly on
            // the full size.
            windowSize = maxWindowSize;
            frame = 0;
        } else if (dismissed()) {
            // The closing goes on from the size the opening has reached.
            windowState = WindowState::CLOSING_WINDOW;
            // With 12 frames, a dismissal at frame 3 enters the closing at 9, leaving 3 to run.
            frame = EventWindowFrame::ANIM_FRAME - frame;
        } else {
            windowSize = EventWindowFrame::opening(maxWindowSize, frame);
            frame += elapsed;
        }
        break;
    case WindowState::SHOW_WINDOW:
        if (frame > float(viewTime) || dismissed()) {
            windowState = WindowState::CLOSING_WINDOW;
            // Starts at 0, as the window has its full size here.
            frame = 0;
        } else {
            frame += elapsed;
        }
        break;
    case WindowState::CLOSING_WINDOW:
        if (frame >= EventWindowFrame::ANIM_FRAME) {
            windowState = WindowState::HIDE_WINDOW;
            frame = 0;
        } else {
            windowSize = EventWindowFrame::closing(maxWindowSize, frame);
            frame += elapsed;
        }
        break;
    case WindowState::HIDE_WINDOW:
        break;
    }
}

void ToastWindow::Draw() {
    if (!isVisible()) return;
    const Vector2 topLeft = windowPos - windowSize / 2;
    window.Draw(topLeft, windowSize);
    // The text was measured for the full size and would stick out of a smaller frame.
    if (windowState == WindowState::SHOW_WINDOW)
        textDrawer.DrawString(text, topLeft + textOffset, {255, 255, 255, 255}, 0);
}

} // namespace Morva::Engine
