/*
 * Draws the picture for a run in which no game plays. Call prepare before the first overlay,
 * because it loads the font the text needs; update only adds up time, and overlay works the whole
 * picture out from that time and the game name.
 */
#include "app/StartScreen.h"

#include <cmath>

namespace Morva::App {

using namespace Morva::Platform;

StartScreen::StartScreen(std::string gameName) : gameName_(std::move(gameName)) {}

void StartScreen::prepare(GraphicsDevice& device) {
    device.setClearColor(0.08f, 0.09f, 0.13f);
    font_ = Font::fromFamily("DejaVu Sans");
}

void StartScreen::overlay(OverlayQueue& queue) const {
    // A teal band across the screen and an orange square that turns slowly about its centre.
    queue.drawRect({0, 380, 960, 16}, Color::fromBytes(32, 178, 170));
    const float angle = 0.4f + 0.5f * time_;
    // The last argument is the pivot, the square's centre: 760 + 120 / 2 = 820 and 120 + 120 / 2 =
    // 180.
    queue.drawQuad(nullptr, {760, 120, 120, 120}, {0, 0, 1, 1}, Color::fromBytes(255, 140, 0), angle,
                   {820, 180});
    // Without a font the shapes above still appear.
    if (!font_) return;
    const Color white = Color::fromBytes(240, 240, 245);
    const Color grey = Color::fromBytes(170, 175, 190);
    queue.drawText(font_, "Morva", 72, white, {80, 130});
    std::string line = "No game loaded";
    if (!gameName_.empty()) line = std::string("Game \"").append(gameName_).append("\" cannot be played yet");
    queue.drawText(font_, std::move(line), 28, grey, {84, 240});
    queue.drawText(font_, gameName_.empty() ? "ゲームがありません" : "このゲームはまだ遊べません", 28, grey,
                   {84, 290});
}

} // namespace Morva::App
