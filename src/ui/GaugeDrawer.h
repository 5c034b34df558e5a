#pragma once
// The painter of a gauge (hit points, magic points) from three window skins: the empty bar, the
// filled part and the filled part at 100 %. The filled part always grows from the gauge's
// top-left corner: the right-to-left and down-to-up orientations draw as their opposites.
#include "ui/WindowDrawer.h"

#include <cstdint>

namespace Morva::Engine {

class GaugeDrawer {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;

    enum class GaugeOrientetion : std::int32_t {
        HorizonalLeftToRight = 0,
        HorizonalRightToLeft = 1,
        VerticalUpToDown = 2,
        VerticalDownToUp = 3
    };

    GaugeDrawer(const WindowDrawer& b, const WindowDrawer& gauge, const WindowDrawer& max)
        : baseWindowDrawer(b), gaugeWindowDrawer(gauge), gaugeMaxWindowDrawer(max) {}

    // The empty bar, then the filled part (the full-gauge skin at 1 or more).
    void Draw(Vector2 position, Vector2 gaugeSize, float parcent, GaugeOrientetion gaugeOrientetion) const;
    // The empty bar in white, then the filled part tinted (the full-gauge skin is not used).
    void Draw(Vector2 position, Vector2 gaugeSize, float parcent, GaugeOrientetion gaugeOrientetion,
              ColorValue gaugeColor) const;
    // The filled part's size: the width or the height times parcent by the orientation.
    static Vector2 GetDrawSize(Vector2 gaugeSize, float parcent, GaugeOrientetion gaugeOrientetion);

    WindowDrawer baseWindowDrawer;
    WindowDrawer gaugeWindowDrawer;
    WindowDrawer gaugeMaxWindowDrawer;
};

} // namespace Morva::Engine
