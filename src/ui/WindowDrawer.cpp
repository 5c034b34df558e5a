/*
 * Paints a window of any size from one skin image, cut into four corners, four edges and a middle.
 * The sized Draw() overloads meet in the one with an edge scale, which draws the corners and then
 * either stretches the other five pieces or leaves them to drawRepeat(). Drawing by position alone
 * paints the whole image uncut.
 */
#include "ui/WindowDrawer.h"

#include "host/Graphics.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

namespace {

using Rectangle = BrisalMath::Rectangle;

// src is taken by value, so the mirroring changes only this copy.
void piece(int imgId, const Rectangle& dest, Rectangle src, bool mirrorLR, bool mirrorTB,
           BrisalGfx::ColorValue color) {
    WindowDrawer::CalcSourceRect(src, mirrorLR, mirrorTB);
    Graphics::DrawImage(imgId, dest, src, color, 1);
}

// Skin edges come from the database: the sums are taken in 64 bits so that no edge width overflows.
using Px = long long;

Rectangle rect(Px x, Px y, Px w, Px h) {
    return Rectangle(float(x), float(y), float(w), float(h));
}

// A skin can be tiled only when its image has a middle between the edges in both directions.
bool canTile(const Common::Resource::Window& rom, Px W, Px H) {
    // Also guarantees drawRepeat() a tile step of at least 1, without which its loops would not
    // end.
    return W - rom.left - rom.right > 0 && H - Px(rom.top) - rom.bottom > 0;
}

} // namespace

void WindowDrawer::Draw(Vector2 position, Vector2 windowSize) const {
    Draw(position, windowSize, Vector2(1, 1), White);
}

void WindowDrawer::Draw(Vector2 position, Vector2 windowSize, ColorValue windowColor) const {
    Draw(position, windowSize, Vector2(1, 1), windowColor);
}

void WindowDrawer::Draw(Vector2 position) const {
    Graphics::DrawImage(windowImageId, int(position.x), int(position.y), 1);
}

void WindowDrawer::CalcSourceRect(Rectangle& r, bool isReverseLR, bool isReverseTB) {
    if (isReverseLR) {
        // The start moves to the far edge before the sign flips: x 0 with width 16 becomes x 16
        // with width -16, the same pixels read backwards.
        r.x += r.width;
        r.width = -r.width;
    }
    if (isReverseTB) {
        r.y += r.height;
        r.height = -r.height;
    }
}

void WindowDrawer::Draw(Vector2 position, Vector2 windowSize, Vector2 edgeScale, ColorValue color) const {
    // An image that is not loaded draws nothing.
    if (!window || Graphics::GetRefCount(windowImageId) == 0) return;
    const int id = windowImageId;
    const Px W = Graphics::GetImageWidth(id), H = Graphics::GetImageHeight(id);
    // The size is used without its sign; a negative one only asks for mirroring, noted in lr and
    // tb below.
    const Px aw = Px(std::fabs(windowSize.x)), ah = Px(std::fabs(windowSize.y));
    // A window smaller than the skin image takes half of it from each side.
    const Px L = aw < W ? aw / 2 : window->left, R = aw < W ? aw / 2 : window->right;
    // With a skin 64 high and a window 41 high, T and B are both 20, so one row is left for the
    // middle at scale 1.
    const Px T = ah < H ? ah / 2 : window->top, B = ah < H ? ah / 2 : window->bottom;
    // The scale changes only the drawn edges; the source pieces keep L, R, T and B.
    const Px dL = Px(edgeScale.x * float(L)), dR = Px(edgeScale.x * float(R));
    const Px dT = Px(edgeScale.y * float(T)), dB = Px(edgeScale.y * float(B));
    const Px x0 = Px(position.x), y0 = Px(position.y);
    const bool lr = windowSize.x < 0, tb = windowSize.y < 0;

    // Corners are drawn for every fill type. Mirroring flips each piece in its own place and does
    // not swap the corners.
    piece(id, rect(x0, y0, dL, dT), rect(0, 0, L, T), lr, tb, color);
    piece(id, rect(x0 + aw - dR, y0, dR, dT), rect(W - R, 0, R, T), lr, tb, color);
    piece(id, rect(x0, y0 + ah - dB, dL, dB), rect(0, H - B, L, B), lr, tb, color);
    piece(id, rect(x0 + aw - dR, y0 + ah - dB, dR, dB), rect(W - R, H - B, R, B), lr, tb, color);

    const bool tiled = window->fillType == Window::FillType::FILL_REPEAT;
    if (tiled && canTile(*window, W, H)) {
        drawRepeat(window, id, position, windowSize, color);
        return;
    }
    // A skin whose image has no middle cannot be tiled; it is stretched instead.
    if (!tiled && window->fillType != Window::FillType::FILL_STREATCH) return;
    // Destination sizes subtract the scaled edges, source sizes the unscaled ones. A 64-wide skin
    // with edges of 16 gives sw 32, and a window 200 wide at scale 1 gives mw 168.
    const Px mw = aw - dL - dR, mh = ah - dT - dB, sw = W - L - R, sh = H - T - B;
    piece(id, rect(x0 + dL, y0, mw, dT), rect(L, 0, sw, T), lr, tb, color);
    piece(id, rect(x0, y0 + dT, dL, mh), rect(0, T, L, sh), lr, tb, color);
    piece(id, rect(x0 + dL, y0 + ah - dB, mw, dB), rect(L, H - B, sw, B), lr, tb, color);
    piece(id, rect(x0 + aw - dR, y0 + dT, dR, mh), rect(W - R, T, R, sh), lr, tb, color);
    piece(id, rect(x0 + dL, y0 + dT, mw, mh), rect(L, T, sw, sh), lr, tb, color);
}

void WindowDrawer::drawRepeat(const Window* rom, int imgId, Vector2 position, Vector2 windowSize,
                              ColorValue color) {
    if (!rom || Graphics::GetRefCount(imgId) == 0) return;
    const Px W = Graphics::GetImageWidth(imgId), H = Graphics::GetImageHeight(imgId);
    const Px left = rom->left, right = rom->right, top = rom->top, bottom = rom->bottom;
    const Px x0 = Px(position.x), y0 = Px(position.y);
    const Px w = Px(windowSize.x), h = Px(windowSize.y);
    const Px mw = w - left - right;
    // Without room between the side edges nothing is added to the corners that Draw() has already
    // painted.
    if (mw < 1 || !canTile(*rom, W, H)) return;
    const Px tw = W - left - right, th = H - top - bottom, mh = h - top - bottom;
    // Each piece is drawn at the size it is taken from the image.
    auto draw = [&](Px x, Px y, Px cw, Px ch, Px sx, Px sy) {
        Graphics::DrawImage(imgId, rect(x, y, cw, ch), rect(sx, sy, cw, ch), color, 1);
    };
    for (Px xo = 0; xo < mw; xo += tw) {
        // The last column is cut to fit: with mw 100 and tw 32 the pieces start at 0, 32, 64 and
        // 96, the last 4 wide. Rows are cut the same way.
        const Px cw = std::min(tw, mw - xo);
        draw(x0 + left + xo, y0, cw, top, left, 0);
        draw(x0 + left + xo, y0 + h - bottom, cw, bottom, left, H - bottom);
        for (Px yo = 0; yo < mh; yo += th) {
            const Px ch = std::min(th, mh - yo);
            // The side edges depend only on the row, so the first column draws them; otherwise
            // each would be painted over itself once per column.
            if (xo == 0) {
                draw(x0, y0 + top + yo, left, ch, 0, top);
                draw(x0 + w - right, y0 + top + yo, right, ch, W - right, top);
            }
            draw(x0 + left + xo, y0 + top + yo, cw, ch, left, top);
        }
    }
}

} // namespace Morva::Engine
