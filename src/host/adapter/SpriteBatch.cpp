#include "host/adapter/SpriteBatch.h"

#include "host/adapter/Font.h"
#include "host/adapter/Texture.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

namespace BrisalGfx {

using Morva::Platform::OverlayCall;
using Morva::Platform::OverlayQueue;
using Morva::Platform::PointF;
using Morva::Platform::QuadCall;
using Morva::Platform::RectF;
using Morva::Platform::TextCall;

namespace {
// The 16:9 content area: its height over its width.
constexpr float CONTENT_RATIO = 0.5625f;

float toRadians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

RectF centreOf(RectF r) {
    return {r.x + r.width / 2, r.y + r.height / 2, 0, 0};
}
} // namespace

void SpriteBatch::drawSprite(const Texture& tex, int x, int y, int ofsx, int ofsy, int w, int h, float rot,
                             float u0, float v0, float u1, float v1, float r, float g, float b, float a,
                             int zOrder) {
    QuadCall call;
    call.texture = tex.obj();
    call.destination = {float(x + ofsx), float(y + ofsy), float(w), float(h)};
    call.source = {u0, v0, u1 - u0, v1 - v0};
    call.color = {r, g, b, a};
    call.rotation = toRadians(rot);
    RectF c = centreOf(call.destination);
    call.pivot = {c.x, c.y};
    sDrawCalls.emplace_back(std::move(call));
}

void SpriteBatch::drawRect(int x, int y, int w, int h, float rot, float r, float g, float b, float a,
                           float scale, int zOrder) {
    QuadCall call; // no texture: a plain rectangle of the colour
    call.destination = {float(x), float(y), float(w), float(h)};
    call.color = {r, g, b, a};
    call.rotation = toRadians(rot);
    RectF c = centreOf(call.destination);
    call.pivot = {c.x, c.y};
    sDrawCalls.emplace_back(std::move(call));
}

void SpriteBatch::drawText(const Font& font, const std::string& text, int x, int y, float r, float g, float b,
                           float a, float scale, int zOrder) {
    TextCall call;
    call.font = Font::defaultFont();
    call.text = text;
    call.pixelSize = float(font.fontSize) * scale; // canvas units until DrawAll maps it
    call.color = {r, g, b, a};
    call.position = {float(x), float(y)};
    sDrawCalls.emplace_back(std::move(call));
}

void SpriteBatch::setScreenSize(int width, int height) {
    sScreenWidth = std::max(1, width);
    sScreenHeight = std::max(1, height);
}

float SpriteBatch::calcContentWidth() {
    float w = float(sScreenWidth), h = float(sScreenHeight);
    return h / w < CONTENT_RATIO ? h / CONTENT_RATIO : w;
}

float SpriteBatch::calcContentHeight() {
    float w = float(sScreenWidth), h = float(sScreenHeight);
    return h / w < CONTENT_RATIO ? h : w * CONTENT_RATIO;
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

void SpriteBatch::DrawAll(OverlayQueue& out, int screenWidth, int screenHeight,
                          std::function<void(OverlayQueue&)> before) {
    setScreenSize(screenWidth, screenHeight);
    DrawAll(out, std::move(before));
}

void SpriteBatch::DrawAll(OverlayQueue& out, std::function<void(OverlayQueue&)> before) {
    if (before) before(out);
    // The queue is taken first: a call appended while it is moved waits for the next frame.
    std::vector<OverlayCall> calls;
    calls.swap(sDrawCalls);
    const float s = calcScale();
    for (auto& call : calls) {
        std::visit(
            [&](auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, QuadCall>) {
                    c.destination = expandDestRect(c.destination);
                    c.pivot = {c.pivot.x * s + sOffsetX, c.pivot.y * s + sOffsetY};
                } else {
                    RectF p = expandDestRect({c.position.x, c.position.y, 0, 0});
                    c.position = {p.x, p.y};
                    c.pixelSize = std::trunc(c.pixelSize * s);
                }
            },
            call);
        out.add(std::move(call));
    }
}

void SpriteBatch::reset() {
    sDrawCalls.clear();
    sScreenWidth = DEFAULT_SCREEN_X;
    sScreenHeight = DEFAULT_SCREEN_Y;
    sOffsetX = sOffsetY = 0;
}

} // namespace BrisalGfx
