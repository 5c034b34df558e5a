#include "platform/OverlayRenderer.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>
#include <string>

namespace Morva::Platform {
namespace {

const char* vertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aUnit;
uniform vec2 uViewport;
out vec2 vTexCoord;
flat out vec4 vColor;
flat out int vUnit;
void main() {
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
    vUnit = int(aUnit + 0.5);
}
)";

// The fragment shader of a draw over `units` textures (0: plain colour). The software rasteriser
// of a headless run takes every case of a choice among textures for every pixel, so a draw samples
// no more textures than it binds. GLSL 3.30 indexes sampler arrays only with constants: one case a
// texture. Glyph pages read as white with their coverage as alpha (the atlas swizzles them), so
// text and images share the shader.
std::string fragmentShader(int units) {
    std::string s = "#version 330 core\nin vec2 vTexCoord;\nflat in vec4 vColor;\nflat in int vUnit;\n"
                    "out vec4 fragColor;\n";
    if (units == 0) return s + "void main() { fragColor = vColor; }\n";
    s += "uniform sampler2D uTextures[" + std::to_string(units) + "];\nvoid main() {\n    vec4 texel;\n";
    if (units == 1) {
        s += "    texel = texture(uTextures[0], vTexCoord);\n";
    } else {
        s += "    switch (vUnit) {\n";
        for (int u = 0; u < units; ++u) {
            const std::string n = std::to_string(u);
            s += (u + 1 < units ? "    case " + n + ":" : "    default:") + " texel = texture(uTextures[" +
                 n + "], vTexCoord); break;\n";
        }
        s += "    }\n";
    }
    return s + "    fragColor = texel * vColor;\n}\n";
}

// A run of one texture over at least this many pixels, or of at least this many quads, is drawn
// on its own, sampling its one texture (or none, for plain rectangles); shorter runs share draws.
// On the software rasteriser each change of draw copies the whole fragment state, which costs
// about what sampling one texture for a few thousand pixels does, so a run earns a draw of its own
// once a shared draw would take one sample more than this many times.
constexpr long ALONE_PIXELS = 4096;
constexpr int ALONE_QUADS = 64;

// Quads at least this share of the target are looked for as occluders; smaller ones would cost
// more to test against than they save.
constexpr int OCCLUDER_SHARE = 16;
// At most this many occluders a frame, so that testing a quad stays cheap.
constexpr size_t MAX_OCCLUDERS = 8;

// Rounds half away from zero, as std::round, without a call into the maths library; for
// positions on a frame, well inside the range of an int.
float roundHalfAway(float v) {
    return float(v >= 0 ? int(v + 0.5f) : -int(0.5f - v));
}

// The floor and the ceiling of an edge, held to 0..size; a position that is not a number touches
// nothing. Without branches or a call into the maths library: they run for every quad of a frame.
float heldTo(float edge, int size) {
    return std::min(std::max(0.0f, edge), float(size)); // max(0, NaN) is 0
}
int floorHeld(float edge, int size) {
    return int(heldTo(edge, size));
}
int ceilHeld(float edge, int size) {
    const float held = heldTo(edge, size);
    const int whole = int(held);
    return whole + int(float(whole) < held);
}

} // namespace

OverlayRenderer::OverlayRenderer() : context_(GlContext::current()) {
    if (!GlContext::current()) {
        Log::error("overlay: no graphics device");
        return;
    }
    // One program tells whether the device can draw at all; the others come when first needed.
    if (!program(1).shader.valid()) return;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = Texture::fromPixels(1, 1, white);

    GLint previous = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    vertexArray_ = GlHandle::make(GlObject::VertexArray);
    vertexBuffer_ = GlHandle::make(GlObject::Buffer);
    indexBuffer_ = GlHandle::make(GlObject::Buffer);
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    // The element buffer is part of the vertex array's state.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, unit)));
    glBindVertexArray(static_cast<GLuint>(previous));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

OverlayRenderer::Program& OverlayRenderer::program(int units) {
    Program& p = programs_[static_cast<size_t>(units)];
    if (!p.tried) {
        p.tried = true; // a program that fails is logged once, not every frame
        p.shader =
            ShaderProgram("overlay-" + std::to_string(units), vertexShader, fragmentShader(units).c_str());
        p.viewport = p.shader.uniform("uViewport");
        if (p.shader.valid() && units > 0) {
            const GLint bound[TEXTURE_UNITS] = {0, 1, 2, 3, 4, 5, 6, 7};
            p.shader.use();
            glUniform1iv(p.shader.uniform("uTextures"), units, bound);
            glUseProgram(0);
        }
    }
    return p;
}

size_t OverlayRenderer::LayoutKeyHash::operator()(const LayoutKeyView& k) const {
    const size_t h = std::hash<std::string_view>()(k.text);
    return h ^ (std::hash<const void*>()(k.font) * 0x9E3779B97F4A7C15ull) ^ (size_t(unsigned(k.size)) << 7);
}

void OverlayRenderer::useTexture(unsigned texture, const std::optional<RectF>& clip) {
    if (runs_.empty() || runs_.back().texture != texture || runs_.back().clip != clip)
        runs_.push_back({texture, clip, int(vertices_.size() / 4), 0, 0});
}

void OverlayRenderer::pushQuad(const PointF corners[4], const float uv[4], const Vertex& proto,
                               const PixelBox& box) {
    // corners: top-left, top-right, bottom-right, bottom-left; uv: left, top, right, bottom
    const float us[4] = {uv[0], uv[2], uv[2], uv[0]}, vs[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int k = 0; k < 4; ++k) {
        Vertex v = proto;
        v.x = corners[k].x;
        v.y = corners[k].y;
        v.u = us[k];
        v.v = vs[k];
        vertices_.push_back(v);
    }
    Run& run = runs_.back();
    ++run.quads;
    run.pixels += long(box.right - box.left) * (box.bottom - box.top);
}

OverlayRenderer::Vertex OverlayRenderer::proto(const Color& color) {
    const auto byte = [](float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
    return {0, 0, 0, 0, byte(color.r), byte(color.g), byte(color.b), byte(color.a), 0, {0, 0, 0}};
}

OverlayRenderer::PixelBox OverlayRenderer::PixelBox::cut(const PixelBox& b) const {
    return {std::max(left, b.left), std::max(top, b.top), std::min(right, b.right),
            std::min(bottom, b.bottom)};
}

OverlayRenderer::PixelBox OverlayRenderer::scissorBox(const std::optional<RectF>& clip) {
    const PixelBox frame{0, 0, width_, height_};
    if (!clip) return frame;
    // Calls in a row mostly share one clip (the content area).
    if (scissorClip_ == clip) return scissor_;
    // Rounded as setScissor() rounds them.
    const auto edge = [](float v, int size) { return floorHeld(std::round(v), size); };
    scissorClip_ = clip;
    scissor_ = frame.cut({edge(clip->x, width_), edge(clip->y, height_), edge(clip->right(), width_),
                          edge(clip->bottom(), height_)});
    return scissor_;
}

OverlayRenderer::PixelBox OverlayRenderer::touched(const PointF corners[4], const PixelBox& scissor) const {
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (int k = 1; k < 4; ++k) {
        left = std::min(left, corners[k].x);
        right = std::max(right, corners[k].x);
        top = std::min(top, corners[k].y);
        bottom = std::max(bottom, corners[k].y);
    }
    // Pixel k may be touched when its centre k + 0.5 lies inside, the edges counted in.
    const auto first = [](float edge, int size) { return ceilHeld(edge - 0.5f, size); };
    const auto end = [](float edge, int size) { return floorHeld(edge + 0.5f, size); };
    return scissor.cut({first(left, width_), first(top, height_), end(right, width_), end(bottom, height_)});
}

bool OverlayRenderer::hidden(const PixelBox& box) const {
    if (box.empty()) return true;
    for (size_t i = nextOccluder_; i < occluders_.size(); ++i)
        if (occluders_[i].box.contains(box)) return true;
    return false;
}

void OverlayRenderer::findOccluders(const OverlayQueue& queue) {
    occluders_.clear();
    nextOccluder_ = 0;
    const auto& calls = queue.calls();
    const long large = long(width_) * height_ / OCCLUDER_SHARE;
    const PixelBox frame{0, 0, width_, height_};
    for (size_t i = calls.size(); i-- > 0 && occluders_.size() < MAX_OCCLUDERS;) {
        const auto* quad = std::get_if<QuadCall>(&calls[i]);
        // Straight, of an opaque colour and texture: it replaces every pixel it paints.
        if (!quad || quad->rotation != 0 || proto(quad->color).a != 255) continue;
        if (quad->texture ? !quad->texture->usable() || !quad->texture->opaque() : !white_) continue;
        const RectF& d = quad->destination;
        // The pixels whose centres lie strictly inside are painted whatever the rasteriser's
        // rule for edges.
        const auto first = [](float edge, int size) { return floorHeld(edge + 0.5f, size); };
        const auto end = [](float edge, int size) { return ceilHeld(edge - 0.5f, size); };
        const PixelBox box = scissorBox(quad->clip)
                                 .cut({first(d.x, width_), first(d.y, height_), end(d.right(), width_),
                                       end(d.bottom(), height_)});
        if (box.empty() || long(box.right - box.left) * (box.bottom - box.top) < large) continue;
        occluders_.push_back({i, box});
        // Nothing before a quad over the whole target shows.
        if (box.contains(frame)) break;
    }
    std::reverse(occluders_.begin(), occluders_.end());
}

void OverlayRenderer::addCall(const QuadCall& call) {
    // A texture of a device that is gone names nothing any more: its call is left out.
    const Texture* texture = call.texture ? call.texture.get() : white_.get();
    if (!texture || !texture->usable()) return;
    if (call.clip && (call.clip->width <= 0 || call.clip->height <= 0)) return;
    // A fully transparent quad leaves every pixel as it was.
    const Vertex colour = proto(call.color);
    if (colour.a == 0) return;
    const RectF& d = call.destination;
    PointF corners[4] = {{d.x, d.y}, {d.right(), d.y}, {d.right(), d.bottom()}, {d.x, d.bottom()}};
    if (call.rotation != 0) {
        const float c = std::cos(call.rotation), s = std::sin(call.rotation);
        for (PointF& p : corners) {
            const float dx = p.x - call.pivot.x, dy = p.y - call.pivot.y;
            p = {call.pivot.x + dx * c - dy * s, call.pivot.y + dx * s + dy * c};
        }
    }
    const PixelBox box = touched(corners, scissorBox(call.clip));
    if (hidden(box)) return;
    float uv[4] = {call.source.x, call.source.y, call.source.right(), call.source.bottom()};
    if (texture->rowsBottomUp()) {
        uv[1] = 1 - uv[1];
        uv[3] = 1 - uv[3];
    }
    useTexture(texture->glId(), call.clip);
    pushQuad(corners, uv, colour, box);
}

const OverlayRenderer::KeptLayout& OverlayRenderer::layoutOf(const TextCall& call) {
    const int size = FontFace::size26_6(call.pixelSize);
    // An outlined text is the same text nine times in a row.
    if (lastLayout_ && lastKey_ == LayoutKeyView{call.font.get(), call.text, size}) return *lastLayout_;
    auto found = layouts_.find(LayoutKeyView{call.font.get(), call.text, size});
    if (found == layouts_.end()) {
        KeptLayout kept;
        kept.font = call.font;
        const TextLayout layout = call.font->layout(call.text, call.pixelSize);
        kept.glyphs.reserve(layout.glyphs.size());
        for (const ShapedGlyph& g : layout.glyphs) {
            const GlyphAtlas::Entry& e = atlas_.glyph(*g.face, g.glyph, call.pixelSize);
            const float page = static_cast<float>(atlas_.pageSize());
            if (e.page >= 0)
                kept.glyphs.push_back(
                    {g.x,
                     g.baseline,
                     e,
                     {e.x / page, e.y / page, (e.x + e.width) / page, (e.y + e.height) / page}});
        }
        found = layouts_.emplace(LayoutKey{call.font.get(), call.text, size}, std::move(kept)).first;
    }
    found->second.lastFrame = frame_;
    lastLayout_ = &found->second;
    lastKey_ = LayoutKeyView(found->first);
    return found->second;
}

void OverlayRenderer::addCall(const TextCall& call) {
    if (!call.font || call.text.empty()) return;
    if (call.clip && (call.clip->width <= 0 || call.clip->height <= 0)) return;
    const Vertex glyphVertex = proto(call.color);
    if (glyphVertex.a == 0) return;
    const PixelBox scissor = scissorBox(call.clip);
    for (const PlacedGlyph& g : layoutOf(call).glyphs) {
        const GlyphAtlas::Entry& e = g.entry;
        // Whole pixels: the glyph's texels land on the frame's pixels one to one, unblurred.
        const float x = roundHalfAway(call.position.x + g.x) + float(e.left);
        const float y = roundHalfAway(call.position.y + g.baseline) - float(e.top);
        const PointF corners[4] = {{x, y}, {x + e.width, y}, {x + e.width, y + e.height}, {x, y + e.height}};
        const PixelBox box = touched(corners, scissor);
        if (hidden(box)) continue;
        useTexture(atlas_.pageTexture(e.page), call.clip);
        pushQuad(corners, g.uv, glyphVertex, box);
    }
}

void OverlayRenderer::setScissor(const std::optional<RectF>& clip, const RenderTarget& target) const {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Whole pixels of the frame, the rectangle's edges rounded to the nearest; GL counts rows
    // from the bottom.
    const int left = static_cast<int>(std::lround(clip->x)),
              right = static_cast<int>(std::lround(clip->right()));
    const int top = static_cast<int>(std::lround(clip->y)),
              bottom = static_cast<int>(std::lround(clip->bottom()));
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, target.height() - bottom, std::max(0, right - left), std::max(0, bottom - top));
}

int OverlayRenderer::build(const OverlayQueue& queue, int width, int height) {
    vertices_.clear();
    runs_.clear();
    batches_.clear();
    if (!programs_[1].shader.valid() || !GlContext::isCurrent(context_)) return 0;
    ++frame_;
    lastLayout_ = nullptr;
    width_ = width;
    height_ = height;
    scissorClip_.reset();
    findOccluders(queue);
    const auto& calls = queue.calls();
    // Calls before an occluder over the whole target are not even laid out, and a plain one is
    // a clear of the target to its colour, which costs far less than painting it.
    size_t i = 0;
    clear_.reset();
    if (!occluders_.empty() && occluders_.front().box.contains({0, 0, width_, height_})) {
        i = occluders_.front().call;
        const auto& quad = std::get<QuadCall>(calls[i]);
        if (!quad.texture) {
            clear_ = proto(quad.color);
            ++i;
        }
    }
    for (; i < calls.size(); ++i) {
        while (nextOccluder_ < occluders_.size() && occluders_[nextOccluder_].call <= i)
            ++nextOccluder_;
        std::visit([this](const auto& c) { addCall(c); }, calls[i]);
    }
    // Layouts that were drawn neither in this frame nor in the one before are let go.
    std::erase_if(layouts_, [this](const auto& entry) { return entry.second.lastFrame + 1 < frame_; });
    lastLayout_ = nullptr;
    makeBatches();
    if (clear_) return static_cast<int>(batches_.size()) + 1;
    return static_cast<int>(batches_.size());
}

void OverlayRenderer::makeBatches() {
    bool sharing = false; // whether the last draw takes further short runs
    for (const Run& run : runs_) {
        const bool alone = run.quads >= ALONE_QUADS || run.pixels >= ALONE_PIXELS;
        Batch* batch = batches_.empty() ? nullptr : &batches_.back();
        int unit = 0;
        if (batch && sharing && !alone && batch->clip == run.clip) {
            while (unit < batch->units && batch->textures[unit] != run.texture)
                ++unit;
            if (unit == TEXTURE_UNITS) batch = nullptr;
        } else {
            batch = nullptr;
        }
        if (!batch) {
            batches_.push_back({{}, 0, false, run.clip, run.firstQuad, 0});
            batch = &batches_.back();
            unit = 0;
        }
        if (unit == batch->units) batch->textures[batch->units++] = run.texture;
        batch->quads += run.quads;
        sharing = !alone;
        if (unit != 0)
            for (int v = run.firstQuad * 4; v < (run.firstQuad + run.quads) * 4; ++v)
                vertices_[static_cast<size_t>(v)].unit = std::uint8_t(unit);
    }
    // A draw of plain rectangles alone samples nothing.
    const unsigned white = white_ ? white_->glId() : 0;
    for (Batch& batch : batches_)
        batch.plain = batch.units == 1 && batch.textures[0] == white;
}

void OverlayRenderer::draw(OverlayQueue& queue, const RenderTarget& target) {
    if (build(queue, target.width(), target.height()) > 0) submit(target);
    // Only now may the calls let go of their textures: the draws above still read them.
    queue.clear();
}

void OverlayRenderer::upload() {
    const size_t bytes = vertices_.size() * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    // One allocation, given up (orphaned) each frame so that the driver can hand back the same
    // storage once the frame that read it is drawn, instead of a new one of every frame's size.
    if (bytes > vertexBytes_) vertexBytes_ = std::max(bytes, 2 * vertexBytes_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
}

void OverlayRenderer::submit(const RenderTarget& target) {
    target.bind();
    GLint previousArray = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (clear_) {
        // The same bytes as the quad would write: a colour of whole 1/255 steps, fully opaque.
        glClearColor(clear_->r / 255.0f, clear_->g / 255.0f, clear_->b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindVertexArray(vertexArray_.get());
    upload();
    const int quads = static_cast<int>(vertices_.size() / 4);
    if (quads > indexedQuads_) {
        // Two triangles a quad, over its four corners; the buffer only grows.
        indexedQuads_ = std::max(quads, 2 * indexedQuads_);
        std::vector<GLuint> indices;
        indices.reserve(static_cast<size_t>(indexedQuads_) * 6);
        for (GLuint q = 0; q < GLuint(indexedQuads_); ++q)
            for (GLuint corner : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(4 * q + corner);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                     indices.data(), GL_STATIC_DRAW);
    }
    // Only what changes from one draw to the next is set again: each change costs the software
    // rasteriser a copy of its state.
    const std::optional<RectF>* scissor = nullptr;
    int using_ = -1;
    unsigned bound[TEXTURE_UNITS] = {};
    bool viewportSet[TEXTURE_UNITS + 1] = {};
    for (const Batch& batch : batches_) {
        const int units = batch.plain ? 0 : batch.units;
        Program& p = program(units);
        if (!p.shader.valid()) continue;
        if (units != using_) {
            p.shader.use();
            using_ = units;
            if (!viewportSet[units]) {
                glUniform2f(p.viewport, static_cast<float>(target.width()),
                            static_cast<float>(target.height()));
                viewportSet[units] = true;
            }
        }
        if (!scissor || *scissor != batch.clip) {
            setScissor(batch.clip, target);
            scissor = &batch.clip;
        }
        for (int unit = 0; unit < units; ++unit)
            if (bound[unit] != batch.textures[unit]) {
                glActiveTexture(GLenum(GL_TEXTURE0 + unit));
                glBindTexture(GL_TEXTURE_2D, batch.textures[unit]);
                bound[unit] = batch.textures[unit];
            }
        glDrawElements(
            GL_TRIANGLES, batch.quads * 6, GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 * sizeof(GLuint)));
    }
    for (int unit = TEXTURE_UNITS - 1; unit >= 0; --unit)
        if (bound[unit]) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, 0);
        }
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(0);
    glDisable(GL_BLEND);
}

} // namespace Morva::Platform
