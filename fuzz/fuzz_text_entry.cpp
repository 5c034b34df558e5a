// The text-entry screen on arbitrary layouts, lengths, preset texts, keys and touches: every page
// it builds can be left (it holds a back or an end key), the highlight stays on the page, and the
// typed text stays well-formed UTF-8 within the maximum length.
//
// Input: a byte of the length (a signed byte; with the top bit of the next byte set it is
// multiplied by 2^24), a byte of flags, then the preset text, up to four layout texts and the
// actions, separated by the byte 0xFE (which no UTF-8 text holds). Each action byte presses a key
// (up, down, left, right, decide, cancel) for one update, holds the pointer at the position of the
// next two bytes, or lets it go.
#include "data/TextCodec.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Touch.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "ui/InputStringWindow.h"
#include "ui/TextUnits.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Morva::Engine;
using K = Input::KeyStates;
using Type = InputObject::InputType;

std::optional<BrisalMath::Vector2> gPointer;

bool wellFormed(const std::string& s) {
    for (std::size_t pos = 0; pos < s.size();) {
        const std::size_t n = Morva::Common::TextCodec::sequenceLength(s, pos);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

void check(const InputStringWindow& screen) {
    const OutputStringWindow& out = screen.outputStringWindow;
    if (!wellFormed(out.inputs) || !wellFormed(out.defaultInputs)) __builtin_trap();
    if (out.stringLength < 0) __builtin_trap();
    if (TextUnits::count(out.inputs) > std::size_t(out.stringLength)) __builtin_trap();
    const InputWindow& keys = screen.inputWindow;
    if (keys.maxListIndex > 0 &&
        (keys.selectListIndex < 0 || keys.selectListIndex >= keys.maxListIndex || keys.selectingRow < 0 ||
         keys.selectingRow >= keys.rowCount() || keys.selectingColumn < 0 ||
         keys.selectingColumn >= keys.rowWidth()))
        __builtin_trap();
}

void checkPagesCanBeLeft(const InputWindow& keys) {
    if (keys.maxListIndex < 1 || keys.maxListIndex > InputWindow::MAX_PAGES) __builtin_trap();
    for (int i = 0; i < keys.maxListIndex; ++i) {
        bool exit = false;
        for (const auto& row : keys.inputObjectsList[std::size_t(i)])
            for (const InputObject& cell : row)
                exit = exit || cell.inputState == Type::CANCEL || cell.inputState == Type::END;
        if (!exit) __builtin_trap();
    }
}

void flushDrawing() {
    Morva::Platform::OverlayQueue flushed;
    BrisalGfx::SpriteBatch::DrawAll(flushed, 960, 540);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
        Graphics::Initialize("", false, false);
        Input::Initialize(nullptr);
        GameMain::setElapsedTime(1 / 60.0f);
        BrisalIO::Touch::setPointReader([](int index) -> BrisalIO::Touch::PointPtr {
            if (!gPointer || index != 0) return nullptr;
            auto point = std::make_shared<BrisalIO::Touch::Point>();
            point->Id = 0;
            point->Pos = *gPointer;
            return point;
        });
        return true;
    }();
    (void)ready;
    if (size < 2 || size > 4096) return 0;
    int length = static_cast<std::int8_t>(data[0]);
    if (data[1] & 0x80) length *= 1 << 24;
    std::vector<std::string> parts(1);
    for (std::size_t i = 2; i < size; ++i) {
        if (data[i] == 0xFE && parts.size() < 6)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    parts.resize(6);
    const std::vector<std::string> layouts(parts.begin() + 1, parts.begin() + 5);
    const std::string& actions = parts[5];

    InputStringWindow screen;
    screen.Initialize(nullptr, -1, nullptr, -1, nullptr, -1, nullptr, -1, nullptr);
    screen.LoadStrings(layouts);
    checkPagesCanBeLeft(screen.inputWindow);
    screen.SetStringLength(length);
    screen.SetInputString(parts[0]);
    screen.Move(480, 70 + 100 * (data[1] & 3));
    screen.Show();
    gPointer.reset();
    auto step = [&](K keys) {
        Input::Update();
        Input::ChangeInput(keys);
        screen.Update();
        check(screen);
    };
    for (int i = 0; i < 10; ++i)
        step(K::NONE);
    static constexpr K kKeys[] = {K::UP, K::DOWN, K::LEFT, K::RIGHT, K::DECIDE, K::CANCEL};
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const std::uint8_t a = std::uint8_t(actions[i]);
        const int op = a % 8;
        if (op < 6) {
            step(kKeys[op]);
        } else if (op == 6 && i + 2 < actions.size()) {
            gPointer = BrisalMath::Vector2(float(std::uint8_t(actions[i + 1])) * 960 / 255,
                                           float(std::uint8_t(actions[i + 2])) * 540 / 255);
            i += 2;
            step(K::NONE);
        } else {
            gPointer.reset();
            step(K::NONE);
        }
        if (screen.haveFinisedInputing() && (a & 0x80)) {
            // The caller reads the text and hides the screen; it may show it again.
            screen.Hide();
            step(K::NONE);
            if (screen.haveFinisedInputing()) __builtin_trap();
            screen.Move(480, 70);
            screen.Show();
        }
        if (i % 16 == 0) {
            screen.Draw();
            flushDrawing();
        }
    }
    screen.Draw();
    flushDrawing();
    gPointer.reset();
    return 0;
}
