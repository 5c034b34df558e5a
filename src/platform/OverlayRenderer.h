#pragma once
// Draws an OverlayQueue into a render target: quads and text in queue order, alpha-blended
// over what the target holds. Needs the GraphicsDevice.
#include "platform/GlyphAtlas.h"
#include "platform/Overlay.h"
#include "platform/RenderTarget.h"
#include "platform/ShaderProgram.h"

#include <cstdint>
#include <memory>

namespace Morva::Platform {

class OverlayRenderer {
public:
    OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    // Draws every call of the queue into the target, then empties the queue.
    void draw(OverlayQueue& queue, const RenderTarget& target);
    GlyphAtlas& atlas() { return atlas_; }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Batch {
        unsigned texture;
        int coverage; // 1: the texture is glyph coverage (GL_R8)
        int first, count;
    };
    void addQuad(const PointF corners[4], const float uv[4], const Color& color, unsigned texture,
                 int coverage);
    void addCall(const QuadCall& call);
    void addCall(const TextCall& call);

    ShaderProgram program_;
    int viewportUniform_ = -1, coverageUniform_ = -1, textureUniform_ = -1;
    GlHandle vertexArray_, vertexBuffer_;
    std::shared_ptr<Texture> white_;
    GlyphAtlas atlas_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::uint64_t context_ = 0;
};

} // namespace Morva::Platform
