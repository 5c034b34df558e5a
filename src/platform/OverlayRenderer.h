#pragma once
// Draws an OverlayQueue into a render target: quads and text in queue order, alpha-blended
// over what the target holds, each call cut to its clip rectangle when it has one. Needs the
// GraphicsDevice.
//
// Calls are drawn in as few GL draws as their clip rectangles allow: each draw binds up to eight
// textures (images and glyph pages) at once. Text is laid out once per font, text and size and
// kept while it is drawn frame after frame: a layout drawn in neither of two frames in a row is
// forgotten.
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
    // The first half of draw(): lays the calls out as vertices and GL draws, nothing drawn yet;
    // returns how many GL draws they take (0 without a graphics device).
    int build(const OverlayQueue& queue);
    GlyphAtlas& atlas() { return atlas_; }
    // How many text layouts are kept for the next frames.
    size_t keptLayouts() const { return layouts_.size(); }

private:
    // Textures one draw binds at once.
    static constexpr int TEXTURE_UNITS = 8;
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
        std::uint8_t unit;     // which of the draw's textures
        std::uint8_t coverage; // 1: the texture is glyph coverage (GL_R8)
        std::uint8_t unused[2];
    };
    struct Batch {
        unsigned textures[TEXTURE_UNITS];
        int units;
        std::optional<RectF> clip;
        int firstQuad, quads;
    };
    // One glyph of a kept layout: its pen position relative to the text's top-left, and where
    // the atlas holds it.
    struct PlacedGlyph {
        float x, baseline;
        GlyphAtlas::Entry entry;
        float uv[4]; // its texels in the atlas page: left, top, right, bottom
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

    // The texture's unit in the current draw; starts a new draw when the clip changes or the
    // draw's units are all taken.
    int unitFor(unsigned texture, const std::optional<RectF>& clip);
    // Four corners (top-left, top-right, bottom-right, bottom-left) of the current draw, with
    // the proto's colour and texture unit.
    void pushQuad(const PointF corners[4], const float uv[4], const Vertex& proto);
    static Vertex proto(const Color& color, int unit, int coverage);
    void addCall(const QuadCall& call);
    void addCall(const TextCall& call);
    const KeptLayout& layoutOf(const TextCall& call);
    // The layout found last, for the outline copies that repeat a text.
    const KeptLayout* lastLayout_ = nullptr;
    LayoutKeyView lastKey_{nullptr, {}, 0};
    void setScissor(const std::optional<RectF>& clip, const RenderTarget& target) const;
    void submit(const RenderTarget& target);

    ShaderProgram program_;
    int viewportUniform_ = -1, texturesUniform_ = -1;
    GlHandle vertexArray_, vertexBuffer_, indexBuffer_;
    int indexedQuads_ = 0; // how many quads the index buffer holds
    std::shared_ptr<Texture> white_;
    GlyphAtlas atlas_;
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::unordered_map<LayoutKey, KeptLayout, LayoutKeyHash, LayoutKeyEqual> layouts_;
    std::uint64_t frame_ = 0;
    std::uint64_t context_ = 0;
};

} // namespace Morva::Platform
