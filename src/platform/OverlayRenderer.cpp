#include "platform/OverlayRenderer.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>

namespace Morva::Platform {
namespace {

const char* vertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUnitCoverage;
uniform vec2 uViewport;
out vec2 vTexCoord;
out vec4 vColor;
flat out int vUnit;
flat out int vCoverage;
void main() {
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
    vUnit = int(aUnitCoverage.x + 0.5);
    vCoverage = int(aUnitCoverage.y + 0.5);
}
)";

// GLSL 3.30 indexes sampler arrays only with constants: one case per texture unit.
const char* fragmentShader = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor;
flat in int vUnit;
flat in int vCoverage;
uniform sampler2D uTextures[8];
out vec4 fragColor;
void main() {
    vec4 texel;
    switch (vUnit) {
    case 0: texel = texture(uTextures[0], vTexCoord); break;
    case 1: texel = texture(uTextures[1], vTexCoord); break;
    case 2: texel = texture(uTextures[2], vTexCoord); break;
    case 3: texel = texture(uTextures[3], vTexCoord); break;
    case 4: texel = texture(uTextures[4], vTexCoord); break;
    case 5: texel = texture(uTextures[5], vTexCoord); break;
    case 6: texel = texture(uTextures[6], vTexCoord); break;
    default: texel = texture(uTextures[7], vTexCoord); break;
    }
    fragColor = vCoverage != 0 ? vec4(vColor.rgb, vColor.a * texel.r) : texel * vColor;
}
)";

// Rounds half away from zero, as std::round, without a call into the maths library; for
// positions on a frame, well inside the range of an int.
float roundHalfAway(float v) {
    return float(v >= 0 ? int(v + 0.5f) : -int(0.5f - v));
}

} // namespace

OverlayRenderer::OverlayRenderer() : context_(GlContext::current()) {
    if (!GlContext::current()) {
        Log::error("overlay: no graphics device");
        return;
    }
    program_ = ShaderProgram("overlay", vertexShader, fragmentShader);
    viewportUniform_ = program_.uniform("uViewport");
    texturesUniform_ = program_.uniform("uTextures");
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
    glVertexAttribPointer(3, 2, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, unit)));
    glBindVertexArray(static_cast<GLuint>(previous));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

size_t OverlayRenderer::LayoutKeyHash::operator()(const LayoutKeyView& k) const {
    const size_t h = std::hash<std::string_view>()(k.text);
    return h ^ (std::hash<const void*>()(k.font) * 0x9E3779B97F4A7C15ull) ^ (size_t(unsigned(k.size)) << 7);
}

int OverlayRenderer::unitFor(unsigned texture, const std::optional<RectF>& clip) {
    // A new draw when the clip changes or the draw's texture units are all taken.
    if (batches_.empty() || batches_.back().clip != clip)
        batches_.push_back({{}, 0, clip, int(vertices_.size() / 4), 0});
    Batch* batch = &batches_.back();
    int unit = 0;
    while (unit < batch->units && batch->textures[unit] != texture)
        ++unit;
    if (unit == batch->units) {
        if (batch->units == TEXTURE_UNITS) {
            batches_.push_back({{}, 0, clip, int(vertices_.size() / 4), 0});
            batch = &batches_.back();
            unit = 0;
        }
        batch->textures[unit] = texture;
        batch->units = unit + 1;
    }
    return unit;
}

void OverlayRenderer::pushQuad(const PointF corners[4], const float uv[4], const Vertex& proto) {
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
    ++batches_.back().quads;
}

OverlayRenderer::Vertex OverlayRenderer::proto(const Color& color, int unit, int coverage) {
    const auto byte = [](float f) { return std::uint8_t(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
    return {0,
            0,
            0,
            0,
            byte(color.r),
            byte(color.g),
            byte(color.b),
            byte(color.a),
            std::uint8_t(unit),
            std::uint8_t(coverage),
            {0, 0}};
}

void OverlayRenderer::addCall(const QuadCall& call) {
    // A texture of a device that is gone names nothing any more: its call is left out.
    const Texture* texture = call.texture ? call.texture.get() : white_.get();
    if (!texture || !texture->usable()) return;
    if (call.clip && (call.clip->width <= 0 || call.clip->height <= 0)) return;
    const RectF& d = call.destination;
    PointF corners[4] = {{d.x, d.y}, {d.right(), d.y}, {d.right(), d.bottom()}, {d.x, d.bottom()}};
    if (call.rotation != 0) {
        const float c = std::cos(call.rotation), s = std::sin(call.rotation);
        for (PointF& p : corners) {
            const float dx = p.x - call.pivot.x, dy = p.y - call.pivot.y;
            p = {call.pivot.x + dx * c - dy * s, call.pivot.y + dx * s + dy * c};
        }
    }
    float uv[4] = {call.source.x, call.source.y, call.source.right(), call.source.bottom()};
    if (texture->rowsBottomUp()) {
        uv[1] = 1 - uv[1];
        uv[3] = 1 - uv[3];
    }
    pushQuad(corners, uv, proto(call.color, unitFor(texture->glId(), call.clip), 0));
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
    Vertex glyphVertex = proto(call.color, 0, 1);
    // Within one call the clip stays, so a page keeps the unit it was given.
    int page = -1;
    for (const PlacedGlyph& g : layoutOf(call).glyphs) {
        const GlyphAtlas::Entry& e = g.entry;
        // Whole pixels: the glyph's texels land on the frame's pixels one to one, unblurred.
        const float x = roundHalfAway(call.position.x + g.x) + float(e.left);
        const float y = roundHalfAway(call.position.y + g.baseline) - float(e.top);
        const PointF corners[4] = {{x, y}, {x + e.width, y}, {x + e.width, y + e.height}, {x, y + e.height}};
        if (e.page != page) {
            glyphVertex.unit = std::uint8_t(unitFor(atlas_.pageTexture(e.page), call.clip));
            page = e.page;
        }
        pushQuad(corners, g.uv, glyphVertex);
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

int OverlayRenderer::build(const OverlayQueue& queue) {
    vertices_.clear();
    batches_.clear();
    if (!program_.valid() || !GlContext::isCurrent(context_)) return 0;
    ++frame_;
    lastLayout_ = nullptr;
    for (const OverlayCall& call : queue.calls())
        std::visit([this](const auto& c) { addCall(c); }, call);
    // Layouts that were drawn neither in this frame nor in the one before are let go.
    std::erase_if(layouts_, [this](const auto& entry) { return entry.second.lastFrame + 1 < frame_; });
    lastLayout_ = nullptr;
    return static_cast<int>(batches_.size());
}

void OverlayRenderer::draw(OverlayQueue& queue, const RenderTarget& target) {
    if (build(queue) > 0) submit(target);
    // Only now may the calls let go of their textures: the draws above still read them.
    queue.clear();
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
    program_.use();
    glUniform2f(viewportUniform_, static_cast<float>(target.width()), static_cast<float>(target.height()));
    const GLint units[TEXTURE_UNITS] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(texturesUniform_, TEXTURE_UNITS, units);
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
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
    const std::optional<RectF>* scissor = nullptr;
    for (const Batch& batch : batches_) {
        if (!scissor || *scissor != batch.clip) {
            setScissor(batch.clip, target);
            scissor = &batch.clip;
        }
        for (int unit = 0; unit < batch.units; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, batch.textures[unit]);
        }
        glDrawElements(
            GL_TRIANGLES, batch.quads * 6, GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(batch.firstQuad) * 6 * sizeof(GLuint)));
    }
    for (int unit = TEXTURE_UNITS - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(0);
    glDisable(GL_BLEND);
}

} // namespace Morva::Platform
