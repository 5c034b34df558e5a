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
uniform vec2 uViewport;
out vec2 vTexCoord;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
    vTexCoord = aTexCoord;
    vColor = aColor;
}
)";

const char* fragmentShader = R"(#version 330 core
in vec2 vTexCoord;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uCoverage;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vTexCoord);
    fragColor = uCoverage != 0 ? vec4(vColor.rgb, vColor.a * texel.r) : texel * vColor;
}
)";

} // namespace

OverlayRenderer::OverlayRenderer() : context_(GlContext::current()) {
    if (!GlContext::current()) {
        Log::error("overlay: no graphics device");
        return;
    }
    program_ = ShaderProgram("overlay", vertexShader, fragmentShader);
    viewportUniform_ = program_.uniform("uViewport");
    coverageUniform_ = program_.uniform("uCoverage");
    textureUniform_ = program_.uniform("uTexture");
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = Texture::fromPixels(1, 1, white);

    GLint previous = 0;
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    vertexArray_ = GlHandle::make(GlObject::VertexArray);
    vertexBuffer_ = GlHandle::make(GlObject::Buffer);
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(static_cast<GLuint>(previous));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

size_t OverlayRenderer::LayoutKeyHash::operator()(const LayoutKeyView& k) const {
    const size_t h = std::hash<std::string_view>()(k.text);
    return h ^ (std::hash<const void*>()(k.font) * 0x9E3779B97F4A7C15ull) ^ (size_t(unsigned(k.size)) << 7);
}

void OverlayRenderer::addQuad(const PointF corners[4], const float uv[4], const Color& color,
                              unsigned texture, int coverage, const std::optional<RectF>& clip) {
    // corners: top-left, top-right, bottom-right, bottom-left; uv: left, top, right, bottom
    const Vertex v[4] = {
        {corners[0].x, corners[0].y, uv[0], uv[1], color.r, color.g, color.b, color.a},
        {corners[1].x, corners[1].y, uv[2], uv[1], color.r, color.g, color.b, color.a},
        {corners[2].x, corners[2].y, uv[2], uv[3], color.r, color.g, color.b, color.a},
        {corners[3].x, corners[3].y, uv[0], uv[3], color.r, color.g, color.b, color.a},
    };
    if (batches_.empty() || batches_.back().texture != texture || batches_.back().coverage != coverage ||
        batches_.back().clip != clip)
        batches_.push_back({texture, coverage, clip, static_cast<int>(vertices_.size()), 0});
    for (int index : {0, 1, 2, 0, 2, 3})
        vertices_.push_back(v[index]);
    batches_.back().count += 6;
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
    addQuad(corners, uv, call.color, texture->glId(), 0, call.clip);
}

const OverlayRenderer::KeptLayout& OverlayRenderer::layoutOf(const TextCall& call) {
    const int size = FontFace::size26_6(call.pixelSize);
    auto found = layouts_.find(LayoutKeyView{call.font.get(), call.text, size});
    if (found == layouts_.end()) {
        KeptLayout kept;
        kept.font = call.font;
        const TextLayout layout = call.font->layout(call.text, call.pixelSize);
        kept.glyphs.reserve(layout.glyphs.size());
        for (const ShapedGlyph& g : layout.glyphs) {
            const GlyphAtlas::Entry& e = atlas_.glyph(*g.face, g.glyph, call.pixelSize);
            if (e.page >= 0) kept.glyphs.push_back({g.x, g.baseline, e});
        }
        found = layouts_.emplace(LayoutKey{call.font.get(), call.text, size}, std::move(kept)).first;
    }
    found->second.lastFrame = frame_;
    return found->second;
}

void OverlayRenderer::addCall(const TextCall& call) {
    if (!call.font || call.text.empty()) return;
    if (call.clip && (call.clip->width <= 0 || call.clip->height <= 0)) return;
    const float page = static_cast<float>(atlas_.pageSize());
    for (const PlacedGlyph& g : layoutOf(call).glyphs) {
        const GlyphAtlas::Entry& e = g.entry;
        // Whole pixels: the glyph's texels land on the frame's pixels one to one, unblurred.
        const float x = std::round(call.position.x + g.x) + e.left;
        const float y = std::round(call.position.y + g.baseline) - e.top;
        const PointF corners[4] = {{x, y}, {x + e.width, y}, {x + e.width, y + e.height}, {x, y + e.height}};
        const float uv[4] = {e.x / page, e.y / page, (e.x + e.width) / page, (e.y + e.height) / page};
        addQuad(corners, uv, call.color, atlas_.pageTexture(e.page), 1, call.clip);
    }
}

void OverlayRenderer::setScissor(const std::optional<RectF>& clip, const RenderTarget& target) const {
    if (!clip) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // Whole pixels of the frame, the rectangle's edges rounded to the nearest; GL counts rows
    // from the bottom.
    const int left = static_cast<int>(std::lround(clip->x)), right = static_cast<int>(std::lround(clip->right()));
    const int top = static_cast<int>(std::lround(clip->y)), bottom = static_cast<int>(std::lround(clip->bottom()));
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, target.height() - bottom, std::max(0, right - left), std::max(0, bottom - top));
}

void OverlayRenderer::draw(OverlayQueue& queue, const RenderTarget& target) {
    if (!program_.valid() || !GlContext::isCurrent(context_)) {
        queue.clear();
        return;
    }
    ++frame_;
    vertices_.clear();
    batches_.clear();
    for (const OverlayCall& call : queue.calls())
        std::visit([this](const auto& c) { addCall(c); }, call);
    // Layouts that were drawn neither in this frame nor in the one before are let go.
    std::erase_if(layouts_, [this](const auto& entry) { return entry.second.lastFrame + 1 < frame_; });
    if (vertices_.empty()) {
        queue.clear();
        return;
    }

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
    glUniform1i(textureUniform_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vertexArray_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    const std::optional<RectF>* scissor = nullptr;
    for (const Batch& batch : batches_) {
        if (!scissor || *scissor != batch.clip) {
            setScissor(batch.clip, target);
            scissor = &batch.clip;
        }
        glBindTexture(GL_TEXTURE_2D, batch.texture);
        glUniform1i(coverageUniform_, batch.coverage);
        glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(static_cast<GLuint>(previousArray));
    glUseProgram(0);
    glDisable(GL_BLEND);
    // Only now may the calls let go of their textures: the draws above still read them.
    queue.clear();
}

} // namespace Morva::Platform
