/*
 * Runs the option list as a small state machine that Update advances one step per call. Show
 * measures the options, places the window and installs step as the sequencer; step then goes
 * through opening, choosing and closing, and a last call tells the owner and ends the sequence.
 * Draw follows the windowState, windowSize and nowSelected that step leaves behind. windowPos is
 * the window's centre, so drawing and touch tests both subtract half the size from it.
 */
#include "ui/ChoicesWindow.h"

#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "ui/EventWindowFrame.h"
#include "ui/FieldWindowOwner.h"

#include <algorithm>

namespace Morva::Engine {

// ownOwner is declared before owner in the class, so it is already built when its raw pointer is
// taken here; swapping the two declarations would read an unset pointer.
ChoicesWindow::ChoicesWindow(MapScene* parent)
    : parent(parent), ownOwner(std::make_unique<FieldWindowOwner>(parent)), owner(ownOwner.get()) {}

ChoicesWindow::ChoicesWindow(EventWindowOwner* owner) : owner(owner) {}

void ChoicesWindow::Initialize(Window* winRes, int winImgId, Window* selRes, int selImgId) {
    window = WindowDrawer(winRes, winImgId);
    selBox = WindowDrawer(selRes, selImgId);
    boxOffset = Vector2(TEXT_OFFSET, TEXT_OFFSET);
    windowSize = maxWindowSize = Vector2(WINDOW_WIDTH, WINDOW_HEIGHT);
}

void ChoicesWindow::Show(const std::vector<std::string>& strs) {
    choices = strs;
    nowSelected = 0;
    result = CHOICES_SELECTING;
    textSize = Vector2();
    // All rows share the widest width and the tallest height, cut to whole pixels: widths 57.8 and
    // 40.2 give 57.
    for (const std::string& s : choices) {
        const Vector2 m = textDrawer.MeasureString(s);
        textSize.x = std::max(textSize.x, float(int(m.x)));
        textSize.y = std::max(textSize.y, float(int(m.y)));
    }
    textOffset = Vector2(float(window.paddingLeft() + TEXT_OFFSET), float(window.paddingTop() + TEXT_OFFSET));
    maxWindowSize =
        Vector2(textSize.x + 2 * textOffset.x,
                float(window.paddingTop() + window.paddingBottom() + LINE_HEIGHT * int(choices.size())));
    const int W = Graphics::ViewportWidth(), H = Graphics::ViewportHeight();
    const int mw = int(maxWindowSize.x / 2), mh = int(maxWindowSize.y / 2);
    // The position counts row by row, so 5 is column 2, row 1. In a 960-wide viewport a 200-wide
    // window gets the centres 132, 480 or 828, which keeps its edges 32 from the sides.
    if (nextPosition >= 0 && nextPosition <= 8) {
        const int column = nextPosition % 3, row = nextPosition / 3;
        const int xs[] = {mw + WINDOW_MARGIN, W / 2, W - mw - WINDOW_MARGIN};
        const int ys[] = {mh + WINDOW_MARGIN, H / 2, H - mh - WINDOW_MARGIN};
        windowPos = Vector2(float(xs[column]), float(ys[row]));
        if (nextPosition == 2 && topMarginForMoneyWindow) windowPos.y += WINDOW_MARGIN;
    } else {
        windowPos = Vector2();
    }
    phase = 0;
    frame = 0;
    messageSequencer = [this] { return step(); };
}

// Only raises a flag that select reads, so a call made during opening takes effect on the first
// choosing step.
void ChoicesWindow::Close() {
    if (isVisible()) forceProgress = true;
}

void ChoicesWindow::Update() {
    if (messageSequencer && !messageSequencer()) messageSequencer = nullptr;
}

void ChoicesWindow::playSelect() const {
    if (owner) owner->playWindowSe(owner->windowSe().select);
}

// Returns false only from the default branch, which makes Update drop the sequencer. frame grows
// after the switch, so a phase entered with frame 0 first sees one step's increment.
bool ChoicesWindow::step() {
    switch (phase) {
    case 0:
        windowState = WindowState::SHOW_WINDOW;
        windowSize = EventWindowFrame::opening(maxWindowSize, frame);
        if (frame >= EventWindowFrame::ANIM_FRAME) {
            phase = 1;
            frame = 0;
            // If Show restarted the window while it was choosing, holdsLock is still true and no
            // second lock is taken, which keeps the single unlock in phase 2 balanced.
            if (!holdsLock && owner) owner->windowLockControl();
            holdsLock = true;
            windowState = WindowState::SHOW_CHOICES;
            windowSize = EventWindowFrame::truncated(maxWindowSize);
        }
        break;
    case 1:
        if (select()) {
            phase = 2;
            frame = 0;
            windowState = WindowState::HIDE_CHOICES;
            forceProgress = false;
        }
        break;
    case 2:
        windowSize = EventWindowFrame::closing(maxWindowSize, frame);
        if (frame >= EventWindowFrame::ANIM_FRAME) {
            phase = 3;
            frame = 0;
            windowState = WindowState::HIDE_WINDOW;
            if (holdsLock && owner) owner->windowUnlockControl();
            holdsLock = false;
            // Set one Update before the default branch calls windowCloseMessage, so the answer can
            // already be read when the owner is told.
            result = nowSelected;
        }
        break;
    default:
        if (owner) owner->windowCloseMessage();
        forceProgress = false;
        return false;
    }
    frame += GameMain::getRelativeParam60FPS();
    return true;
}

bool ChoicesWindow::select() {
    const int n = int(choices.size());
    InputCore* input = Input::instance();
    if (input && input->isTouchDown(0)) {
        const Vector2 touch = input->getTouchPos(0);
        const float left = windowPos.x - maxWindowSize.x / 2 + float(window.paddingLeft());
        const float right = windowPos.x + maxWindowSize.x / 2 - float(window.paddingRight());
        for (int i = 0; i < n; ++i) {
            const float r = windowPos.y - maxWindowSize.y / 2 + float(window.paddingTop() + LINE_HEIGHT * i);
            // Both ends are excluded. With the window's top edge at 100 and a top padding of 16,
            // option 2 answers to y between 212 and 260.
            if (!(touch.x > left && touch.x < right && touch.y > r && touch.y < r + LINE_HEIGHT)) continue;
            // A tap on another row only moves the highlight, and the key tests below still run in
            // the same call.
            if (i == nowSelected) return true;
            nowSelected = i;
            playSelect();
            break;
        }
    }
    // Without options there is nothing to move over.
    if (n > 0 && Input::KeyTest(Input::StateType::REPEAT, Input::KeyStates::UP)) {
        playSelect();
        // With three options, up from 0 gives 2, and down from 2 gives 0.
        nowSelected = nowSelected - 1 < 0 ? n - 1 : nowSelected - 1;
    } else if (n > 0 && Input::KeyTest(Input::StateType::REPEAT, Input::KeyStates::DOWN)) {
        playSelect();
        nowSelected = nowSelected + 1 >= n ? 0 : nowSelected + 1;
    } else if (Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE) || forceProgress) {
        return true;
    }
    return false;
}

void ChoicesWindow::Draw() {
    blinker.update();
    if (!isVisible()) return;
    const Vector2 topLeft = windowPos - windowSize / 2;
    window.Draw(topLeft, windowSize);
    if (windowState != WindowState::SHOW_CHOICES) return;
    // Recomputed on each draw because the loop below moves textOffset.y down row by row.
    textOffset = Vector2(float(window.paddingLeft() + TEXT_OFFSET), float(window.paddingTop() + TEXT_OFFSET));
    // Makes each box 44 high whatever the text height: text 24 high gets 10 above and below.
    boxOffset.y = (LINE_HEIGHT - textSize.y - 4) * 0.5f;
    const WindowDrawer* unselBox = owner ? owner->windowUnselectedBox() : nullptr;
    for (int i = 0; i < int(choices.size()); ++i) {
        const Vector2 boxPos = topLeft + textOffset - boxOffset, boxSize = textSize + boxOffset * 2;
        if (unselBox) unselBox->Draw(boxPos, boxSize);
        if (i == nowSelected) selBox.Draw(boxPos, boxSize, blinker.getColor());
        textDrawer.DrawString(choices[size_t(i)], topLeft + textOffset, {255, 255, 255, 255}, 0);
        textOffset.y += textSize.y + 2 * boxOffset.y + 2;
    }
}

} // namespace Morva::Engine
