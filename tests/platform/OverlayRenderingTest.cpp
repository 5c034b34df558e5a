/*
 * Draws overlay calls through a headless graphics device and judges them by the pixels read back.
 * The usual path is an OverlayQueue filled with quads, rectangles and text, an OverlayRenderer
 * that draws it into the device's frame or a RenderTarget, and an Image of the result with row 0
 * at the top. Drawing empties the queue and drops what its calls hold, while build returns the
 * number of draws and leaves the queue in place, so tests count first and draw afterwards. The
 * last test makes and destroys devices of its own, because it checks GL handles without a context
 * and across two of them.
 */
#include "RenderTestSupport.h"
#include "platform/Font.h"
#include "platform/GlHandle.h"
#include "platform/Log.h"
#include "platform/OverlayRenderer.h"
#include "platform/Texture.h"

#include <algorithm>
#include <cmath>
#include <epoxy/gl.h>
#include <functional>
#include <numbers>
#include <tuple>

namespace Morva::Platform {
namespace {

using Testing::HeadlessTest;

// Expected pixels are given in bytes from 0 to 255, while the colours passed to the queue are
// floats from 0 to 1.
const Rgba8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
    black{0, 0, 0, 255};

// Four different corners make a flip in either direction, or a swap of the axes, show up as a
// wrong colour.
std::shared_ptr<Texture> fourColours() {
    // top-left red, top-right green, bottom-left blue, bottom-right white
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return Texture::fromPixels(2, 2, pixels);
}

// The channels must add up to more than 120, so the faintest edges of antialiased text do not
// count as ink, while one full channel (255) does. It works only over a dark background.
bool inked(const Image& frame, int x, int y) {
    Rgba8 p = frame.pixel(x, y);
    return p.r + p.g + p.b > 3 * 40;
}

int inkIn(const Image& frame, const RectF& box) {
    int count = 0;
    for (int y = static_cast<int>(std::floor(box.y)); y < static_cast<int>(std::ceil(box.bottom())); ++y)
        for (int x = static_cast<int>(std::floor(box.x)); x < static_cast<int>(std::ceil(box.right())); ++x)
            count += inked(frame, x, y);
    return count;
}

// The Japanese line is drawn with the same DejaVu Sans font object, and its glyphs have to come
// from a fallback face. Both DejaVu Sans and Noto Sans CJK JP must therefore be installed where
// this runs.
TEST_F(HeadlessTest, TexturedQuadAndTwoLinesOfText) {
    auto texture = fourColours();
    ASSERT_NE(texture, nullptr);
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    const std::string ascii = "Hello, Morva!";
    const std::string japanese = "ゲームがありません";
    const PointF asciiAt{60, 300}, japaneseAt{60, 380};
    const float size = 32;

    OverlayRenderer renderer;
    OverlayQueue queue;
    queue.drawQuad(texture, {100, 40, 200, 200});
    queue.drawText(font, ascii, size, {1, 1, 1, 1}, asciiAt);
    queue.drawText(font, japanese, size, {1, 1, 1, 1}, japaneseAt);
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();
    ASSERT_EQ(frame.width(), 960);
    ASSERT_EQ(frame.height(), 540);

    // Each quarter of the quad shows its texel; outside it the background stays.
    EXPECT_PIXEL(frame, 150, 90, red);
    // The quad covers x 100 to 300 and y 40 to 240. The four probes sit at the texel centres, for
    // example (150 - 100) / 200 * 2 = 0.5, where smoothing mixes in next to nothing of the
    // neighbouring texels.
    EXPECT_PIXEL(frame, 250, 90, green);
    EXPECT_PIXEL(frame, 150, 190, blue);
    EXPECT_PIXEL(frame, 250, 190, white);
    // Edges are half open: 100 is the first column inside and 300 the first one outside. The
    // probes at 99, 300, 39 and 240 touch the quad's four sides from outside.
    EXPECT_PIXEL(frame, 99, 90, black);
    EXPECT_PIXEL(frame, 300, 190, black);
    EXPECT_PIXEL(frame, 150, 39, black);
    EXPECT_PIXEL(frame, 150, 240, black);

    // Every glyph is a real glyph of a face that has it (no empty boxes) and has ink in its box.
    const TextLayout asciiLayout = font->layout(ascii, size);
    const TextLayout japaneseLayout = font->layout(japanese, size);
    // Both start at values that the first glyph with ink replaces: the lowest edge of the upper
    // line and the highest edge of the lower one.
    float asciiInkBottom = 0, japaneseInkTop = 1e9f;
    for (const auto& [layout, at, family] : {std::tuple{&asciiLayout, asciiAt, "DejaVu Sans"},
                                             std::tuple{&japaneseLayout, japaneseAt, "Noto Sans CJK JP"}}) {
        for (const ShapedGlyph& g : layout->glyphs) {
            EXPECT_NE(g.glyph, 0u) << "missing glyph at byte " << g.cluster;
            EXPECT_EQ(g.face->familyName(), family);
            if (g.box.width <= 0) continue; // the space
            // Glyph boxes are relative to the layout's origin, so the text position is added. A
            // pixel of margin on each side takes in antialiased edges and rounding.
            const RectF box{at.x + g.box.x - 1, at.y + g.box.y - 1, g.box.width + 2, g.box.height + 2};
            EXPECT_GT(inkIn(frame, box), 4) << family << " glyph at byte " << g.cluster;
            if (layout == &asciiLayout)
                asciiInkBottom = std::max(asciiInkBottom, box.bottom());
            else
                japaneseInkTop = std::min(japaneseInkTop, box.y);
        }
    }
    // The string is nine characters long but 27 bytes in UTF-8, so a count of nine shows that text
    // is shaped by character and not by byte.
    ASSERT_EQ(japaneseLayout.glyphs.size(), 9u);
    // Between the lines, and right of them, the background is clear.
    ASSERT_LT(asciiInkBottom + 2, japaneseInkTop);
    // The strip starts a pixel below the upper line and stops a pixel above the lower one. The
    // assertion before it keeps its height positive, since an empty strip would pass without
    // looking at anything.
    EXPECT_EQ(inkIn(frame, {0, asciiInkBottom + 1, 960, japaneseInkTop - asciiInkBottom - 2}), 0);
    // Both lines start at x = 60, so one offset serves for the wider of the two. The area checked
    // spans y 300 to 420 and so runs beside both.
    const float textRight = std::max(asciiLayout.width, japaneseLayout.width) + asciiAt.x;
    EXPECT_EQ(inkIn(frame, {textRight + 2, asciiAt.y, 960 - textRight - 2, 120}), 0);
}

// With y pointing down, a quarter turn clockwise takes an offset (x, y) from the pivot to (-y, x).
// The bar's end (100, 0) goes to (0, 100) and its lower side (0, 20) to (-20, 0). The pivot is
// given in the target's pixels, not relative to the quad.
TEST_F(HeadlessTest, RotatedQuadTurnsClockwiseAboutItsPivot) {
    OverlayRenderer renderer;
    OverlayQueue queue;
    // A 100x20 bar pointing right from (400, 200), turned a quarter clockwise about that corner:
    // it then points down, covering x 380..400, y 200..300.
    queue.drawQuad(nullptr, {400, 200, 100, 20}, {0, 0, 1, 1}, {1, 0, 0, 1}, std::numbers::pi_v<float> / 2,
                   {400, 200});
    // A square turned half a turn about its own centre stays where it was.
    queue.drawQuad(nullptr, {600, 100, 40, 40}, {0, 0, 1, 1}, {0, 1, 0, 1}, std::numbers::pi_v<float>,
                   {620, 120});
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();

    EXPECT_PIXEL(frame, 390, 210, red);
    EXPECT_PIXEL(frame, 390, 290, red);
    EXPECT_PIXEL(frame, 382, 250, red);
    EXPECT_PIXEL(frame, 450, 210, black); // where it was before turning
    EXPECT_PIXEL(frame, 410, 250, black);
    EXPECT_PIXEL(frame, 390, 305, black);
    // Opposite corners of the square are still green and a point just right of it is black, which
    // a half turn about any other pivot would not give.
    EXPECT_PIXEL(frame, 605, 105, green);
    EXPECT_PIXEL(frame, 635, 135, green);
    EXPECT_PIXEL(frame, 645, 120, black);
}

// The same two colours overlap twice in opposite order, so a renderer that sorted its calls by
// colour or kind would fail one of the pairs.
TEST_F(HeadlessTest, OverlayDrawsInQueueOrderWithBlendingAndEmpties) {
    OverlayRenderer renderer;
    OverlayQueue queue;
    queue.drawRect({10, 10, 100, 100}, {1, 0, 0, 1});
    queue.drawRect({50, 50, 100, 100}, {0, 1, 0, 1}); // over the red one
    queue.drawRect({200, 10, 100, 100}, {0, 1, 0, 1});
    queue.drawRect({240, 50, 100, 100}, {1, 0, 0, 1});    // here red is last
    queue.drawRect({400, 10, 100, 100}, {1, 1, 1, 0.5f}); // half white over black

    ASSERT_EQ(queue.size(), 5u);
    // A plain rectangle is stored as a quad without a texture, and the call can be read back from
    // the queue before it is drawn.
    const auto& call = std::get<QuadCall>(queue.calls()[4]);
    EXPECT_EQ(call.destination, (RectF{400, 10, 100, 100}));
    EXPECT_EQ(call.color, (Color{1, 1, 1, 0.5f}));
    EXPECT_EQ(call.texture, nullptr);

    renderer.draw(queue, device->frame());
    EXPECT_TRUE(queue.empty());
    const Image frame = device->readFrame();
    EXPECT_PIXEL(frame, 80, 80, green);
    EXPECT_PIXEL(frame, 20, 20, red);
    EXPECT_PIXEL(frame, 280, 80, red);
    EXPECT_PIXEL(frame, 210, 20, green);
    // Half-transparent white over black gives 0.5 * 255 = 127.5 in each colour channel, and the
    // frame itself stays opaque.
    EXPECT_PIXEL(frame, 450, 50, (Rgba8{128, 128, 128, 255}));

    // A second pass draws nothing that was queued before.
    device->beginFrame();
    // The frame has just been started afresh and the queue was emptied by the first draw, so the
    // spot that was green has to be black.
    renderer.draw(queue, device->frame());
    EXPECT_PIXEL(device->readFrame(), 80, 80, black);
}

// The source rectangle holds x, y, width and height as fractions of the texture. Smoothing is off
// because the cut runs along the border between two texels, where a blend would let red and blue
// in.
TEST_F(HeadlessTest, SourceRectangleAndColourSelectAndTintTexels) {
    auto texture = fourColours();
    texture->setSmooth(false);
    OverlayRenderer renderer;
    OverlayQueue queue;
    // The right half of the texture (green over white), tinted half-bright.
    queue.drawQuad(texture, {0, 0, 40, 80}, {0.5f, 0, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1});
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();
    // The tint multiplies the texel: 255 * 0.5 = 127.5 for green here and for every colour channel
    // of white below. Pixel row 10 of 80 falls in the upper texel and row 70 in the lower.
    EXPECT_PIXEL(frame, 20, 10, (Rgba8{0, 128, 0, 255}));
    EXPECT_PIXEL(frame, 20, 70, (Rgba8{128, 128, 128, 255}));
}

// GL counts rows from the bottom, so a target can come out upside down when it is read back or
// when it is used as a texture. Red on top, blue between and green below make either flip visible.
TEST_F(HeadlessTest, RenderTargetReadsBackTopDownAndDrawsUpright) {
    auto target = RenderTarget::create(8, 6);
    ASSERT_NE(target, nullptr);
    target->clear(0, 0, 1, 1);
    OverlayRenderer renderer;
    OverlayQueue queue;
    queue.drawRect({0, 0, 8, 2}, {1, 0, 0, 1});
    queue.drawRect({0, 4, 8, 2}, {0, 1, 0, 1});
    renderer.draw(queue, *target);

    const Image image = target->readPixels();
    ASSERT_EQ(image.width(), 8);
    ASSERT_EQ(image.height(), 6);
    for (int x : {0, 7}) {
        EXPECT_PIXEL(image, x, 0, red);
        EXPECT_PIXEL(image, x, 1, red);
        EXPECT_PIXEL(image, x, 2, blue);
        EXPECT_PIXEL(image, x, 3, blue);
        EXPECT_PIXEL(image, x, 5, green);
    }

    // The target's texture drawn into the frame shows the same way up.
    target->texture()->setSmooth(false);
    // Ten times the target's size, so frame row 5 shows target row 0, row 30 shows row 3 and row
    // 55 shows row 5.
    queue.drawQuad(target->texture(), {0, 0, 80, 60});
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();
    EXPECT_PIXEL(frame, 40, 5, red);
    EXPECT_PIXEL(frame, 40, 30, blue);
    EXPECT_PIXEL(frame, 40, 55, green);
}

// The queued call shares ownership of its texture, so a caller may let go of it straight after
// queueing. Drawing empties the queue, and with that the last owner goes and the GL texture is
// deleted.
TEST_F(HeadlessTest, TexturesComeFromEncodedBytesAndAreReleasedWithTheirLastHolder) {
    Image image(3, 2, {10, 20, 30, 255});
    image.setPixel(2, 1, {200, 100, 50, 255});
    auto texture = Texture::fromEncoded(image.encodePng());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);

    texture->setSmooth(false);
    OverlayRenderer renderer;
    OverlayQueue queue;
    queue.drawQuad(texture, {0, 0, 30, 20});
    // The id is noted while the texture is still held, since after the reset there is nothing left
    // to ask.
    const unsigned id = texture->glId();
    std::weak_ptr<Texture> watch = texture;
    texture.reset();
    EXPECT_FALSE(watch.expired()) << "the queued call holds it";
    renderer.draw(queue, device->frame());
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(glIsTexture(id));
    const Image frame = device->readFrame();
    // Reading the frame after the texture is gone still works, because the pixels are already in
    // the frame. At ten times the size, (5, 5) shows texel (0, 0) and (25, 15) shows texel (2, 1).
    EXPECT_PIXEL(frame, 5, 5, (Rgba8{10, 20, 30, 255}));
    EXPECT_PIXEL(frame, 25, 15, (Rgba8{200, 100, 50, 255}));

    LogCapture log;
    // Five bytes are no encoded image, and they are also too few for 2 x 2 pixels of four bytes,
    // which need 16. Both calls give null.
    const std::uint8_t garbage[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(Texture::fromEncoded(garbage), nullptr);
    EXPECT_EQ(Texture::fromPixels(2, 2, std::span<const std::uint8_t>(garbage)), nullptr);
    EXPECT_TRUE(log.contains("cannot decode"));
}

TEST_F(HeadlessTest, GlyphAtlasStartsANewPageWhenFull) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    // Sixteen letters at 30 pixels do not fit on a page of 64 x 64, so further pages have to be
    // opened.
    GlyphAtlas atlas(64);
    const TextLayout layout = font->layout("ABCDEFGHIJKLMNOP", 30);
    std::vector<GlyphAtlas::Entry> entries;
    for (const ShapedGlyph& g : layout.glyphs)
        entries.push_back(atlas.glyph(*g.face, g.glyph, 30));
    EXPECT_GT(atlas.pageCount(), 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_GE(entries[i].page, 0);
        EXPECT_LE(entries[i].x + entries[i].width, 64);
        EXPECT_LE(entries[i].y + entries[i].height, 64);
        for (size_t j = 0; j < i; ++j) { // glyphs on one page never overlap
            if (entries[i].page != entries[j].page) continue;
            const auto& a = entries[i];
            const auto& b = entries[j];
            // Two boxes are apart if one ends at or before the start of the other on either axis.
            // Touching edges are allowed; glyphs on different pages were skipped above, since
            // their coordinates say nothing about each other.
            EXPECT_TRUE(a.x >= b.x + b.width || b.x >= a.x + a.width || a.y >= b.y + b.height ||
                        b.y >= a.y + a.height);
        }
    }
    // Asked again, a glyph comes from the cache.
    const auto& again = atlas.glyph(*layout.glyphs[0].face, layout.glyphs[0].glyph, 30);
    EXPECT_EQ(again.page, entries[0].page);
    EXPECT_EQ(again.x, entries[0].x);
    // A glyph larger than a page is skipped, not drawn out of bounds.
    LogCapture log;
    // The letter that fitted at 30 pixels is asked for at 200, more than the page's 64. Page -1
    // marks an entry with no place in the atlas, so a caller has to test for it before using the
    // coordinates.
    EXPECT_EQ(atlas.glyph(*layout.glyphs[0].face, layout.glyphs[0].glyph, 200).page, -1);
}

// The clip belongs to the call that carries it. It spans x 150 to 250, while the quad and the text
// begin at 100 and run past 250, so both sides are cut.
TEST_F(HeadlessTest, AClipRectangleCutsQuadsAndTextAndLaterCallsAreWhole) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    OverlayRenderer renderer;
    OverlayQueue queue;
    const RectF clip{150, 0, 100, 540};
    QuadCall cut;
    cut.destination = {100, 50, 200, 40};
    cut.color = {1, 0, 0, 1};
    cut.clip = clip;
    queue.add(cut);
    TextCall text;
    text.font = font;
    text.text = "MMMMMMMMMMMMMMMM";
    text.pixelSize = 32;
    text.position = {100, 120};
    text.clip = clip;
    queue.add(text);
    queue.drawQuad(nullptr, {100, 300, 200, 40}, {0, 0, 1, 1}, {0, 1, 0, 1});
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();

    EXPECT_PIXEL(frame, 120, 70, black);
    // The quad would cover x 100 to 300, but the clip leaves 150 to 250. The probes stand a few
    // pixels at most from the clip's edges, on both sides of each.
    EXPECT_PIXEL(frame, 151, 70, red);
    EXPECT_PIXEL(frame, 248, 70, red);
    EXPECT_PIXEL(frame, 252, 70, black);
    EXPECT_GT(inkIn(frame, clip), 50);
    // The two areas lie left and right of the clip, at the height of the text and below the red
    // quad, so ink found here could only be letters that escaped the clip.
    EXPECT_EQ(inkIn(frame, {0, 100, 150, 80}), 0);
    EXPECT_EQ(inkIn(frame, {250, 100, 300, 80}), 0);
    // These two points lie outside the earlier clip, so they are green only if that clip ended
    // with the calls that carried it.
    EXPECT_PIXEL(frame, 120, 320, green);
    EXPECT_PIXEL(frame, 280, 320, green);
}

TEST_F(HeadlessTest, ABlockOfPixelsIsWrittenIntoATextureAndCutAtItsEdge) {
    auto texture = Texture::fromImage(Image(4, 4, red));
    ASSERT_NE(texture, nullptr);
    texture->setSmooth(false);
    // 3 x 2 green at (2, 1): the third column falls outside and is left out.
    EXPECT_TRUE(texture->update(2, 1, Image(3, 2, green)));
    OverlayRenderer renderer;
    OverlayQueue queue;
    queue.drawQuad(texture, {0, 0, 40, 40});
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();
    // At ten times the size, texel (x, y) has its middle at pixel (10x + 5, 10y + 5). The red
    // probes lie left of, below and above the block.
    EXPECT_PIXEL(frame, 15, 15, red);   // texel (1, 1)
    EXPECT_PIXEL(frame, 25, 15, green); // texel (2, 1)
    EXPECT_PIXEL(frame, 35, 25, green); // texel (3, 2)
    EXPECT_PIXEL(frame, 25, 35, red);   // texel (2, 3)
    EXPECT_PIXEL(frame, 25, 5, red);    // texel (2, 0)
}

// Small quads with different textures can share one draw, up to eight textures at a time. The
// build counts are running totals, because build leaves the calls in the queue.
TEST_F(HeadlessTest, ShortRunsShareDrawsOfUpToEightTexturesAndLongRunsDrawAlone) {
    std::vector<std::shared_ptr<Texture>> textures;
    for (int i = 0; i < 9; ++i) {
        // The colours differ for every i, for example (0, 255, 100) for 0 and (160, 95, 108) for
        // 8, so a quad that sampled a neighbour's texture within a shared draw would be noticed.
        const std::uint8_t rgba[4] = {std::uint8_t(20 * i), std::uint8_t(255 - 20 * i), std::uint8_t(100 + i),
                                      255};
        textures.push_back(Texture::fromPixels(1, 1, rgba));
    }
    OverlayRenderer renderer;
    OverlayQueue queue;
    // Back and forth over the first eight, then the ninth: two draws.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 8; ++i)
            queue.drawQuad(textures[i], {float(40 * i), float(40 * round), 40, 40});
    queue.drawQuad(textures[8], {320, 0, 40, 40});
    // The sixteen quads use eight textures between them and make one draw, whatever the order they
    // come back in. The ninth texture no longer fits and starts the second.
    EXPECT_EQ(renderer.build(queue, 960, 540), 2);
    QuadCall clipped;
    clipped.destination = {0, 100, 10, 10};
    // The clip is as large as the frame and cuts nothing, yet it still separates this quad from
    // the unclipped ones before it.
    clipped.clip = RectF{0, 0, 960, 540};
    queue.add(clipped);
    EXPECT_EQ(renderer.build(queue, 960, 540), 3) << "a clip of its own starts a draw";
    // Many quads of one texture, or one large one, are a draw of their own between the others.
    for (int i = 0; i < 64; ++i)
        queue.drawRect({float(10 * i), 200, 8, 8}, {1, 1, 1, 1});
    queue.drawQuad(textures[0], {400, 120, 40, 40});
    queue.drawQuad(textures[1], {0, 240, 200, 200});
    queue.drawQuad(textures[2], {440, 120, 40, 40});
    // Four more on top of the three: the 64 rectangles, the small quad, the large one and the last
    // small one. The two small quads cannot be joined, since the large one comes between them and
    // order has to be kept.
    EXPECT_EQ(renderer.build(queue, 960, 540), 7);

    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();
    for (int i = 0; i < 9; ++i) {
        const Rgba8 expected{std::uint8_t(20 * i), std::uint8_t(255 - 20 * i), std::uint8_t(100 + i), 255};
        EXPECT_PIXEL(frame, 40 * i + 20, 20, expected);
        // The ninth texture was drawn in the first row only, so the second row is checked for
        // eight.
        if (i < 8) {
            EXPECT_PIXEL(frame, 40 * i + 20, 60, expected);
        }
    }
    // Rectangle 1 covers x 10 to 18 and y 200 to 208, so this pixel is well inside it. The next
    // three probes check the quads on either side of a break between draws, and the large one
    // itself.
    EXPECT_PIXEL(frame, 14, 204, white);
    EXPECT_PIXEL(frame, 420, 140, (Rgba8{0, 255, 100, 255}));
    EXPECT_PIXEL(frame, 100, 300, (Rgba8{20, 235, 101, 255}));
    EXPECT_PIXEL(frame, 460, 140, (Rgba8{40, 215, 102, 255}));
}

// A frame of many kinds of calls, some of which cannot show: a transparent one, one outside the
// frame (as the letterbox bars are on a frame of the content's shape), and ones under a later
// opaque background or full-screen fade.
OverlayQueue busyFrame(const std::shared_ptr<Font>& font) {
    std::vector<std::uint8_t> opaque(16 * 16 * 4), seeThrough(16 * 16 * 4);
    for (size_t i = 0; i < opaque.size(); i += 4) {
        // i moves in steps of four, so v is a multiple of four and wraps at 256: i = 4 gives 28
        // and i = 40 gives 280 - 256 = 24. The bytes are the same on every call, which lets two
        // queues be compared.
        const auto v = std::uint8_t(i * 7 % 256);
        opaque[i] = v, opaque[i + 1] = std::uint8_t(255 - v), opaque[i + 2] = 90, opaque[i + 3] = 255;
        // v is at most 252, so the alpha below, v with its lowest bit set, lies between 1 and 253:
        // every texel is see-through, and none of them vanishes.
        seeThrough[i] = 250, seeThrough[i + 1] = v, seeThrough[i + 2] = 30,
        seeThrough[i + 3] = std::uint8_t(v | 1);
    }
    auto picture = Texture::fromPixels(16, 16, opaque);
    auto glass = Texture::fromPixels(16, 16, seeThrough);
    OverlayQueue queue;
    // Adds forty calls, eight of each of five kinds, at places worked out from i and the seed
    // alone. Seed 1 starts at (31, 17) and goes on to (128, 70), so a second busyFrame repeats the
    // first exactly.
    const auto scatter = [&](int seed) {
        for (int i = 0; i < 40; ++i) {
            const float x = float((i * 97 + seed * 31) % 900), y = float((i * 53 + seed * 17) % 500);
            if (i % 5 == 0)
                queue.drawQuad(picture, {x, y, 48, 48}, {0, 0, 1, 1}, {1, 1, 1, 1}, float(i) * 0.3f,
                               {x + 24, y + 24});
            else if (i % 5 == 1)
                queue.drawQuad(glass, {x, y, 64, 40});
            else if (i % 5 == 2)
                queue.drawRect({x, y, 30, 12}, {0.2f, 0.9f, 0.4f, 0.6f});
            else if (i % 5 == 3)
                queue.drawText(font, "Potion x" + std::to_string(i), 18, {1, 1, 0.5f, 1}, {x, y});
            else
                queue.drawQuad(picture, {x, y, 20, 20}, {0.25f, 0.25f, 0.5f, 0.5f});
        }
    };
    queue.drawRect({40, 40, 200, 100}, {1, 0, 0, 1});
    queue.drawRect({0, 0, 960, 540}, {0.1f, 0.2f, 0.3f, 1}); // an opaque fade hides all before it
    scatter(1);
    queue.drawRect({-256, 0, 256, 540}, {0, 0, 0, 1});  // off the frame
    queue.drawRect({100, 100, 300, 300}, {1, 0, 0, 0}); // transparent
    queue.drawQuad(picture, {0, 0, 960, 270});          // an opaque background over the top half
    scatter(2);
    queue.drawRect({0, 0, 960, 540}, {0, 0, 0.3f, 0.5f}); // a half fade lets everything through
    // What this panel hides is its overlap with the clip, x 520 to 880 and y 260 to 490, and not
    // its whole rectangle. Anything in the rim between the two must still be drawn.
    QuadCall panel;                                       // an opaque panel cut to its clip
    panel.destination = {500, 250, 400, 250};
    panel.color = {0.3f, 0.3f, 0.3f, 1};
    panel.clip = RectF{520, 260, 360, 230};
    queue.add(panel);
    scatter(3);
    queue.drawRect({0, 0, 480, 540}, {0.5f, 0.2f, 0.1f, 1}); // an opaque cover over the left half
    scatter(4);
    queue.drawRect({600, 20, 200, 100}, {1, 1, 1, 0.1f}); // faint, but it shows
    return queue;
}

// Compares a frame in which hidden calls may be dropped with a reference in which every call is
// drawn by itself. Leaving calls out has to save work and must not change the picture.
TEST_F(HeadlessTest, CallsThatCannotShowAreLeftOutWithTheSamePixels) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    OverlayRenderer renderer;
    // Each call drawn on its own, into a target a pixel larger than the frame: nothing later can
    // hide it, and nothing covers the whole target.
    auto larger = RenderTarget::create(961, 541);
    ASSERT_NE(larger, nullptr);
    larger->clear(0, 0, 0, 1);
    OverlayQueue all = busyFrame(font);
    int alone = 0;
    // The calls keep their order, so blending builds up over the same layers as in the single
    // frame. build comes before draw, because draw would leave the queue with nothing to count.
    for (const OverlayCall& call : all.calls()) {
        OverlayQueue one;
        one.add(call);
        renderer.build(one, 961, 541);
        alone += renderer.builtQuads();
        renderer.draw(one, *larger);
    }
    const Image expected = larger->readPixels();

    // Both pictures have to start from black, since some calls blend with what lies beneath them.
    device->beginFrame();
    OverlayQueue together = busyFrame(font);
    renderer.build(together, 960, 540);
    const int drawn = renderer.builtQuads();
    renderer.draw(together, device->frame());
    const Image frame = device->readFrame();

    // At least a quarter of the quads must go. The sum over single calls is the fair measure,
    // because there no other call can hide them.
    EXPECT_LT(drawn, alone * 3 / 4) << "what cannot show is not laid out";
    // The same pixels; a texel blend may round one step apart, since the reference's viewport
    // is a pixel larger.
    int differing = 0;
    // The loop runs over the frame's 960 x 540 pixels, so the extra row and column of the larger
    // target are ignored. Counting the differences gives one failure with a number instead of one
    // per pixel.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            differing += !Testing::near(frame.pixel(x, y), expected.pixel(x, y), 1);
    EXPECT_EQ(differing, 0);
}

// A quad may hide what came before only if it is opaque, unturned and covers it entirely. Each
// case draws a red rectangle and then a cover, and the count of quads left tells whether the red
// one was dropped.
TEST_F(HeadlessTest, AnOpaqueQuadHidesOnlyWhatItWhollyCovers) {
    auto seeThrough = Texture::fromImage(Image(4, 4, {255, 255, 255, 128}));
    auto solid = Texture::fromImage(Image(4, 4, {0, 0, 255, 255}));
    ASSERT_TRUE(seeThrough && solid);
    EXPECT_FALSE(seeThrough->opaque());
    EXPECT_TRUE(solid->opaque());
    // Writing opaque texels keeps the texture opaque. The update near the end writes a single
    // texel with alpha 254, and that is enough to lose it.
    EXPECT_TRUE(solid->update(1, 1, Image(1, 1, {0, 0, 0, 255})));
    EXPECT_TRUE(solid->opaque());
    OverlayRenderer renderer;
    const RectF screen{0, 0, 960, 540};
    // Whether the quad before each cover is laid out too; a plain cover over the whole frame is
    // a clear rather than a quad.
    const struct {
        const char* cover;
        std::function<void(OverlayQueue&)> add;
        int quads;
    } cases[] = {
        {"plain",
         [&](OverlayQueue& q) {
             q.drawRect(screen, {0, 1, 0, 1});
         },
         0},
        {"opaque image", [&](OverlayQueue& q) { q.drawQuad(solid, screen); }, 1},
        {"image with alpha", [&](OverlayQueue& q) { q.drawQuad(seeThrough, screen); }, 2},
        {"tinted see-through",
         [&](OverlayQueue& q) {
             q.drawRect(screen, {0, 1, 0, 0.99f});
         },
         2},
        {"turned",
         [&](OverlayQueue& q) {
             q.drawQuad(nullptr, screen, {0, 0, 1, 1}, {}, 0.01f, {480, 270});
         },
         2},
        {"a pixel short",
         [&](OverlayQueue& q) {
             // The red rectangle ends at y = 210, and its last row of pixels has its middle at
             // 209.5. A cover that stops at 209.4 leaves that row showing, so the red quad has to
             // stay.
             q.drawRect({0, 0, 960, 209.4f}, {0, 1, 0, 1});
         },
         2},
        {"a render target's", [&](OverlayQueue& q) { q.drawQuad(device->frame().texture(), screen); }, 2},
    };
    for (const auto& c : cases) {
        OverlayQueue queue;
        queue.drawRect({100, 100, 300, 110}, {1, 0, 0, 1});
        c.add(queue);
        renderer.build(queue, 960, 540);
        EXPECT_EQ(renderer.builtQuads(), c.quads) << c.cover;
    }
    OverlayQueue faint;
    // Alpha 0.01 is about 2.5 steps out of 255 and can still change a pixel, so this one stays.
    // The rectangle and the text with alpha 0 add no quads.
    faint.drawRect({0, 0, 10, 10}, {1, 1, 1, 0.01f});
    faint.drawRect({0, 0, 10, 10}, {1, 1, 1, 0});
    faint.drawText(Font::fromFamily("DejaVu Sans"), "gone", 20, {1, 1, 1, 0}, {0, 0});
    renderer.build(faint, 960, 540);
    EXPECT_EQ(renderer.builtQuads(), 1) << "only what is wholly transparent is left out";
    EXPECT_TRUE(solid->update(0, 0, Image(1, 1, {0, 0, 0, 254})));
    EXPECT_FALSE(solid->opaque()) << "a texel that lets light through";

    // The clear that stands for a plain cover over the whole frame paints what the quad would.
    OverlayQueue queue;
    queue.drawRect({100, 100, 300, 110}, {1, 0, 0, 1});
    queue.drawRect(screen, Color::fromBytes(10, 200, 37));
    queue.drawRect({0, 0, 20, 20}, {1, 1, 1, 1});
    // The red rectangle is hidden and the cover becomes the clear, which leaves the small white
    // square as the one real draw. The clear counts as a draw in the result of build.
    EXPECT_EQ(renderer.build(queue, 960, 540), 2) << "a clear and a draw";
    renderer.draw(queue, device->frame());
    const Image frame = device->readFrame();
    // Compared exactly, unlike the probes with EXPECT_PIXEL: a clear that rounded its colour
    // differently from a quad would show as a jump when a cover starts or stops filling the frame.
    EXPECT_EQ(frame.pixel(200, 150), (Rgba8{10, 200, 37, 255}));
    EXPECT_EQ(frame.pixel(10, 10), white);
}

// Laid-out text is kept between draws and dropped once it has gone unused for two in a row, so
// text that skips a single frame is not laid out again.
TEST_F(HeadlessTest, TextLayoutsAreKeptWhileTheyAreDrawn) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    OverlayRenderer renderer;
    // Every call uses a new queue but the same renderer, so what is kept can only live in the
    // renderer. One draw counts as one frame here, even with an empty queue.
    const auto frameWith = [&](std::vector<std::string> texts) {
        OverlayQueue queue;
        for (const std::string& t : texts)
            queue.drawText(font, t, 20, {1, 1, 1, 1}, {10, 10});
        renderer.draw(queue, device->frame());
    };
    frameWith({"Menu", "Menu", "Items"});
    // "Menu" is queued twice in the same font and size and shares one layout, so three calls leave
    // two.
    EXPECT_EQ(renderer.keptLayouts(), 2u);
    frameWith({"Menu"});
    EXPECT_EQ(renderer.keptLayouts(), 2u) << "left out for one frame only";
    frameWith({"Menu"});
    EXPECT_EQ(renderer.keptLayouts(), 1u);
    frameWith({});
    frameWith({});
    // Two draws without any text are enough to let go of the last layout.
    EXPECT_EQ(renderer.keptLayouts(), 0u);
}

} // namespace
} // namespace Morva::Platform

namespace Morva::Platform {
namespace {

GraphicsOptions headless() {
    GraphicsOptions options;
    options.headless = true;
    return options;
}

// Uses no fixture, because it has to begin with no context at all and then end one context before
// starting another. A device still alive at this point would break the first two checks.
TEST(GlHandleTest, AnObjectIsDeletedOnlyInTheContextItWasMadeIn) {
    // Without a context nothing is made, and nothing is deleted.
    EXPECT_FALSE(GlHandle::make(GlObject::Texture));
    EXPECT_FALSE(makeTexture(4, 4, TextureFormat::Rgba8, nullptr));

    auto first = GraphicsDevice::create(headless());
    ASSERT_NE(first, nullptr);
    GlHandle kept = makeTexture(4, 4, TextureFormat::R8, nullptr);
    ASSERT_TRUE(kept.usable());
    // The name is noted before the move, since the handle it came from is empty afterwards. GL is
    // then asked about the name directly, once while the new owner lives and once after its scope
    // ends.
    const unsigned name = kept.get();
    {
        GlHandle moved = std::move(kept);
        EXPECT_FALSE(kept) << "a moved-from handle owns nothing";
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name)) << "deleted with its last owner";

    GlHandle outliving = GlHandle::make(GlObject::Buffer);
    // A generated buffer name becomes a real buffer object only when it is first bound, and
    // glIsBuffer says no until then. Binding it once and unbinding it is enough.
    glBindBuffer(GL_ARRAY_BUFFER, outliving.get());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const unsigned stale = outliving.get();
    // Destroying the device takes its context and everything in it along. The handle still holds
    // its number, but it is no longer usable.
    first.reset();
    EXPECT_FALSE(outliving.usable());

    // The next context hands out the same names; the old handle must not take the new object along.
    auto second = GraphicsDevice::create(headless());
    ASSERT_NE(second, nullptr);
    GlHandle fresh = GlHandle::make(GlObject::Buffer);
    // Bound once for the same reason as before; otherwise the glIsBuffer check at the end would
    // fail even if nothing had been deleted.
    glBindBuffer(GL_ARRAY_BUFFER, fresh.get());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ASSERT_EQ(fresh.get(), stale) << "the driver gave another name; the check below proves nothing";
    // Both handles now hold the same number, but the old one belongs to the context that is gone.
    // Letting it go must not delete that number in the current context, where it names the fresh
    // buffer.
    outliving.reset();
    EXPECT_TRUE(glIsBuffer(fresh.get()));
}

} // namespace
} // namespace Morva::Platform
