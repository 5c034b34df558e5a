#pragma once
// The queued 2D draw calls as the overlay's calls, without flushing them: in canvas units, through
// the 2D drawing's own conversion (texture sources top-down again, rotations in radians about the
// destination's centre). For layout tests that check quads and texts of the current frame.
#include "host/adapter/ColorValue.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/Overlay.h"

#include <vector>

namespace Morva::Test {

inline std::vector<Platform::OverlayCall> queuedCalls() {
    using BrisalGfx::SpriteBatch;
    std::vector<Platform::OverlayCall> out;
    for (const SpriteBatch::DrawCall& call : SpriteBatch::drawCalls())
        out.push_back(SpriteBatch::toOverlayCall(SpriteBatch::DrawCall(call), {}));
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
