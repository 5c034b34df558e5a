#pragma once
// Draws an OverlayQueue into a render target: quads and text in queue order, alpha-blended
// over what the target holds, each call cut to its clip rectangle when it has one. Needs the
// GraphicsDevice.
//
// Text is laid out once per font, text and size and kept while it is drawn frame after frame:
// a layout drawn in neither of two frames in a row is forgotten.
#include "platform/GlyphAtlas.h"
#include "platform/Overlay.h"
#include "platform/RenderTarget.h"
#include "platform/ShaderProgram.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Morva::Platform {

class OverlayRenderer {
public:
    OverlayRenderer();
    OverlayRenderer(const OverlayRenderer&) = delete;
    OverlayRenderer& operator=(const OverlayRenderer&) = delete;

    // Draws every call of the queue into the target, then empties the queue.
    void draw(OverlayQueue& queue, const RenderTarget& target);
    GlyphAtlas& atlas() { return atlas_; }
    // How many text layouts are kept for the next frames.
    size_t keptLayouts() const { return layouts_.size(); }

private:
    struct Vertex {
        float x, y, u, v, r, g, b, a;
    };
    struct Batch {
        unsigned texture;
        int coverage; // 1: the texture is glyph coverage (GL_R8)
        std::optional<RectF> clip;
        int first, count;
    };
    // One glyph of a kept layout: its pen position relative to the text's top-left, and where
    // the atlas holds it.
    struct PlacedGlyph {
        float x, baseline;
        GlyphAtlas::Entry entry;
    };
    struct LayoutKey {
        const Font* font;
        std::string text;
        int size; // 26.6 pixels
    };
    // What a lookup is made with, so that finding a kept layout copies no text.
    struct LayoutKeyView {
        const Font* font;
        std::string_view text;
        int size;
        LayoutKeyView(const Font* f, std::string_view t, int s) : font(f), text(t), size(s) {}
        LayoutKeyView(const LayoutKey& k) : font(k.font), text(k.text), size(k.size) {}
        bool operator==(const LayoutKeyView&) const = default;
    };
    struct LayoutKeyHash {
        using is_transparent = void;
        size_t operator()(const LayoutKeyView& k) const;
    };
    struct LayoutKeyEqual {
        using is_transparent = void;
        bool operator()(const LayoutKeyView& a, const LayoutKeyView& b) const { return a == b; }
    };
    struct KeptLayout {
        std::shared_ptr<Font> font; // keeps the font (and so the key's address) alive
        std::vector<PlacedGlyph> glyphs;
        std::uint64_t lastFrame = 0;
    };

    void addQuad(const PointF corners[4], const float uv[4], const Color& color, unsigned texture,
                 int coverage, const std::optional<RectF>& clip);
    void addCall(const QuadCall& call);
    void addCall(const TextCall& call);
    const KeptLayout& layoutOf(const TextCall& call);
    void setScissor(const std::optional<RectF>& clip, const RenderTarget& target) const;

    ShaderProgram program_;
    int viewportUniform_ = -1, coverageUniform_ = -1, textureUniform_ = -1;
    GlHandle vertexArray_, vertexBuffer_;
    std::shared_ptr<Texture> white_;
    GlyphAtlas atlas_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::unordered_map<LayoutKey, KeptLayout, LayoutKeyHash, LayoutKeyEqual> layouts_;
    std::uint64_t frame_ = 0;
    std::uint64_t context_ = 0;
};

} // namespace Morva::Platform
