#pragma once
// The queued 2D draw calls as the overlay's calls, without flushing them: in canvas units, with
// texture sources top-down again and rotations in radians about the destination's centre. For
// layout tests that check quads and texts of the current frame.
#include "host/adapter/ColorValue.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/Overlay.h"

#include <numbers>
#include <vector>

namespace Morva::Test {

inline std::vector<Platform::OverlayCall> queuedCalls() {
    using BrisalGfx::SpriteBatch;
    std::vector<Platform::OverlayCall> out;
    for (const SpriteBatch::DrawCall& call : SpriteBatch::drawCalls()) {
        if (call.type == SpriteBatch::CallType::TEXT) {
            Platform::TextCall text;
            text.font = call.style.font;
            text.text = call.text;
            text.pixelSize = float(call.style.fontSize);
            const BrisalGfx::Color& c = call.style.textColor;
            text.color = {c.r, c.g, c.b, c.a};
            text.position = {call.dest.x, call.dest.y};
            out.emplace_back(std::move(text));
        } else {
            Platform::QuadCall quad;
            quad.texture = call.tex;
            quad.destination = call.dest;
            quad.source = {call.src.x, 1 - call.src.y - call.src.height, call.src.width, call.src.height};
            quad.color = {call.col.r, call.col.g, call.col.b, call.col.a};
            quad.rotation = call.rot * std::numbers::pi_v<float> / 180;
            quad.pivot = {call.dest.x + call.dest.width / 2, call.dest.y + call.dest.height / 2};
            out.emplace_back(std::move(quad));
        }
    }
    return out;
}

// The queued texts drawn in that colour (an outline is drawn in other colours), in queue order.
inline std::vector<Platform::TextCall> queuedTextsIn(BrisalGfx::ColorValue c) {
    const Platform::Color want{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    std::vector<Platform::TextCall> out;
    for (const auto& call : queuedCalls())
        if (auto* t = std::get_if<Platform::TextCall>(&call); t && t->color == want) out.push_back(*t);
    return out;
}

} // namespace Morva::Test
