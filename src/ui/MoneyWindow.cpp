/*
 * Draws a small frame holding the owner's money and animates its opening and closing. show and
 * hide choose a state and restart frame; Update turns frame into a size and passes to the open or
 * hidden state when the animation ends; Draw reads both. Initialize sets the full size the
 * animation works with, so it must come first.
 */
#include "ui/MoneyWindow.h"

#include "game/GameMain.h"
#include "host/Graphics.h"
#include "ui/EventWindowFrame.h"
#include "ui/FieldWindowOwner.h"

#include <string>

namespace Morva::Engine {

// The class declares ownOwner before owner, so it is built first and owner can take its pointer.
MoneyWindow::MoneyWindow(MapScene* parent)
    : parent(parent), ownOwner(std::make_unique<FieldWindowOwner>(parent)), owner(ownOwner.get()) {}

MoneyWindow::MoneyWindow(EventWindowOwner* owner) : owner(owner) {}

void MoneyWindow::Initialize(Common::Resource::Window* winRes, int winImgId) {
    window = WindowDrawer(winRes, winImgId);
    maxWindowSize = Vector2(WINDOW_WIDTH, WINDOW_HEIGHT);
    textOffset = Vector2(TEXT_OFFSET, TEXT_OFFSET);
    if (winRes) {
        maxWindowSize = maxWindowSize + Vector2(float(window.paddingLeft() + window.paddingRight()),
                                                float(window.paddingTop() + window.paddingBottom()));
        textOffset = Vector2(float(window.paddingLeft()), float(window.paddingTop()));
    }
    // windowPos is the centre: a viewport 960 wide and a frame of 216 by 48 give x = 960 - 108 -
    // 12 = 840 and y = 26.
    windowPos =
        Vector2(float(Graphics::ViewportWidth()) - maxWindowSize.x * 0.5f - 12, maxWindowSize.y * 0.5f + 2);
}

void MoneyWindow::show() {
    windowState = WindowState::OPENING_WINDOW;
    // frame also counts while the window stands open or hidden, so without this reset the
    // animation could end at once.
    frame = 0;
}

void MoneyWindow::hide() {
    windowState = WindowState::CLOSING_WINDOW;
    frame = 0;
}

void MoneyWindow::Update() {
    const WindowState before = windowState;
    if (windowState == WindowState::OPENING_WINDOW) {
        windowSize = EventWindowFrame::opening(maxWindowSize, frame);
        if (frame >= EventWindowFrame::ANIM_FRAME) {
            windowState = WindowState::SHOW_WINDOW;
            windowSize = maxWindowSize;
        }
    } else if (windowState == WindowState::CLOSING_WINDOW) {
        windowSize = EventWindowFrame::closing(maxWindowSize, frame);
        if (frame >= EventWindowFrame::ANIM_FRAME) windowState = WindowState::HIDE_WINDOW;
    }
    frame = windowState == before ? frame + GameMain::getRelativeParam60FPS() : 0;
}

void MoneyWindow::Draw() {
    if (!isVisible()) return;
    const Vector2 topLeft = windowPos - windowSize / 2;
    window.Draw(topLeft, windowSize);
    // The text area has a fixed size, so the text waits until the frame is fully open.
    if (windowState != WindowState::SHOW_WINDOW) return;
    const std::string money = std::to_string(owner ? owner->windowMoney() : 0) + " " +
                              (owner ? owner->windowMoneyName() : std::string());
    textDrawer.DrawString(money, topLeft + textOffset, Vector2(WINDOW_WIDTH, WINDOW_HEIGHT),
                          TextDrawer::HorizontalAlignment::Right, TextDrawer::VerticalAlignment::Center,
                          {255, 255, 255, 255}, 1);
}

} // namespace Morva::Engine
