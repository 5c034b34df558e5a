/*
 * Paints a gauge in two layers from one position: the empty bar at full size, then the filled skin
 * at the size GetDrawSize works out.
 */
#include "ui/GaugeDrawer.h"

namespace Morva::Engine {

GaugeDrawer::Vector2 GaugeDrawer::GetDrawSize(Vector2 gaugeSize, float parcent,
                                              GaugeOrientetion orientation) {
    switch (orientation) {
    case GaugeOrientetion::HorizonalLeftToRight:
    case GaugeOrientetion::HorizonalRightToLeft:
        return Vector2(gaugeSize.x * parcent, gaugeSize.y);
    case GaugeOrientetion::VerticalUpToDown:
    case GaugeOrientetion::VerticalDownToUp:
        return Vector2(gaugeSize.x, gaugeSize.y * parcent);
    }
    // Reached only by a value outside the four orientations.
    return gaugeSize;
}

void GaugeDrawer::Draw(Vector2 position, Vector2 gaugeSize, float parcent,
                       GaugeOrientetion orientation) const {
    baseWindowDrawer.Draw(position, gaugeSize);
    const WindowDrawer& filled = parcent >= 1 ? gaugeMaxWindowDrawer : gaugeWindowDrawer;
    filled.Draw(position, GetDrawSize(gaugeSize, parcent, orientation));
}

void GaugeDrawer::Draw(Vector2 position, Vector2 gaugeSize, float parcent, GaugeOrientetion orientation,
                       ColorValue gaugeColor) const {
    baseWindowDrawer.Draw(position, gaugeSize, WindowDrawer::White);
    gaugeWindowDrawer.Draw(position, GetDrawSize(gaugeSize, parcent, orientation), gaugeColor);
}

} // namespace Morva::Engine
