/*
 * Animates a window between hidden, opening, shown, resizing and closing, and gives its content a
 * turn to update and draw. Show, Hide and Resize only set the state and restart frame; Update
 * turns frame into a size and moves on to the next state when maxFrame is reached. UpdateCallback
 * runs only while the window is shown and not locked, whereas DrawCallback also runs during a
 * resize. Initialize must come first, since it sets the full size and the inner area that the
 * others use.
 */
#include "ui/CommonWindow.h"

#include "game/GameMain.h"
#include "host/Graphics.h"
#include "ui/WindowOwner.h"

namespace Morva::Engine {

CommonWindowParamSet CommonWindowParamSet::clone() const {
    CommonWindowParamSet copy = *this;
    copy.pageImgId = 0;
    return copy;
}

void CommonWindow::Initialize(ParamSet* pset, int x, int y, int maxWidth, int maxHeight) {
    p = pset;
    windowPos = Vector2(float(x), float(y));
    maxWindowSize = Vector2(float(maxWidth), float(maxHeight));
    const WindowDrawer none;
    // Without a parameter set, the paddings come from a default-constructed drawer.
    const WindowDrawer& frameSkin = p ? p->window : none;
    innerWidth = maxWidth - frameSkin.paddingLeft() - frameSkin.paddingRight();
    innerHeight = maxHeight - frameSkin.paddingTop() - frameSkin.paddingBottom();
}

// Called while closing, it opens again from zero size rather than from the current size.
void CommonWindow::Show() {
    if (windowState == WindowState::SHOW_WINDOW || windowState == WindowState::RESIZING_WINDOW) return;
    windowState = WindowState::OPENING_WINDOW;
    frame = 0;
}

void CommonWindow::Hide() {
    if (windowState == WindowState::HIDE_WINDOW) return;
    windowState = WindowState::CLOSING_WINDOW;
    frame = 0;
}

void CommonWindow::Resize() {
    startWindowSize = windowSize;
    // Overwrites targetWindowPos, so a window that should also move needs its target set after
    // this call; otherwise it resizes in place.
    startWindowPos = targetWindowPos = windowPos;
    windowState = WindowState::RESIZING_WINDOW;
    frame = 0;
}

void CommonWindow::Update() {
    if (windowState == WindowState::HIDE_WINDOW) return;
    const float t = frame / float(maxFrame);
    // Each animated state tests done before using t, so t stays below 1 in the curves and a
    // maxFrame of 0 finishes at once.
    const bool done = frame >= float(maxFrame);
    switch (windowState) {
    case WindowState::OPENING_WINDOW:
        if (done) {
            windowState = WindowState::SHOW_WINDOW;
            frame = 0;
            windowSize = maxWindowSize;
        } else {
            // Fast at first, then slowing: halfway through, the size is already 87.5% of the full
            // one.
            windowSize = maxWindowSize * (1 - (1 - t) * (1 - t) * (1 - t));
        }
        break;
    case WindowState::CLOSING_WINDOW:
        if (done) {
            windowState = WindowState::HIDE_WINDOW;
            frame = 0;
        } else {
            // Slow at first, then faster: halfway through, 87.5% of the size is still left.
            windowSize = maxWindowSize * (1 - t * t * t);
        }
        break;
    case WindowState::RESIZING_WINDOW:
        if (done) {
            windowState = WindowState::SHOW_WINDOW;
            frame = 0;
            windowPos = targetWindowPos;
            windowSize = maxWindowSize;
        } else {
            const float a = 1 - (1 - t) * (1 - t) * (1 - t);
            // Halfway, a is 0.875, so a width going from 200 to 400 stands at 375.
            windowSize = maxWindowSize * a + startWindowSize * (1 - a);
            windowPos = targetWindowPos * a + startWindowPos * (1 - a);
        }
        break;
    default:
        break;
    }
    if (windowState != WindowState::HIDE_WINDOW) frame += GameMain::getRelativeParam60FPS();
    // Tests the state after the switch, so the content gets its first update in the same call that
    // ends the opening.
    if (windowState == WindowState::SHOW_WINDOW && !locked) UpdateCallback();
}

void CommonWindow::Draw() {
    if (windowState == WindowState::HIDE_WINDOW) return;
    const Vector2 topLeft = windowPos - windowSize / 2 + GameMain::halfOffset;
    if (p) p->window.Draw(topLeft, windowSize);
    if (windowState == WindowState::SHOW_WINDOW || windowState == WindowState::RESIZING_WINDOW) {
        // Centres the inner area in the full-size window: a width of 400 with an inner width of
        // 368 starts 16 from the left edge.
        Graphics::SetViewport(int(topLeft.x + (maxWindowSize.x - float(innerWidth)) * 0.5f),
                              int(topLeft.y + (maxWindowSize.y - float(innerHeight)) * 0.5f), innerWidth,
                              innerHeight);
        DrawCallback();
        // Restores the full screen, or the scroll marks and later drawing would stay confined to
        // the inner area.
        Graphics::SetViewport(0, 0, Graphics::ScreenWidth(), Graphics::ScreenHeight());
    }
    if (upScrollVisible) DrawScrollMark(0, 0, p ? p->upScrollChr : nullptr);
    if (downScrollVisible) DrawScrollMark(0, 0, p ? p->downScrollChr : nullptr);
}

void CommonWindow::playSelectSe() const {
    if (p && p->owner) p->owner->playWindowSe(p->owner->windowSe().select);
}

void CommonWindow::playCancelSe() const {
    if (p && p->owner) p->owner->playWindowSe(p->owner->windowSe().cancel);
}

bool CommonWindow::forgetsCursor() const {
    return p && p->owner && p->owner->windowCursorPosition() == WindowOwner::CursorPosition::NOT_KEEP;
}

} // namespace Morva::Engine
