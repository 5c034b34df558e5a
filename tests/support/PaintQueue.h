#pragma once
// The 2D draw calls queued so far, painted over black into a render target as a frame's overlay
// pass paints them, and read back.
#include "host/adapter/SpriteBatch.h"
#include "platform/Image.h"
#include "platform/Overlay.h"
#include "platform/OverlayRenderer.h"
#include "platform/RenderTarget.h"

namespace Morva::Test {

inline Platform::Image paintQueue(Platform::OverlayRenderer& renderer, Platform::RenderTarget& target) {
    target.bind();
    target.clear(0, 0, 0, 1);
    Platform::OverlayQueue queue;
    BrisalGfx::SpriteBatch::DrawAll(queue, target.width(), target.height());
    renderer.draw(queue, target);
    return target.readPixels();
}

} // namespace Morva::Test
