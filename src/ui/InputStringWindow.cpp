/*
 * Turns the keys of an on-screen keyboard into a text of limited length and draws that text with
 * its caret and underlines. In each frame the keyboard updates first, then the typed-string window
 * reads the keyboard's input state and changes its text. Both windows are set up with the same
 * parameter set, held by the screen. The maximum length has to be set before the preset text,
 * which is checked against it.
 */
#include "ui/InputStringWindow.h"

#include "data/TextCodec.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "ui/MenuController.h"
#include "ui/TextUnits.h"
#include "ui/WindowOwner.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

namespace {

using InputType = InputObject::InputType;

// The text with every ill-formed byte replaced by U+FFFD.
std::string wellFormed(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        // The call moves pos past what it decoded, so the bytes from start to pos are the
        // character's own and can be copied unchanged.
        const char32_t c = Common::TextCodec::next(text, pos);
        if (c == 0xFFFD && Common::TextCodec::sequenceLength(text, start) == 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(text, start, pos - start);
    }
    return out;
}

} // namespace

// ---- The typed-string window ----

void OutputStringWindow::UpdateCallback() {
    if (!inputWindow) return;
    const WindowOwner* owner = p ? p->owner : nullptr;
    // Takes a member pointer rather than a sound id, so the owner's sounds are read only when
    // there is an owner.
    auto play = [owner](int LoadedSe::*se) {
        if (owner) owner->playWindowSe(owner->windowSe().*se);
    };
    switch (inputWindow->GetInputState()) {
    case InputType::CHARACTER:
    case InputType::SPACE: {
        // A full text refuses the key with the delete sound and stays as it is; a length of 0
        // refuses every key. The clamp comes before the cast because a negative length would turn
        // into a huge unsigned one.
        if (TextUnits::count(inputs) >= std::size_t(std::max(0, stringLength))) {
            play(&LoadedSe::textDelete);
            break;
        }
        const char16_t c = inputWindow->GetInputState() == InputType::SPACE ? u' ' : inputWindow->GetCurrentInput();
        inputs += InputObject::textOf(c);
        play(&LoadedSe::textInput);
        break;
    }
    case InputType::DELETE:
        // The sound plays even when the text was already empty.
        inputs = TextUnits::dropLast(inputs);
        play(&LoadedSe::textDelete);
        break;
    case InputType::END:
        // The text needs no change here; the caller learns of the end through haveFinisedInputing.
        play(&LoadedSe::decide);
        break;
    case InputType::CANCEL:
        inputs = defaultInputs;
        play(&LoadedSe::cancel);
        break;
    default:
        break;
    }
}

void OutputStringWindow::DrawCallback() {
    if (!p) return;
    const double L = std::max(0, stringLength);
    // Centres the row of places on DRAW_POSITION_X: with L = 10 the first place is at 240 - 9 * 15
    // = 105 and the last at 375.
    const double first = DRAW_POSITION_X - (L - 1) * (OFFSET_WIDTH / 2);
    // The canvas x of the inner area's left edge, as the framework sets the draw offset: places
    // off the canvas are not drawn, however long the text may grow.
    const double originX = windowPos.x - windowSize.x / 2 + GameMain::halfOffset.x +
                           (maxWindowSize.x - float(innerWidth)) * 0.5f;
    auto onCanvas = [originX](double x, double width) {
        return originX + x + width > 0 && originX + x < Graphics::ScreenWidth();
    };
    const std::vector<std::string> characters = TextUnits::split(inputs);
    if (const TextDrawer* drawer = textDrawer())
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const double x = first + OFFSET_WIDTH * double(i);
            // The text is centred on x, so the test allows a full place on either side and keeps
            // characters that lie partly over the edge.
            if (onCanvas(x - OFFSET_WIDTH, 2 * OFFSET_WIDTH))
                drawer->DrawString(characters[i], Vector2(float(x), DRAW_POSITION_Y),
                                   TextDrawer::HorizontalAlignment::Center, White);
        }
    if (L > 0 && inputWindow) {
        // When the text is full the caret stays on the last place: 10 characters of 10 give place
        // 9, not 10.
        const double next = std::min(double(characters.size()), L - 1);
        const double x = first + OFFSET_WIDTH * next;
        p->selBox.Draw(Vector2(float(x + HIGHLIGHT_OFFSET_X), DRAW_POSITION_Y + HIGHLIGHT_OFFSET_Y),
                       Vector2(40, 40), inputWindow->GetBlinker().getColor());
    }
    // One bar per place, only those that lie on the canvas.
    const double barLeft = first - 10.5;
    constexpr double BAR_WIDTH = 24;
    // The visible range is computed directly, so a very long maximum length does not cost a pass
    // over every place. Rounding outward may add a place beyond the edge, which onCanvas then
    // drops. With L = 0 the upper bound is below 0 and no bar is drawn.
    const double from = std::max(0.0, std::floor((-originX - BAR_WIDTH - barLeft) / OFFSET_WIDTH));
    const double to = std::min(L - 1, std::ceil((Graphics::ScreenWidth() - originX - barLeft) / OFFSET_WIDTH));
    for (double place = from; place <= to; ++place) {
        const double x = barLeft + OFFSET_WIDTH * place;
        if (onCanvas(x, BAR_WIDTH)) Graphics::DrawFillRect(int(x), 50, int(BAR_WIDTH), 5, 255, 255, 255, 255, 1);
    }
}

// ---- The screen ----

InputStringWindow::InputStringWindow() {
    // The link points at this object's own keyboard member; a copied screen would still read the
    // keyboard of its source.
    outputStringWindow.inputWindow = &inputWindow;
}

void InputStringWindow::Initialize(Common::Resource::Window* winRes, int winImgId, Common::Resource::Window* selRes,
                                   int selImgId, Common::Resource::Window* unselRes, int unselImgId,
                                   Common::Resource::Character* /*scrollRes*/, int /*scrollImgId*/,
                                   MenuController* menu) {
    res.window = WindowDrawer(winRes, winImgId);
    res.selBox = WindowDrawer(selRes, selImgId);
    res.unselBox = WindowDrawer(unselRes, unselImgId);
    res.textDrawer = std::make_shared<TextDrawer>(1);
    // Points into the menu, which therefore has to outlive the use of this set.
    res.owner = menu ? &menu->windowOwner : nullptr;
    res.gs = menu ? menu->gs : nullptr;
}

void InputStringWindow::SetStringLength(int length) {
    outputStringWindow.stringLength = std::max(0, length);
}

void InputStringWindow::SetInputString(const std::string& text) {
    std::string preset = wellFormed(text);
    // Counted after the repair, since a replaced byte takes up a character too.
    if (TextUnits::count(preset) > std::size_t(outputStringWindow.stringLength)) preset.clear();
    outputStringWindow.inputs = outputStringWindow.defaultInputs = preset;
}

// With y = 100 the typed-string window spans 50 to 150 and the keyboard starts at 170, which
// leaves a gap of 20.
void InputStringWindow::Move(int x, int y) {
    outputStringWindow.Initialize(&res, x, y, WINDOW_WIDTH, OUTPUT_WINDOW_HEIGHT);
    inputWindow.Initialize(&res, x, y + DISTANCE_FROM_INPUT_2_OUTPUT, WINDOW_WIDTH, 0);
}

void InputStringWindow::Show() {
    outputStringWindow.Show();
    inputWindow.Show();
}

void InputStringWindow::Hide() {
    outputStringWindow.Hide();
    inputWindow.Hide();
}

// The keyboard goes first so that its key reaches the text in the same frame; in the other order
// the text would act on the state left from the frame before.
void InputStringWindow::Update() {
    inputWindow.Update();
    outputStringWindow.Update();
}

void InputStringWindow::Draw() {
    outputStringWindow.Draw();
    inputWindow.Draw();
}

// Nothing is latched here: the answer follows the keyboard's current state.
bool InputStringWindow::haveFinisedInputing() const {
    const InputType state = inputWindow.GetInputState();
    return state == InputType::END || state == InputType::CANCEL;
}

} // namespace Morva::Engine
