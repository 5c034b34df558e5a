#pragma once
// The 2D draw queue seen as a player would describe it: quads (an image or a filled rectangle
// at a place, from a part of the image with v down, in a colour) and texts (at a place, in a
// colour), in queue order.
#include "host/adapter/SpriteBatch.h"
#include "platform/DrawTypes.h"
#include "platform/Texture.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Testing {

struct QueuedQuad {
    std::shared_ptr<Platform::Texture> texture; // null for a filled rectangle
    Platform::RectF destination;                // canvas units
    Platform::RectF source;                     // top-down texture coordinates
    Platform::Color color;
};

struct QueuedText {
    std::string text;
    Platform::PointF position; // top-left, canvas units
    Platform::Color color;
};

inline Platform::Color toPlatform(const BrisalGfx::Color& c) {
    return {c.r, c.g, c.b, c.a};
}

inline std::vector<QueuedQuad> queuedQuads() {
    std::vector<QueuedQuad> out;
    for (const auto& call : BrisalGfx::SpriteBatch::drawCalls()) {
        if (call.type != BrisalGfx::SpriteBatch::CallType::TEXTURE) continue;
        // The queue keeps v pointing up; turn it back to top-down.
        const Platform::RectF s = call.src;
        out.push_back({call.tex, call.dest, {s.x, 1 - s.y - s.height, s.width, s.height}, toPlatform(call.col)});
    }
    return out;
}

inline std::vector<QueuedText> queuedTexts() {
    std::vector<QueuedText> out;
    for (const auto& call : BrisalGfx::SpriteBatch::drawCalls())
        if (call.type == BrisalGfx::SpriteBatch::CallType::TEXT)
            out.push_back({call.text, {call.dest.x, call.dest.y}, toPlatform(call.style.textColor)});
    return out;
}

} // namespace Morva::Testing
