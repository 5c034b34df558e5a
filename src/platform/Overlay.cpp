/*
 * Appends each draw request to one vector as a self-contained record, so call order here becomes
 * painting order.
 */
#include "platform/Overlay.h"

namespace Morva::Platform {

void OverlayQueue::add(OverlayCall call) {
    calls_.push_back(std::move(call));
}

void OverlayQueue::drawQuad(std::shared_ptr<Texture> texture, RectF destination, RectF source, Color color,
                            float rotation, PointF pivot) {
    // The clip stays unset, and calls() is read-only, so a clipped quad must be built by the
    // caller and passed to add().
    calls_.emplace_back(
        QuadCall{std::move(texture), destination, source, color, rotation, pivot, std::nullopt});
}

void OverlayQueue::drawRect(RectF destination, Color color) {
    drawQuad(nullptr, destination, {0, 0, 1, 1}, color);
}

void OverlayQueue::drawText(std::shared_ptr<Font> font, std::string text, float pixelSize, Color color,
                            PointF position) {
    calls_.emplace_back(TextCall{std::move(font), std::move(text), pixelSize, color, position, std::nullopt});
}

} // namespace Morva::Platform
