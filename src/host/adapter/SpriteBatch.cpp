#include "host/adapter/SpriteBatch.h"

#include "host/adapter/Font.h"
#include "host/adapter/Render.h"
#include "host/adapter/Texture.h"
#include "platform/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace BrisalGfx {

using Morva::Platform::OverlayQueue;
using Morva::Platform::QuadCall;
using Morva::Platform::RectF;
using Morva::Platform::TextCall;

namespace {
// The 16:9 content area: its height over its width.
constexpr float CONTENT_RATIO = 0.5625f;
// How far the letterbox bars reach beyond the canvas, in canvas units.
constexpr float BAR_SIZE = 256;
// A text's destination: room enough for any line, since text is neither wrapped nor cut to it.
constexpr float TEXT_BOX = 1000;

float toRadians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

Morva::Platform::Color hostColor(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

bool widerThanContent() {
    return float(SpriteBatch::screenHeight()) / float(SpriteBatch::screenWidth()) < CONTENT_RATIO;
}
} // namespace

std::vector<SpriteBatch::DrawCall>& SpriteBatch::drawCallList() {
    static std::vector<DrawCall> calls;
    return calls;
}

// ---- Queueing ----

void SpriteBatch::drawSprite(const Texture& tex, int x, int y, int ofsx, int ofsy, int w, int h, float rot,
                             float u0, float v0, float u1, float v1, float r, float g, float b, float a,
                             int zOrder) {
    DrawCall& call = drawCallList().emplace_back();
    call.tex = tex.obj();
    call.dest = {float(x + ofsx), float(y + ofsy), float(w), float(h)};
    // The host's v runs up from the bottom row.
    call.src = {u0, 1 - v1, u1 - u0, v1 - v0};
    call.col = {r, g, b, a};
    call.rot = rot;
    call.zOrder = zOrder;
}

void SpriteBatch::drawRect(int x, int y, int w, int h, float rot, float r, float g, float b, float a,
                           float scale, int zOrder) {
    DrawCall& call = drawCallList().emplace_back();
    call.dest = {float(x), float(y), float(w), float(h)};
    call.src = {0, 0, 1, 1};
    call.col = {r, g, b, a};
    call.rot = rot;
    call.zOrder = zOrder;
}

void SpriteBatch::drawText(const Font& font, const std::string& text, int x, int y, float r, float g, float b,
                           float a, float scale, int zOrder) {
    DrawCall& call = drawCallList().emplace_back();
    call.type = CallType::TEXT;
    call.text = text;
    call.style.font = Font::defaultFont();
    call.style.fontSize = int(calcScale() * float(font.fontSize) * scale);
    call.style.textColor = {r, g, b, a};
    call.dest = {float(x), float(y), TEXT_BOX, TEXT_BOX};
    call.zOrder = zOrder;
}

// ---- The flush ----

void SpriteBatch::drawLetterBox() {
    const float w = DEFAULT_SCREEN_X, h = DEFAULT_SCREEN_Y;
    SpriteBatch batch;
    if (widerThanContent()) {
        batch.drawRect(int(-BAR_SIZE), 0, int(BAR_SIZE), int(h), 0, 0, 0, 0, 1, 1, 0);
        batch.drawRect(int(w), 0, int(BAR_SIZE), int(h), 0, 0, 0, 0, 1, 1, 0);
    } else {
        batch.drawRect(0, int(-BAR_SIZE), int(w), int(BAR_SIZE), 0, 0, 0, 0, 1, 1, 0);
        batch.drawRect(0, int(h), int(w), int(BAR_SIZE), 0, 0, 0, 0, 1, 1, 0);
    }
}

void SpriteBatch::DrawAll(OverlayQueue& out, int screenWidth, int screenHeight,
                          std::function<void(OverlayQueue&)> before) {
    setScreenSize(screenWidth, screenHeight);
    DrawAll(out, std::move(before));
}

void SpriteBatch::DrawAll(OverlayQueue& out, std::function<void(OverlayQueue&)> before) {
    if (before) before(out);

    // The 3D view fills the content area. Without a camera the 2D drawing is still painted and
    // the queue emptied, so that nothing piles up for a later frame.
    const float ratio = float(sScreenHeight) / float(sScreenWidth);
    if (Morva::Platform::Camera* camera = Render::currentCamera()) {
        if (ratio < CONTENT_RATIO) {
            const float width = ratio / CONTENT_RATIO;
            camera->setRect({0.5f - width / 2, 0, width, 1});
        } else {
            const float height = CONTENT_RATIO / ratio;
            camera->setRect({0, 0.5f - height / 2, 1, height});
        }
    }

    // The bars go over everything else; the calls before them are cut to the content area, which
    // on a very wide (or tall) output the bars alone would not cover.
    std::vector<DrawCall>& queue = drawCallList();
    const std::size_t content = queue.size();
    drawLetterBox();

    // The queue is taken first: a call appended while it is moved waits for the next frame.
    std::vector<DrawCall> calls;
    calls.swap(queue);
    const float scale = calcScale();
    const RectF area = expandDestRect({0, 0, float(DEFAULT_SCREEN_X), float(DEFAULT_SCREEN_Y)});
    const CanvasMapping mapping{scale, sOffsetX, sOffsetY};
    for (std::size_t i = 0; i < calls.size(); ++i)
        out.add(
            toOverlayCall(std::move(calls[i]), mapping, i < content ? std::optional(area) : std::nullopt));
    // The emptied queue keeps its room for the next frame.
    calls.clear();
    if (queue.empty()) queue.swap(calls);
}

Morva::Platform::OverlayCall SpriteBatch::toOverlayCall(DrawCall&& call, const CanvasMapping& m,
                                                        std::optional<RectF> clip) {
    const RectF screen{call.dest.x * m.scale + m.offsetX, call.dest.y * m.scale + m.offsetY,
                       call.dest.width * m.scale, call.dest.height * m.scale};
    if (call.type == CallType::TEXT) {
        TextCall text;
        text.font = std::move(call.style.font);
        text.text = std::move(call.text);
        text.pixelSize = float(call.style.fontSize);
        text.color = hostColor(call.style.textColor);
        text.position = {screen.x, screen.y};
        text.clip = clip;
        return text;
    }
    QuadCall quad;
    quad.texture = std::move(call.tex);
    quad.destination = screen;
    // Back to top-down texture coordinates.
    quad.source = {call.src.x, 1 - call.src.y - call.src.height, call.src.width, call.src.height};
    quad.color = hostColor(call.col);
    if (call.rot != 0) {
        quad.rotation = toRadians(call.rot);
        quad.pivot = {(call.dest.x + call.dest.width / 2) * m.scale + m.offsetX,
                      (call.dest.y + call.dest.height / 2) * m.scale + m.offsetY};
    }
    quad.clip = clip;
    return quad;
}

// ---- The content area ----

void SpriteBatch::setScreenSize(int width, int height) {
    sScreenWidth = std::max(1, width);
    sScreenHeight = std::max(1, height);
}

float SpriteBatch::calcContentWidth() {
    return widerThanContent() ? float(sScreenHeight) / CONTENT_RATIO : float(sScreenWidth);
}

float SpriteBatch::calcContentHeight() {
    return widerThanContent() ? float(sScreenHeight) : float(sScreenWidth) * CONTENT_RATIO;
}

float SpriteBatch::calcScale() {
    return calcContentWidth() / float(DEFAULT_SCREEN_X);
}

RectF SpriteBatch::expandDestRect(RectF d) {
    sOffsetX = (float(sScreenWidth) - calcContentWidth()) * 0.5f;
    sOffsetY = (float(sScreenHeight) - calcContentHeight()) * 0.5f;
    const float s = calcScale();
    return {d.x * s + sOffsetX, d.y * s + sOffsetY, d.width * s, d.height * s};
}

void SpriteBatch::reset() {
    drawCallList().clear();
    sScreenWidth = DEFAULT_SCREEN_X;
    sScreenHeight = DEFAULT_SCREEN_Y;
    sOffsetX = sOffsetY = 0;
}

} // namespace BrisalGfx
