/*
 * Paints one hero's panel from the StatusData it is handed and keeps nothing between calls, which
 * is why one painter can serve several heroes.
 */
#include "battle/ResultStatusWindowDrawer.h"

#include <string>

namespace Morva::Engine {

ResultStatusWindowDrawer::ResultStatusWindowDrawer(const WindowDrawer& windowDrawer, const GaugeDrawer& gaugeDrawer)
    : windowDrawer(windowDrawer), gaugeDrawer(gaugeDrawer) {}

void ResultStatusWindowDrawer::Draw(const StatusData& statusData, Vector2 windowPosition, Vector2 windowSize,
                                    ColorValue color) const {
    // The skin goes first so that texts and gauge lie over it; the tint reaches the skin alone.
    windowDrawer.Draw(windowPosition, windowSize, color);
    const Vector2 p = windowPosition;
    textDrawer.DrawString(statusData.Name, p + Vector2(8, 0), White, 0.9f, 0);
    textDrawer.DrawString(LevelLabelText, p + Vector2(14, 24), White, 0.85f, 0);
    // Levels 4 and 6 give "4 → " in white and "6" in green; equal levels give just the number.
    const bool gained = statusData.CurrentLevel < statusData.NextLevel;
    const std::string level = std::to_string(statusData.CurrentLevel) + (gained ? " \u2192 " : "");
    textDrawer.DrawString(level, p + Vector2(62, 24), White, 0.85f, 0);
    if (gained) {
        // Placed by the first text's width at full size, as the panel has always been laid out.
        const float width = textDrawer.MeasureString(level).x;
        textDrawer.DrawString(std::to_string(statusData.NextLevel), p + Vector2(62 + width, 24), LawnGreen,
                              0.85f, 0);
    }
    textDrawer.DrawString(ExpLabelText, p + Vector2(14, 46), White, 0.85f, 0);
    // The offset counts from windowPosition even when a negative width mirrors the skin.
    gaugeDrawer.Draw(p + GaugeOffset, GaugeSize, statusData.GaugeParcent,
                     GaugeDrawer::GaugeOrientetion::HorizonalRightToLeft);
}

} // namespace Morva::Engine
