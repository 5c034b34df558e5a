/*
 * Paints one hero's status panel in layers, back to front: the frame, the pulsing glow when asked
 * for, then the icons, bars and text. The two overloads that take a size paint the frame and pass
 * on to the contents overload, which places everything at fixed offsets from the top-left corner
 * and so does not follow the panel's width. The images are loaded once in the constructor and
 * given back by Release. The effect slots and the blinker are shared by all panels, so the slots
 * must be set before each hero is drawn.
 */
#include "battle/BattleStatusWindowDrawer.h"

#include "field/EffectDrawer.h"
#include "host/Graphics.h"

#include <cmath>
#include <string>

namespace Morva::Engine {

namespace {

// Used for all four sides of the bar skin. Two borders of 3 in a bar 8 high leave 2 for the
// stretched middle.
constexpr int GaugeBorder = 3;
constexpr BrisalMath::Vector2 GaugeSize{160, 8};
constexpr float NameScale = 0.8f;
constexpr float LabelScale = 0.75f;

// Cuts toward zero, so -10.9 gives -10 where a floor would give -11; panel widths may be negative.
int truncated(float v) {
    return static_cast<int>(std::trunc(v));
}

} // namespace

BattleStatusWindowDrawer::BattleStatusWindowDrawer(const WindowDrawer& windowDrawer)
    : windowDrawer(windowDrawer) {
    gaugeBaseImageId = Graphics::LoadImage("./res/battle/status_bar_panel.png", 0, 0);
    gaugeImageId = Graphics::LoadImage("./res/battle/status_bar.png", 0, 0);
    gaugeSkin = std::make_unique<Common::Resource::Window>();
    gaugeSkin->fillType = Common::Resource::Window::FillType::FILL_STREATCH;
    gaugeSkin->top = gaugeSkin->bottom = gaugeSkin->left = gaugeSkin->right = GaugeBorder;
    // The three painters share one skin record by raw pointer, so gaugeSkin must outlive
    // gaugeDrawer; the order of the members in the class sees to that.
    gaugeDrawer = std::make_unique<GaugeDrawer>(WindowDrawer(gaugeSkin.get(), gaugeBaseImageId),
                                                WindowDrawer(gaugeSkin.get(), gaugeImageId),
                                                WindowDrawer(gaugeSkin.get(), gaugeImageId));
    HPLabelText = "HP";
    MPLabelText = "MP";
    windowEffectId = Graphics::LoadImage("./res/battle/battle_status_bg_effect.png", 0, 0);
    // Both colours are white and differ in alpha alone, so the glow fades without changing its
    // tint.
    blinker = Blinker(ColorValue{255, 255, 255, 255}, ColorValue{255, 255, 255, 16}, 30);
}

void BattleStatusWindowDrawer::Release() {
    // Setting each id to -1 makes a second call harmless and lets Draw skip the glow.
    for (std::int32_t* id : {&gaugeBaseImageId, &gaugeImageId, &windowEffectId}) {
        if (*id >= 0) Graphics::UnloadImage(*id);
        *id = -1;
    }
}

float BattleStatusWindowDrawer::barFraction(std::int32_t value, std::int32_t maximum) {
    // The casts come before the division: 30 of 120 gives 0.25, where integers would give 0.
    return maximum < 1 ? 0.0f : static_cast<float>(value) / static_cast<float>(maximum);
}

void BattleStatusWindowDrawer::Draw(const StatusData& statusData, Vector2 windowPosition, Vector2 windowSize,
                                    bool light) {
    // Only a hero that is knocked out and nothing else gets the red frame.
    const bool downOnly = statusData.StatusAilments == Common::GameData::Hero::StatusAilments::DOWN;
    windowDrawer.Draw(windowPosition, windowSize, downOnly ? Red : White);
    if (light) {
        int x = truncated(windowPosition.x);
        const int y = truncated(windowPosition.y);
        // The width keeps its sign. For a panel at x 300 with width -200, x becomes 500 and the
        // width stays -200.
        const int w = truncated(windowSize.x), h = truncated(windowSize.y);
        // A mirrored (negative-width) panel keeps its glow over the panel itself.
        if (windowSize.x < 0) x -= w;
        // Stepped before the image test, so the pulse runs on even when the glow image is missing.
        blinker.update();
        if (windowEffectId >= 0) {
            const BrisalMath::Rectangle source(0, 0,
                                               static_cast<float>(Graphics::GetImageWidth(windowEffectId)),
                                               static_cast<float>(Graphics::GetImageHeight(windowEffectId)));
            Graphics::DrawImage(windowEffectId,
                                BrisalMath::Rectangle(static_cast<float>(x), static_cast<float>(y),
                                                      static_cast<float>(w), static_cast<float>(h)),
                                source, blinker.getColor(), 1);
        }
    }
    Draw(statusData, windowPosition);
}

void BattleStatusWindowDrawer::Draw(const StatusData& statusData, Vector2 windowPosition, Vector2 windowSize,
                                    ColorValue color) {
    windowDrawer.Draw(windowPosition, windowSize, color);
    Draw(statusData, windowPosition);
}

void BattleStatusWindowDrawer::Draw(const StatusData& statusData, Vector2 windowPosition) {
    const float x = windowPosition.x, y = windowPosition.y;

    // The icons stand on the top edge, side by side; empty slots take no room.
    Vector2 icon(x + IconSize / 2, y - IconSize / 2);
    // With no buff set, the debuff stands at x + 24 and the ailment at x + 72, both at y - 24.
    for (EffectDrawer* effect : {PositiveEnhanceEffect, NegativeEnhanceEffect, StatusAilmentEffect}) {
        if (!effect) continue;
        effect->draw(truncated(icon.x), truncated(icon.y), true);
        icon.x += IconSize;
    }

    // Each bar lies 16 below the top of its label and number: 40 against 24 here, 62 against 46
    // for MP.
    gaugeDrawer->Draw(Vector2(x + 10, y + 40), GaugeSize,
                      barFraction(statusData.HitPoint, statusData.MaxHitPoint),
                      GaugeDrawer::GaugeOrientetion::HorizonalRightToLeft, HitPointBarColor);
    gaugeDrawer->Draw(Vector2(x + 10, y + 62), GaugeSize,
                      barFraction(statusData.MagicPoint, statusData.MaxMagicPoint),
                      GaugeDrawer::GaugeOrientetion::HorizonalRightToLeft, MagicPointBarColor);

    textDrawer.DrawString(statusData.Name, Vector2(x + 8, y), White, NameScale, 0);
    textDrawer.DrawString(HPLabelText, Vector2(x + 14, y + 24), White, LabelScale, 0);
    textDrawer.DrawString(std::to_string(statusData.HitPoint), Vector2(x + 110, y + 24), White, LabelScale,
                          0);
    textDrawer.DrawString(MPLabelText, Vector2(x + 14, y + 46), White, LabelScale, 0);
    textDrawer.DrawString(std::to_string(statusData.MagicPoint), Vector2(x + 110, y + 46), White, LabelScale,
                          0);
}

} // namespace Morva::Engine
