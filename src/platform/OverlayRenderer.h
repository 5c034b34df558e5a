#pragma once
// Draws an OverlayQueue into a render target: quads and text in queue order, alpha-blended
// over what the target holds, each call cut to its clip rectangle when it has one. Needs the
// GraphicsDevice.
//
// Calls are drawn in as few GL draws as their clip rectangles allow, each draw binding up to
// eight textures (images and glyph pages) and sampling only those: a long run of one texture (a
// map's cells, a background) is a draw of its own that samples one texture, or none for plain
// rectangles, while short runs (sprites, window parts, texts) share draws. What cannot show is not painted:
// calls that are wholly transparent, outside the target or their clip, or hidden under a large opaque quad
// drawn later in the same frame (a full-screen fade, a background, a letterbox bar). Text is laid out once
// per font, text and size and kept while it is drawn frame after frame: a layout drawn in neither of two
// frames in a row is forgotten. The vertices stream through one buffer that is reused from frame to frame.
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
    // The first half of draw(): lays the calls out as vertices and GL draws for a target of
    // width x height pixels, nothing drawn yet; returns how many GL draws (a clear counted as
    // one) they take (0 without a graphics device).
    int build(const OverlayQueue& queue, int width, int height);
    GlyphAtlas& atlas() { return atlas_; }
    // How many text layouts are kept for the next frames.
    size_t keptLayouts() const { return layouts_.size(); }
    // How many quads (a glyph is one) the last build laid out to be drawn.
    int builtQuads() const { return static_cast<int>(vertices_.size() / 4); }

private:
    // Textures one draw binds at once.
    static constexpr int TEXTURE_UNITS = 8;
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
        std::uint8_t unit; // which of the draw's textures
        std::uint8_t unused[3];
    };
    // Quads in a row with one texture and one clip, and the pixels they cover.
    struct Run {
        unsigned texture;
        std::optional<RectF> clip;
        int firstQuad, quads;
        long pixels;
    };
    struct Batch {
        unsigned textures[TEXTURE_UNITS];
        int units;
        bool plain; // only plain rectangles: nothing to sample
        std::optional<RectF> clip;
        int firstQuad, quads;
    };
    // A program for draws over a number of textures, 0 to TEXTURE_UNITS; made when first used.
    struct Program {
        ShaderProgram shader;
        int viewport = -1;
        bool tried = false;
    };
    // Whole pixels, [left, right) x [top, bottom), top-down.
    struct PixelBox {
        int left, top, right, bottom;
        bool empty() const { return left >= right || top >= bottom; }
        bool contains(const PixelBox& b) const {
            return b.left >= left && b.right <= right && b.top >= top && b.bottom <= bottom;
        }
        PixelBox cut(const PixelBox& b) const; // the pixels of both
    };
    // An opaque axis-aligned quad and the pixels it paints for sure: whatever an earlier call
    // would paint inside them is painted over.
    struct Occluder {
        size_t call;
        PixelBox box;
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

    Program& program(int units);
    // Starts a new run unless the current one has this texture and clip.
    void useTexture(unsigned texture, const std::optional<RectF>& clip);
    // Four corners (top-left, top-right, bottom-right, bottom-left) of the current run, with the
    // proto's colour; box is the pixels it touches.
    void pushQuad(const PointF corners[4], const float uv[4], const Vertex& proto, const PixelBox& box);
    // Joins the runs into draws.
    void makeBatches();
    static Vertex proto(const Color& color);
    // The target's pixels that a clip lets through (all of them without one).
    PixelBox scissorBox(const std::optional<RectF>& clip);
    // The pixels of the target that a quad may touch inside its clip's scissor box: the pixel
    // centres that the corners' bounding box holds.
    PixelBox touched(const PointF corners[4], const PixelBox& scissor) const;
    // True when nothing of a quad that touches the box can show: it is empty (outside the
    // target or the clip), or under an occluder of a later call.
    bool hidden(const PixelBox& box) const;
    // Finds the large opaque quads of the queue, last first, as far back as one covers the
    // whole target.
    void findOccluders(const OverlayQueue& queue);
    void addCall(const QuadCall& call);
    void addCall(const TextCall& call);
    const KeptLayout& layoutOf(const TextCall& call);
    // The layout found last, for the outline copies that repeat a text.
    const KeptLayout* lastLayout_ = nullptr;
    LayoutKeyView lastKey_{nullptr, {}, 0};
    void setScissor(const std::optional<RectF>& clip, const RenderTarget& target) const;
    // Writes the vertices into the stream buffer, which grows only when they do not fit.
    void upload();
    void submit(const RenderTarget& target);

    Program programs_[TEXTURE_UNITS + 1];
    GlHandle vertexArray_, vertexBuffer_, indexBuffer_;
    size_t vertexBytes_ = 0; // what the vertex buffer holds room for
    int indexedQuads_ = 0;   // how many quads the index buffer holds
    std::shared_ptr<Texture> white_;
    GlyphAtlas atlas_;
    std::vector<Vertex> vertices_;
    std::vector<Run> runs_;
    std::vector<Batch> batches_;
    // The frame being built: its size, its occluders in queue order, and the first of them
    // that lies after the call being laid out.
    int width_ = 0, height_ = 0;
    std::vector<Occluder> occluders_;
    size_t nextOccluder_ = 0;
    // The clip whose scissor box was found last, and that box.
    std::optional<RectF> scissorClip_;
    PixelBox scissor_{0, 0, 0, 0};
    // The colour the target is cleared to first, when a plain quad over all of it hides
    // everything queued before it.
    std::optional<Vertex> clear_;
    std::unordered_map<LayoutKey, KeptLayout, LayoutKeyHash, LayoutKeyEqual> layouts_;
    std::uint64_t frame_ = 0;
    std::uint64_t context_ = 0;
};

} // namespace Morva::Platform
