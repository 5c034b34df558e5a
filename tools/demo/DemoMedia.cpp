/*
 * Draws the demo's pictures pixel by pixel and computes its sounds from sine waves, with no state
 * kept between calls, so the same arguments give the same result. Simple pictures are built from
 * hard-edged rectangles and ellipses that overwrite what lies below; the button, bubble and slash
 * sheets go through Canvas, which blends soft-edged shapes given as distance functions. In both
 * ways later paint covers earlier paint, so the order of the calls is part of the drawing. Sounds
 * are made as float samples by tone and tune, and encodeSound hands them to libsndfile, whose
 * callbacks collect the encoded bytes in a MemoryFile. An empty byte vector is its sign of
 * failure.
 */
#include "demo/DemoMedia.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace Morva::Demo {

namespace {

// A factor above 1 lightens and below 1 darkens; alpha is kept. The clamp is needed before the
// cast: 230 at 1.25 gives 287.5, which does not fit a byte and becomes 255.
Rgba8 shade(Rgba8 c, float f) {
    auto ch = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(v * f, 0.0f, 255.0f)); };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

void fillRect(Image& img, int x0, int y0, int w, int h, Rgba8 c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            img.setPixel(x, y, c);
}

// The box of candidate pixels is rounded outward or inward by the casts, and the test below
// decides.
void fillEllipse(Image& img, float cx, float cy, float rx, float ry, Rgba8 c) {
    for (int y = static_cast<int>(cy - ry); y <= static_cast<int>(cy + ry); ++y)
        for (int x = static_cast<int>(cx - rx); x <= static_cast<int>(cx + rx); ++x) {
            // Measured from the pixel's centre, hence the half. With cx 8 and rx 5.5 the middle
            // rows cover x 3 to 12, evenly on both sides of 8; without the half the shape would
            // lean to one side.
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) img.setPixel(x, y, c);
        }
}

// A small repeatable noise, so that the files are the same on every build.
float noise(int x, int y, int seed) {
    // The casts to unsigned come before the products, since these overflow for small coordinates
    // already: unsigned arithmetic wraps by rule, signed overflow would be undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2147483647u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits over 65535 give a value from 0 to 1, both ends included.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

} // namespace

// ---- Pictures ----

Image windowSkin(int size, int border, Rgba8 frame, Rgba8 fill) {
    Image img(size, size);
    const float r = static_cast<float>(border);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance into the frame from the nearest edge, with rounded corners.
            const float dx = std::max(0.0f, r - std::min(x + 0.5f, size - x - 0.5f));
            // Both distances are zero in the middle of the skin and grow toward an edge. Along a
            // straight side just one of them counts; in a corner both do, which makes the
            // rounding. With border 16, the corner pixel has 15.5 twice, about 21.9 together, and
            // is skipped.
            const float dy = std::max(0.0f, r - std::min(y + 0.5f, size - y - 0.5f));
            const float outside = std::hypot(dx, dy);
            if (outside > r) continue;
            // The frame is three pixels wide: with border 16, x = 2 lies 13.5 into the border and
            // is frame, x = 3 lies 12.5 and is fill. The fill darkens by up to a quarter toward
            // the bottom.
            const bool edge = outside > r - 3.0f || std::min({x, y, size - 1 - x, size - 1 - y}) < 3;
            img.setPixel(x, y, edge ? frame : shade(fill, 1.0f - 0.25f * y / size));
        }
    return img;
}

// Two cells of 16 x 16: a full dot, then a hollow one.
Image pageMarks() {
    Image img(32, 16);
    const Rgba8 white{255, 255, 255, 255};
    fillEllipse(img, 8, 8, 5.5f, 5.5f, white);
    fillEllipse(img, 24, 8, 5.5f, 5.5f, white);
    // The transparent ellipse overwrites the white instead of blending with it, which cuts the
    // hole and leaves a ring two pixels wide.
    fillEllipse(img, 24, 8, 3.5f, 3.5f, {0, 0, 0, 0});
    return img;
}

// A triangle pointing left: row 16 runs from x = 4 to 19, and a row further up or down starts one
// pixel later, until row 1 has just x = 19 and row 0 nothing.
Image pageArrow() {
    Image img(24, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x)
            if (x >= 4 + std::abs(y - 16) && x < 20) img.setPixel(x, y, {255, 240, 160, 255});
    return img;
}

// Two cells of 16 x 16 with the same triangle pointing down, the second two pixels lower. The rows
// narrow from 12 pixels by two at a time; from y = 6 the inner loop has nothing left to draw.
Image messageWaitMark() {
    Image img(32, 16);
    for (int cell = 0; cell < 2; ++cell)
        for (int y = 0; y < 8; ++y)
            for (int x = y; x < 12 - y; ++x)
                img.setPixel(cell * 16 + 2 + x, 4 + cell * 2 + y, {255, 255, 255, 255});
    return img;
}

// Lays out the walking frames from left to right and the four directions from top to bottom, each
// cell w x h. Boots come first, then body, head and hair, so that each part overlaps the one
// before.
Image characterSheet(int columns, int w, int h, Rgba8 body, Rgba8 hair) {
    Image img(columns * w, 4 * h);
    const Rgba8 skin{240, 200, 160, 255}, eye{30, 30, 40, 255}, boot{70, 50, 40, 255};
    for (int dir = 0; dir < 4; ++dir)
        for (int frame = 0; frame < columns; ++frame) {
            const int x0 = frame * w, y0 = dir * h;
            // The step moves the boots in opposite ways: at -2 they stand apart, at 2 they overlap
            // by two pixels, and frame 1 is the neutral stance. A sheet of one column therefore
            // has the wide stance of frame 0.
            const int step = frame == 1 ? 0 : (frame == 0 ? -2 : 2);
            fillRect(img, x0 + w / 2 - 6 + step, y0 + h - 10, 5, 9, boot);
            fillRect(img, x0 + w / 2 + 1 - step, y0 + h - 10, 5, 9, boot);
            fillEllipse(img, x0 + w / 2.0f, y0 + h * 0.62f, w * 0.3f, h * 0.25f, body);
            // Both radii come from the width, so the head stays round whatever the cell's height.
            fillEllipse(img, x0 + w / 2.0f, y0 + h * 0.3f, w * 0.3f, w * 0.3f, skin);
            fillEllipse(img, x0 + w / 2.0f, y0 + h * 0.22f, w * 0.32f, w * 0.18f, hair);
            // Rows: down (facing the viewer), left, right, up.
            if (dir == 0) {
                fillRect(img, x0 + w / 2 - 5, y0 + h * 3 / 10, 2, 3, eye);
                fillRect(img, x0 + w / 2 + 3, y0 + h * 3 / 10, 2, 3, eye);
            } else if (dir == 1) {
                fillRect(img, x0 + w / 2 - 6, y0 + h * 3 / 10, 2, 3, eye);
            } else if (dir == 2) {
                fillRect(img, x0 + w / 2 + 4, y0 + h * 3 / 10, 2, 3, eye);
            } else {
                // Seen from behind, a second patch of hair hides the face, and no eyes are drawn.
                fillEllipse(img, x0 + w / 2.0f, y0 + h * 0.3f, w * 0.3f, w * 0.26f, hair);
            }
        }
    return img;
}

// The mood picks the mouth from four bends, and mood 2 also gets brows. Positions scale with the
// size, while the strokes of mouth and brows keep their pixel width.
Image facePicture(int size, int mood, Rgba8 skin, Rgba8 hair) {
    Image img(size, size, {40, 44, 64, 255});
    const float s = static_cast<float>(size);
    fillEllipse(img, s / 2, s * 0.55f, s * 0.34f, s * 0.4f, skin);
    fillEllipse(img, s / 2, s * 0.3f, s * 0.38f, s * 0.2f, hair);
    const Rgba8 dark{30, 30, 40, 255};
    fillEllipse(img, s * 0.38f, s * 0.52f, s * 0.04f, s * 0.05f, dark);
    fillEllipse(img, s * 0.62f, s * 0.52f, s * 0.04f, s * 0.05f, dark);
    // The mouth: a curve whose bend tells the mood.
    const float bend[] = {0.0f, 0.06f, -0.03f, -0.06f};
    for (int i = -10; i <= 10; ++i) {
        const float t = i / 10.0f;
        // The bend is full in the middle and zero at both ends. As y grows downward, a positive
        // bend is a smile: at size 96 and mood 1 the ends lie at y 69 and the middle at 74. The
        // mask keeps the index within the four bends.
        const float y = s * (0.72f + bend[mood & 3] * (1 - t * t));
        fillRect(img, static_cast<int>(s / 2 + t * s * 0.12f), static_cast<int>(y), 2, 2, dark);
    }
    if (mood == 2) { // anger: slanted brows
        for (int i = 0; i < 8; ++i) {
            // Both brows drop one pixel in three on their way to the middle of the face, the left
            // one drawn rightward and the right one leftward.
            img.setPixel(static_cast<int>(s * 0.32f) + i, static_cast<int>(s * 0.43f) + i / 3, dark);
            img.setPixel(static_cast<int>(s * 0.68f) - i, static_cast<int>(s * 0.43f) + i / 3, dark);
        }
    }
    return img;
}

Image splashPicture(int w, int h) {
    Image img(w, h);
    fillRect(img, 0, 0, w, h, {24, 30, 56, 255});
    fillEllipse(img, w * 0.5f, h * 0.45f, h * 0.28f, h * 0.28f, {250, 190, 90, 255});
    // Painted after the disc, the water hides its lower part: the disc reaches down to 0.73 of the
    // height, the water begins at 0.62. Taking the height from the same rounded value makes the
    // band end exactly at the bottom edge.
    fillRect(img, 0, static_cast<int>(h * 0.62f), w, h - static_cast<int>(h * 0.62f), {40, 90, 150, 255});
    // Bars of light on the water. Each starts 0.02 of the width further right and is 0.04
    // narrower, so they stay centred: the first spans 0.3 to 0.7, the last 0.38 to 0.62.
    for (int i = 0; i < 5; ++i)
        fillRect(img, static_cast<int>(w * (0.3f + 0.02f * i)), static_cast<int>(h * (0.66f + 0.06f * i)),
                 static_cast<int>(w * (0.4f - 0.04f * i)), 3, {250, 190, 90, 255});
    return img;
}

// Each prop fills one cell of 48 x 64, the same size as the still pictures of the game-flow
// events.
Image propPicture(PropKind kind) {
    constexpr int w = 48, h = 64;
    switch (kind) {
    case PropKind::GUIDE: {
        // A robed figure with a staff: one frame of the hero's shape in other colours.
        Image img = characterSheet(1, w, h, {150, 40, 60, 255}, {220, 220, 220, 255});
        // characterSheet makes four rows even for one column, so the top one, facing the viewer,
        // is copied out into a picture of a single cell.
        Image one(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                one.setPixel(x, y, img.pixel(x, y));
        fillRect(one, 40, 10, 3, 52, {110, 80, 40, 255});
        return one;
    }
    case PropKind::CHEST_CLOSED:
    case PropKind::CHEST_OPEN: {
        Image img(w, h);
        const Rgba8 wood{140, 90, 40, 255}, band{210, 180, 60, 255};
        fillRect(img, 6, 34, 36, 26, wood);
        fillRect(img, 6, 44, 36, 3, band);
        // The closed lid ends at y = 33, where the box begins at 34. The open lid stands higher
        // and darker, with a gap below it and a dark strip for the inside.
        if (kind == PropKind::CHEST_CLOSED) {
            fillRect(img, 6, 22, 36, 12, shade(wood, 1.15f));
            fillRect(img, 21, 30, 6, 8, band);
        } else {
            fillRect(img, 6, 8, 36, 14, shade(wood, 0.8f));
            fillRect(img, 9, 34, 30, 4, {30, 20, 10, 255});
        }
        return img;
    }
    case PropKind::DOOR: {
        Image img(w, h);
        fillRect(img, 4, 4, 40, 60, {90, 80, 80, 255});
        fillRect(img, 10, 12, 28, 52, {120, 70, 30, 255});
        fillEllipse(img, 32, 40, 2.5f, 2.5f, {230, 200, 80, 255});
        return img;
    }
    }
    // Reached for a value outside the cases above; the caller still gets a picture of the usual
    // size.
    return Image(w, h);
}

Image iconSheet(int columns, int rows) {
    constexpr int cell = 32;
    Image img(columns * cell, rows * cell);
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < columns; ++col) {
            // The running number sets both colour and shape, so a cell's icon depends on the
            // number of columns too.
            const int n = row * columns + col;
            // The remainder is at most 175, so a channel stays within 80 to 255 and fits its byte.
            // For n = 4 red is 80 + 212 % 176 = 116.
            const Rgba8 c{static_cast<std::uint8_t>(80 + (n * 53) % 176),
                          static_cast<std::uint8_t>(80 + (n * 97) % 176),
                          static_cast<std::uint8_t>(80 + (n * 31) % 176), 255};
            const float cx = col * cell + 16.0f, cy = row * cell + 16.0f;
            switch (n % 4) {
            case 0:
                fillEllipse(img, cx, cy, 11, 11, c);
                break;
            case 1:
                fillRect(img, col * cell + 6, row * cell + 6, 20, 20, c);
                break;
            case 2:
                // A triangle standing on its base: row y is y + 1 pixels wide and starts half of
                // that to the left of the centre.
                for (int y = 0; y < 22; ++y)
                    fillRect(img, static_cast<int>(cx) - y / 2, row * cell + 5 + y, y + 1, 1, c);
                break;
            default:
                fillRect(img, col * cell + 14, row * cell + 4, 4, 24, c);
                fillRect(img, col * cell + 4, row * cell + 14, 24, 4, c);
                break;
            }
        }
    return img;
}

// The pattern chooses what lies over the grain: 1 waves, 2 bricks, 3 dark stripes; other values
// leave the grain alone.
Image terrainChip(Rgba8 colour, int pattern) {
    constexpr int size = 48;
    Image img(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Brightness varies from 0.85 to 1.15. The colour is part of the seed, so chips of
            // different colours do not usually share their grain.
            float f = 0.85f + 0.3f * noise(x, y, colour.r + colour.g * 3 + pattern);
            if (pattern == 1) f *= 0.9f + 0.15f * std::sin((x + 6 * std::sin(y / 6.0f)) / 4.0f);
            // Joints replace the grain with a flat dark tone. A course is 12 rows high and the
            // upright joints are 24 apart, shifted by 12 from course to course: x = 0 and 24 in
            // the first, 12 and 36 in the second. Both steps divide 48, so the bricks go on across
            // neighbouring chips.
            if (pattern == 2 && (y % 12 == 0 || (x + (y / 12) * 12) % 24 == 0)) f = 0.55f;
            if (pattern == 3 && y % 16 < 3) f = 0.6f;
            img.setPixel(x, y, shade(colour, f));
        }
    return img;
}

// Frames run across and parts run down. Part 0 has the plain colour; the parts below are darker,
// 0.65 for part 1 and 0.55 for part 2, with a dark line every 16 rows.
Image chipSheet(Rgba8 colour, int pattern, int frames, int parts) {
    constexpr int size = 48;
    Image sheet(frames * size, parts * size);
    for (int part = 0; part < parts; ++part)
        for (int frame = 0; frame < frames; ++frame) {
            // The tile depends on the part alone, so the frames of a row show the same grain,
            // merely shifted.
            const Image tile = terrainChip(part == 0 ? colour : shade(colour, 0.75f - 0.1f * part), pattern);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    // Each frame slides the tile by 16 pixels with wrap-around. Three frames make
                    // a full round, as the next shift would be 48, which is 0 again.
                    Rgba8 c = tile.pixel((x + 16 * frame) % size, y);
                    if (part > 0 && y % 16 == 0) c = shade(c, 0.7f);
                    sheet.setPixel(frame * size + x, part * size + y, c);
                }
        }
    return sheet;
}

Image fountainWater() {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The 64 keeps the left side of % from going negative: x - y falls to -63, and a
            // negative remainder would pass the test and turn large areas into ripple. Both
            // periods divide 64, so the ripples meet across the picture's edges.
            const bool ripple = (x + y) % 16 < 3 || (x - y + 64) % 32 < 2;
            img.setPixel(x, y,
                         ripple ? Rgba8{200, 230, 255, 255}
                                : shade({50, 120, 210, 255}, 0.9f + 0.2f * noise(x, y, 7)));
        }
    return img;
}

// Eight frames in two rows of four, each 32 x 32.
Image fountainLamp() {
    Image img(128, 64, {60, 50, 40, 255});
    for (int frame = 0; frame < 8; ++frame) {
        const int x0 = (frame % 4) * 32, y0 = (frame / 4) * 32;
        // The flame grows and shrinks over the frames as 4, 6, 8, 10, 10, 8, 6, 4, so the last
        // frame leads back into the first. With its glow it reaches 13 at most and stays inside
        // the cell's half of 16.
        const float r = 4.0f + 2.0f * static_cast<float>(frame < 4 ? frame : 7 - frame);
        fillEllipse(img, x0 + 16.0f, y0 + 16.0f, r + 3, r + 3, {250, 170, 60, 255});
        fillEllipse(img, x0 + 16.0f, y0 + 16.0f, r, r, {255, 240, 170, 255});
    }
    return img;
}

Image signBoard() {
    Image img(96, 48, {150, 105, 60, 255});
    for (int y = 0; y < 48; y += 12)
        fillRect(img, 0, y, 96, 1, {100, 70, 40, 255});
    // The shaft ends where the head begins at x = 64. The head's columns shrink from 24 pixels to
    // 2, so the arrow points right.
    fillRect(img, 20, 21, 44, 6, {245, 240, 225, 255});
    for (int i = 0; i < 12; ++i)
        fillRect(img, 64 + i, 12 + i, 2, 24 - 2 * i, {245, 240, 225, 255});
    return img;
}

Image monsterPicture(int size, Rgba8 body, int horns) {
    Image img(size, size);
    const float s = static_cast<float>(size);
    // Horns come before the body, which then covers their roots.
    for (int i = 0; i < horns; ++i) {
        // Spreads the horns evenly from 0.3 to 0.7 of the width: three stand at 0.3, 0.5 and 0.7.
        // The max avoids a division by zero for a single horn, which stands at 0.3.
        const float hx = s * (0.3f + 0.4f * i / std::max(1, horns - 1));
        fillEllipse(img, hx, s * 0.3f, s * 0.05f, s * 0.14f, shade(body, 0.6f));
    }
    fillEllipse(img, s / 2, s * 0.62f, s * 0.42f, s * 0.34f, body);
    fillEllipse(img, s / 2, s * 0.7f, s * 0.3f, s * 0.18f, shade(body, 1.25f));
    fillEllipse(img, s * 0.38f, s * 0.52f, s * 0.07f, s * 0.09f, {255, 255, 255, 255});
    fillEllipse(img, s * 0.62f, s * 0.52f, s * 0.07f, s * 0.09f, {255, 255, 255, 255});
    fillEllipse(img, s * 0.39f, s * 0.54f, s * 0.03f, s * 0.04f, {20, 20, 20, 255});
    fillEllipse(img, s * 0.61f, s * 0.54f, s * 0.03f, s * 0.04f, {20, 20, 20, 255});
    return img;
}

namespace {

// Shapes as signed distances (negative inside), painted with a one-pixel soft edge.
struct Canvas {
    // Held by reference, so the image must outlive the canvas.
    Image& img;
    int x0, y0, w, h; // the cell painted into

    // Calls the shape for each pixel of the cell with coordinates counted from the cell's own
    // corner. Nothing is painted outside the cell, so a shape that is too large is cut off instead
    // of running into its neighbour.
    template <class Sdf> void paint(Sdf sdf, Rgba8 c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                // A pixel half a unit or more inside is fully covered, one on the outline half,
                // one half a unit outside not at all.
                const float cover = std::clamp(0.5f - sdf(x + 0.5f - x0, y + 0.5f - y0), 0.0f, 1.0f);
                if (cover <= 0) continue;
                const Rgba8 d = img.pixel(x, y);
                const float sa = c.a / 255.0f * cover, da = d.a / 255.0f;
                // Colours are stored without their alpha multiplied in, so the blend divides by
                // the resulting alpha. White at half cover over an empty pixel stays 255 with
                // alpha 128, and soft edges do not turn grey. The colour given needs an alpha
                // above zero, or an empty pixel below would make this a division by zero.
                const float oa = sa + da * (1 - sa);
                auto mix = [&](std::uint8_t s, std::uint8_t t) {
                    return static_cast<std::uint8_t>(std::lround((s * sa + t * da * (1 - sa)) / oa));
                };
                img.setPixel(x, y,
                             {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b),
                              static_cast<std::uint8_t>(std::lround(oa * 255))});
            }
    }
};

auto circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}
// The stroke is centred on the radius: half the width lies inside it and half outside.
auto ring(float cx, float cy, float r, float width) {
    return [=](float x, float y) { return std::abs(std::hypot(x - cx, y - cy) - r) - width / 2; };
}
auto segment(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        // The nearest point on the line, held between the two ends, which gives the stroke round
        // caps. The ends must differ, since the squared length is the divisor.
        const float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - dx * t, py - dy * t) - width / 2;
    };
}
// hw and hh are half the full size, with the rounding included. The first term measures outside
// the corners, the second inside the box: at the centre of a box with 22, 24 and 12 the sum is 0 -
// 10 - 12 = -22, the distance to the nearer side.
auto roundBox(float cx, float cy, float hw, float hh, float r) {
    return [=](float x, float y) {
        const float qx = std::abs(x - cx) - hw + r, qy = std::abs(y - cy) - hh + r;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

constexpr Rgba8 kBody{255, 255, 255, 255};
constexpr Rgba8 kSymbol{30, 34, 48, 255};

// A button face: a white disc with a dark rim.
void buttonDisc(Canvas& c, float cx, float cy, float r) {
    c.paint(circle(cx, cy, r), kBody);
    // The rim covers r - 3.5 to r - 0.5 and so stays within the disc. Its width is in pixels and
    // does not scale with the cell.
    c.paint(ring(cx, cy, r - 2, 3), kSymbol);
}

} // namespace

// Six square cells in a row, indexed from 0. The measures are written for a cell of 128 and scaled
// by s.
Image controllerParts(int cell) {
    Image img(cell * 6, cell);
    const float s = cell / 128.0f, m = cell / 2.0f;
    auto at = [&](int index) { return Canvas{img, index * cell, 0, cell, cell}; };

    Canvas stick = at(0); // a ring with an arrow head at each of the four sides
    stick.paint(circle(m, m, 58 * s), {255, 255, 255, 90});
    stick.paint(ring(m, m, 56 * s, 6 * s), kBody);
    for (int k = 0; k < 4; ++k) {
        // The directions are right, up, left and down for k from 0 to 3; up is negative because y
        // grows downward.
        const float ux = k == 0 ? 1.0f : k == 2 ? -1.0f : 0.0f, uy = k == 1 ? -1.0f : k == 3 ? 1.0f : 0.0f;
        const float tipX = m + ux * 46 * s, tipY = m + uy * 46 * s;
        const float baseX = m + ux * 36 * s, baseY = m + uy * 36 * s;
        // (-uy, ux) is the direction turned by a quarter, so the two strokes run from the tip to
        // either side of the base. For k = 0 they go from (46, 0) to (36, 8) and (36, -8), scaled
        // and counted from the centre.
        stick.paint(segment(tipX, tipY, baseX - uy * 8 * s, baseY + ux * 8 * s, 4 * s), kBody);
        stick.paint(segment(tipX, tipY, baseX + uy * 8 * s, baseY - ux * 8 * s, 4 * s), kBody);
    }

    Canvas check = at(1); // decide: a disc with a tick
    buttonDisc(check, m, m, 46 * s);
    check.paint(segment(m - 22 * s, m + 2 * s, m - 6 * s, m + 18 * s, 9 * s), kSymbol);
    check.paint(segment(m - 6 * s, m + 18 * s, m + 24 * s, m - 18 * s, 9 * s), kSymbol);

    // The menu and camera buttons sit with their centre on a screen corner: their symbols are
    // in the quarter that shows.
    Canvas menu = at(2);
    // The three bars lie in the lower left quarter, which suits a button centred on the top right
    // corner of the screen. The camera's symbol below lies in the lower right quarter, for the top
    // left corner.
    buttonDisc(menu, m, m, 60 * s);
    for (int i = 0; i < 3; ++i) {
        const float y = m + (14 + i * 12) * s;
        menu.paint(segment(m - 42 * s, y, m - 16 * s, y, 6 * s), kSymbol);
    }

    Canvas camera = at(3);
    buttonDisc(camera, m, m, 60 * s);
    camera.paint(roundBox(m + 30 * s, m + 30 * s, 18 * s, 12 * s, 3 * s), kSymbol);
    camera.paint(roundBox(m + 26 * s, m + 16 * s, 6 * s, 4 * s, 1 * s), kSymbol);
    // The lens is a white disc over the dark body and a dark one over that, so these two must
    // follow the body.
    camera.paint(circle(m + 30 * s, m + 30 * s, 8 * s), kBody);
    camera.paint(circle(m + 30 * s, m + 30 * s, 4 * s), kSymbol);

    Canvas knob = at(4); // the stick's knob
    knob.paint(circle(m, m, 28 * s), kBody);
    knob.paint(ring(m, m, 20 * s, 3 * s), {170, 176, 190, 255});

    Canvas dash = at(5); // dash: a disc with a double chevron
    buttonDisc(dash, m, m, 34 * s);
    for (int i = 0; i < 2; ++i) {
        const float x = m - 12 * s + i * 14 * s;
        dash.paint(segment(x, m - 12 * s, x + 10 * s, m, 6 * s), kSymbol);
        dash.paint(segment(x + 10 * s, m, x, m + 12 * s, 6 * s), kSymbol);
    }
    return img;
}

// One row, twelve cells wide, with parts of unequal width: four cells, three times two, then twice
// one. The measures are written for a cell of 64. In a part two cells wide the middle is at x =
// cellB, not m.
Image controllerPartsB(int cellB) {
    Image img(cellB * 12, cellB);
    const float s = cellB / 64.0f, m = cellB / 2.0f;

    Canvas track{img, 0, 0, cellB * 4, cellB}; // a rounded track with an arrow head at each end
    const float tw = cellB * 2.0f, right = 2 * tw;
    // The corner radius equals half the height, which makes the ends of the track half circles.
    track.paint(roundBox(tw, m, tw - 4 * s, 14 * s, 14 * s), kBody);
    track.paint(segment(26 * s, m - 7 * s, 18 * s, m, 4 * s), kSymbol);
    track.paint(segment(18 * s, m, 26 * s, m + 7 * s, 4 * s), kSymbol);
    track.paint(segment(right - 26 * s, m - 7 * s, right - 18 * s, m, 4 * s), kSymbol);
    track.paint(segment(right - 18 * s, m, right - 26 * s, m + 7 * s, 4 * s), kSymbol);

    Canvas knob{img, cellB * 4, 0, cellB * 2, cellB}; // the slider's knob: a pill
    knob.paint(roundBox(cellB, m, 22 * s, 24 * s, 12 * s), kBody);
    for (int i = -1; i <= 1; ++i)
        knob.paint(segment(cellB + i * 8 * s, m - 10 * s, cellB + i * 8 * s, m + 10 * s, 3 * s), kSymbol);

    Canvas mode{img, cellB * 6, 0, cellB * 2, cellB}; // camera mode: a wide key with an eye
    mode.paint(roundBox(cellB, m, 58 * s, 26 * s, 12 * s), kBody);
    // Dividing x by 1.8 stretches a circle of 11 into an ellipse 19.8 wide on each side. This is
    // not a true distance, so the soft edge is wider at the left and right ends than at the top.
    mode.paint([=](float x, float y) { return std::hypot((x - cellB) / 1.8f, y - m) - 11 * s; }, kSymbol);
    mode.paint(circle(cellB, m, 7 * s), kBody);
    mode.paint(circle(cellB, m, 4 * s), kSymbol);

    // For the arrow, max keeps the points that are in the ring and outside the cut-out. min(x -
    // cellB, m - y) is positive just where a point is both right of the centre and above it, so
    // that quarter is dropped.
    Canvas reset{img, cellB * 8, 0, cellB * 2, cellB}; // camera reset: a key with a turning arrow
    reset.paint(roundBox(cellB, m, 58 * s, 26 * s, 12 * s), kBody);
    // Three quarters of a ring, open at the top right, with its arrow head at the right end.
    reset.paint([=, arc = ring(cellB, m, 13 * s, 5 * s)](
                    float x, float y) { return std::max(arc(x, y), std::min(x - cellB, m - y)); },
                kSymbol);
    reset.paint(segment(cellB + 13 * s, m, cellB + 7 * s, m - 7 * s, 4 * s), kSymbol);
    reset.paint(segment(cellB + 13 * s, m, cellB + 19 * s, m - 7 * s, 4 * s), kSymbol);

    Canvas minus{img, cellB * 10, 0, cellB, cellB};
    buttonDisc(minus, m, m, 28 * s);
    minus.paint(segment(m - 12 * s, m, m + 12 * s, m, 6 * s), kSymbol);

    Canvas plus{img, cellB * 11, 0, cellB, cellB};
    buttonDisc(plus, m, m, 28 * s);
    plus.paint(segment(m - 12 * s, m, m + 12 * s, m, 6 * s), kSymbol);
    plus.paint(segment(m, m - 12 * s, m, m + 12 * s, 6 * s), kSymbol);
    return img;
}

// A ring that widens from cell to cell and fades as it grows, written straight into the pixels
// with its own alpha.
Image effectSheet(int cells, int size, Rgba8 colour) {
    Image img(cells * size, size);
    for (int i = 0; i < cells; ++i) {
        const float t = (i + 1.0f) / cells;
        const float cx = i * size + size / 2.0f, cy = size / 2.0f;
        for (int y = 0; y < size; ++y)
            for (int x = i * size; x < (i + 1) * size; ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / (size / 2.0f);
                // Strongest at 0.9 t of the half size and gone a sixth of the half size to either
                // side.
                const float ring = 1.0f - std::abs(d - t * 0.9f) * 6.0f;
                if (ring <= 0) continue;
                Rgba8 c = colour;
                // The last cell, where t is 1, peaks at 0.2 of full alpha. With many cells 1.2 - t
                // exceeds 1 in the first ones, and the clamp keeps the value within a byte.
                c.a = static_cast<std::uint8_t>(std::clamp(ring * (1.2f - t) * 255.0f, 0.0f, 255.0f));
                img.setPixel(x, y, c);
            }
    }
    return img;
}

// One bubble per cell, rising and swelling, that bursts into droplets in the last cell.
Image bubbleSheet(int cells, int size, Rgba8 colour) {
    Image img(cells * size, size);
    const float s = size / 32.0f, m = size / 2.0f;
    Rgba8 fill = colour;
    fill.a = 110;
    for (int i = 0; i < cells; ++i) {
        Canvas c{img, i * size, 0, size, size};
        if (i + 1 < cells) {
            // At size 32 the radii are 5, 8, 11 and 14, so five cells, the burst included, fit; a
            // bigger bubble would be cut at the cell's edge.
            const float r = (5 + 3.0f * i) * s;
            c.paint(circle(m, m, r), fill);
            c.paint(ring(m, m, r, 1.5f * s), colour);
            c.paint(circle(m - 0.4f * r, m - 0.4f * r, 0.22f * r), {255, 255, 255, 210});
            continue;
        }
        for (int k = 0; k < 6; ++k) {
            // Six droplets, a sixth of a turn apart.
            const float a = static_cast<float>(k) * std::numbers::pi_v<float> / 3;
            c.paint(circle(m + std::cos(a) * 11 * s, m + std::sin(a) * 11 * s, 2.2f * s), colour);
        }
    }
    return img;
}

// A cut from the lower left to the upper right, a little longer in each cell and faint in the
// last: a white core in a glow of the colour.
Image slashSheet(int cells, int size, Rgba8 colour) {
    Image img(cells * size, size);
    const float from = 0.12f * size, to = 0.88f * size;
    for (int i = 0; i < cells; ++i) {
        Canvas c{img, i * size, 0, size, size};
        // Full length is reached in the cell before the last: five cells give 0.25, 0.5, 0.75, 1
        // and 1, and the last differs by its fainter paint alone. The inner max guards the
        // division for a single cell.
        const float grow = std::min(1.0f, (i + 1.0f) / static_cast<float>(std::max(1, cells - 1)));
        const float strength = i + 1 < cells ? 1.0f : 0.4f;
        const float ex = from + (to - from) * grow, ey = to - (to - from) * grow;
        Rgba8 glow = colour;
        glow.a = static_cast<std::uint8_t>(130 * strength);
        c.paint(segment(from, to, ex, ey, 0.16f * size), glow);
        c.paint(segment(from, to, ex, ey, 0.05f * size),
                {255, 255, 255, static_cast<std::uint8_t>(255 * strength)});
    }
    return img;
}

// ---- Sounds ----

Sound tone(double from, double to, double seconds, double volume) {
    // Glides from one frequency to the other over the given time; the volume bounds the samples,
    // as the two sines add up to 1 at most.
    Sound s;
    const int n = static_cast<int>(seconds * s.sampleRate);
    s.samples.resize(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        // The phase is summed step by step, so the pitch follows the glide without jumps.
        // Multiplying the current frequency by the elapsed time would overshoot the glide.
        phase += 2 * std::numbers::pi * (from + (to - from) * t) / s.sampleRate;
        // Rises over the first 5 ms, then falls with the square of the time left, so the sound
        // starts and ends near zero without a click.
        const double envelope = std::min(1.0, i / (0.005 * s.sampleRate)) * (1 - t) * (1 - t);
        s.samples[static_cast<std::size_t>(i)] =
            static_cast<float>(volume * envelope * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase)));
    }
    return s;
}

// Notes follow one another without a gap. A frequency of 0 is a rest: the phase stands still and
// zeros fill the time.
Sound tune(const std::vector<Note>& notes, double volume) {
    Sound s;
    double phase = 0;
    for (const Note& note : notes) {
        const int n = static_cast<int>(note.seconds * s.sampleRate);
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / n;
            // Each note swells and fades to silence, so that a loop may begin on any note.
            const double envelope = std::min(1.0, t * 20) * std::min(1.0, (1 - t) * 8);
            phase += 2 * std::numbers::pi * note.frequency / s.sampleRate;
            const double v = note.frequency > 0
                                 ? volume * envelope * (0.7 * std::sin(phase) + 0.3 * std::sin(3 * phase) / 3)
                                 : 0;
            s.samples.push_back(static_cast<float>(v));
        }
    }
    return s;
}

namespace {

// libsndfile writing into a growing byte buffer.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    // May lie beyond the end after a seek; a write then fills the gap with zeros, and a read
    // returns nothing.
    sf_count_t pos = 0;
};

// The callbacks get the MemoryFile back through the user pointer given to sf_open_virtual.
sf_count_t vLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
// Seeking matters for writing too, as a WAV header is filled in again once the length is known.
sf_count_t vSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? f->pos
                                                 : static_cast<sf_count_t>(f->bytes.size());
    f->pos = std::max<sf_count_t>(0, base + offset);
    return f->pos;
}
sf_count_t vRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    // Negative when the position is past the end, which the max turns into a read of 0 bytes.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->pos));
    if (n > 0) std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
}
sf_count_t vWrite(const void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    const auto end = static_cast<std::size_t>(f->pos + count);
    // Grows the buffer just when the write passes its end, so rewriting a header replaces bytes in
    // place and keeps what follows.
    if (end > f->bytes.size()) f->bytes.resize(end);
    std::memcpy(f->bytes.data() + f->pos, ptr, static_cast<std::size_t>(count));
    f->pos += count;
    return count;
}
sf_count_t vTell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

} // namespace

// The path chooses the format by its ending and is not opened: .ogg gives Vorbis, anything else
// 16-bit WAV.
std::vector<std::uint8_t> encodeSound(const Sound& sound, const std::string& path) {
    SF_INFO info{};
    info.samplerate = sound.sampleRate;
    info.channels = 1;
    info.format =
        path.ends_with(".ogg") ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // Fails when libsndfile has no Vorbis, for example; addJingle takes the empty result as its
    // cue to try WAV.
    if (!sf_format_check(&info)) return {};
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    // Declared before the handle is opened and alive until after it is closed, since libsndfile
    // keeps the pointer.
    MemoryFile file;
    SNDFILE* sf = sf_open_virtual(&io, SFM_WRITE, &info, &file);
    if (!sf) return {};
    const sf_count_t frames = static_cast<sf_count_t>(sound.samples.size());
    const bool complete = sf_writef_float(sf, sound.samples.data(), frames) == frames;
    // Closing writes what is still buffered and completes the header, so the bytes may be taken
    // only afterwards. It also comes before the check, so that a short write releases the handle
    // too.
    sf_close(sf);
    if (!complete) return {};
    // A member is not moved on return by itself; without std::move the whole buffer would be
    // copied.
    return std::move(file.bytes);
}

} // namespace Morva::Demo
