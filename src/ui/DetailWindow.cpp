/*
 * Draws one description line, choosing the largest scale up to 1 at which the measured text fits.
 */
#include "ui/DetailWindow.h"

#include <algorithm>

namespace Morva::Engine {

using H = TextDrawer::HorizontalAlignment;
using V = TextDrawer::VerticalAlignment;

void DetailWindow::Show() {
    CommonWindow::Show();
    detail_right.reset();
}

void DetailWindow::DrawCallback() {
    const TextDrawer* drawer = textDrawer();
    if (!drawer) return;
    const Vector2 origin(16, 0), area(float(innerWidth - 32), float(innerHeight));
    // Both texts are measured as one, with a space between, so one factor fits them: 500 pixels in
    // an area of 400 give 0.8.
    const Vector2 m = drawer->MeasureString(detail_right ? detail + " " + *detail_right : detail);
    float scale = 1;
    // A zero size is skipped, as it would divide by 0.
    if (m.x > 0) scale = std::min(scale, area.x / m.x);
    if (m.y > 0) scale = std::min(scale, maxWindowSize.y / m.y);
    if (!detail_right) {
        drawer->DrawString(detail, origin, area, H::Center, V::Center, White, scale);
        return;
    }
    drawer->DrawString(detail, origin, area, H::Left, V::Center, White, scale);
    drawer->DrawString(*detail_right, origin, area, H::Right, V::Center, White, scale * 0.8f);
}

} // namespace Morva::Engine
