/*
 * Measures text, works out where an alignment puts it, and hands it to Graphics for drawing. The
 * aligned DrawString forms compute an offset, add it to the position and end in one of the plain
 * forms, which make the Graphics call. Outlined text is placed by the CalcTextDrawOffset family in
 * whole pixels, whereas the single-colour box form does its own sums in floats. The methods are
 * const and share just fontId, so calls need no particular order. SplitString uses the same
 * main-font measure to decide where lines end.
 */
#include "host/TextDrawer.h"

#include "data/TextCodec.h"
#include "host/Graphics.h"
#include "host/adapter/Font.h"

#include <cmath>
#include <limits>

namespace Morva::Engine {

using BrisalMath::Vector2;

namespace {

// Toward zero, held inside the int range (a NaN gives 0).
int truncToInt(float v) {
    // NaN is the one value that differs from itself. It is caught first because it would fail both
    // range tests below and reach the cast, which is undefined for it.
    if (!(v == v)) return 0;
    // float(INT_MAX) rounds up to 2147483648, one more than an int can hold, so the test has to be
    // >= to keep that value away from the cast.
    if (v >= float(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= float(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return int(v);
}

// The two halves are truncated separately: size 100 with text 51 gives 50 - 25 = 25, where halving
// the difference would give 24. A text larger than the size gives a negative offset and sticks out
// at the start, or on both sides when centred.
int offsetIn(int size, int textSize, bool atEnd, bool centred) {
    if (atEnd) return size - textSize;
    if (centred) return size / 2 - textSize / 2;
    return 0;
}

// Left, and a value outside the enum, sets neither flag and so gives 0.
int horizontalOffset(int width, int textWidth, TextDrawer::HorizontalAlignment a) {
    return offsetIn(width, textWidth, a == TextDrawer::HorizontalAlignment::Right,
                    a == TextDrawer::HorizontalAlignment::Center);
}

int verticalOffset(int height, int textHeight, TextDrawer::VerticalAlignment a) {
    return offsetIn(height, textHeight, a == TextDrawer::VerticalAlignment::Bottom,
                    a == TextDrawer::VerticalAlignment::Center);
}

// The byte length of the code point at pos; a stray byte counts as one.
std::size_t unitLength(const std::string& text, std::size_t pos) {
    // The result must be at least 1, since SplitString advances by it and would loop forever on a
    // length of 0.
    const std::size_t n = Common::TextCodec::sequenceLength(text, pos);
    return n == 0 ? 1 : n;
}

} // namespace

// ---- Measuring ----

Vector2 TextDrawer::MeasureString(const std::string& text) const {
    // The size is unscaled; callers multiply it by their scale.
    return Graphics::MeasureString(fontId, text);
}

Vector2 TextDrawer::MeasureString(const FontPtr& font, const std::string& text) const {
    // Without a font the text counts as having no size, so Right in a width of 100 gives an offset
    // of 100.
    return font ? font->measureString(text) : Vector2();
}

// ---- Outlined text ----

void TextDrawer::DrawString(const std::string& text, Vector2 position, ColorValue color, int zOrder) const {
    Graphics::DrawString(fontId, text, position, color, 1.0f, zOrder);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, ColorValue color, float scale,
                            int zOrder) const {
    Graphics::DrawString(fontId, text, position, color, scale, zOrder);
}

void TextDrawer::DrawString(const FontPtr& font, const std::string& text, Vector2 position, ColorValue color,
                            int zOrder) const {
    Graphics::DrawString(font, text, position, color, 1.0f, zOrder);
}

void TextDrawer::DrawString(const FontPtr& font, const std::string& text, Vector2 position, ColorValue color,
                            float scale, int zOrder) const {
    Graphics::DrawString(font, text, position, color, scale, zOrder);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, int width,
                            HorizontalAlignment alignment, ColorValue color, float scale) const {
    // With x 100, width 200 and a text measuring 80 at scale 1.5, the scaled width is 120. Right
    // then starts at 100 + 200 - 120 = 180 and Center at 100 + 100 - 60 = 140.
    const Vector2 offset = CalcTextDrawOffset(text, width, alignment, scale);
    DrawString(text, Vector2(position.x + offset.x, position.y), color, scale, 0);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, int height,
                            VerticalAlignment alignment, ColorValue color, float scale) const {
    // The alignment's enum type selects the vertical offset here; x passes through unchanged.
    const Vector2 offset = CalcTextDrawOffset(text, height, alignment, scale);
    DrawString(text, Vector2(position.x, position.y + offset.y), color, scale, 0);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, HorizontalAlignment alignment,
                            ColorValue color) const {
    // Width 0 turns the offset negative: a text 81 wide, centred on x 100, gets 0 - 40 and starts
    // at 60.
    DrawString(text, position, 0, alignment, color, 1.0f);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, VerticalAlignment alignment,
                            ColorValue color) const {
    DrawString(text, position, 0, alignment, color, 1.0f);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, Vector2 drawAreaSize,
                            HorizontalAlignment h, VerticalAlignment v, ColorValue color, float scale) const {
    // The same scale has to go to the offset and to the drawing, or the text would be placed for a
    // size it isn't drawn at.
    DrawString(text, position + CalcTextDrawOffset(text, drawAreaSize, h, v, scale), color, scale, 0);
}

void TextDrawer::DrawString(const std::string& text, Vector2 position, HorizontalAlignment h,
                            VerticalAlignment v, ColorValue color, float scale) const {
    DrawString(text, position, Vector2(0, 0), h, v, color, scale);
}

void TextDrawer::DrawString(const FontPtr& font, const std::string& text, Vector2 position,
                            Vector2 drawAreaSize, HorizontalAlignment h, VerticalAlignment v,
                            ColorValue color, float scale) const {
    // Measured and drawn with the same font; measuring in the main font would misplace a text
    // whose size differs between the two.
    DrawString(font, text, position + CalcTextDrawOffset(font, text, drawAreaSize, h, v, scale), color, scale,
               0);
}

// ---- Single-colour text ----

void TextDrawer::DrawStringSoloColor(const std::string& text, Vector2 position, ColorValue color,
                                     int zOrder) const {
    Graphics::DrawStringSoloColor(fontId, text, position, color, 1.0f, zOrder);
}

void TextDrawer::DrawStringSoloColor(const std::string& text, Vector2 position, ColorValue color, float scale,
                                     int zOrder) const {
    Graphics::DrawStringSoloColor(fontId, text, position, color, scale, zOrder);
}

void TextDrawer::DrawStringSoloColor(const std::string& text, Vector2 position, Vector2 drawAreaSize,
                                     HorizontalAlignment h, VerticalAlignment v, ColorValue color,
                                     float scale) const {
    // These offsets keep their fractions: a box 101 wide with a text 50 wide gives 50.5 - 25 =
    // 25.5 for Center, where the outlined box form gives 25. Sharing CalcTextDrawOffset would
    // shift such texts by part of a pixel.
    const Vector2 size = MeasureString(text);
    Vector2 offset;
    if (h == HorizontalAlignment::Center)
        offset.x = drawAreaSize.x * 0.5f - size.x * 0.5f * scale;
    else if (h == HorizontalAlignment::Right)
        offset.x = drawAreaSize.x - size.x * scale;
    // The vertical choice is independent of the horizontal one. Top, like Left above, has no
    // branch and keeps the default offset.
    if (v == VerticalAlignment::Center)
        offset.y = drawAreaSize.y * 0.5f - size.y * 0.5f * scale;
    else if (v == VerticalAlignment::Bottom)
        offset.y = drawAreaSize.y - size.y * scale;
    DrawStringSoloColor(text, position + offset, color, scale, 0);
}

void TextDrawer::DrawStringSoloColor(const std::string& text, Vector2 position, HorizontalAlignment h,
                                     VerticalAlignment v, ColorValue color, float scale, int) const {
    // With an empty box Right moves the text back by its full scaled width and Center by half of
    // it, fractions included.
    DrawStringSoloColor(text, position, Vector2(0, 0), h, v, color, scale);
}

// ---- Alignment offsets ----

Vector2 TextDrawer::CalcTextDrawOffset(const std::string&, int width, int textWidth,
                                       HorizontalAlignment alignment) const {
    // textWidth must already be scaled, as this form takes no scale.
    return Vector2(float(horizontalOffset(width, textWidth, alignment)), 0);
}

Vector2 TextDrawer::CalcTextDrawOffset(const std::string&, int height, int textHeight,
                                       VerticalAlignment alignment) const {
    return Vector2(0, float(verticalOffset(height, textHeight, alignment)));
}

Vector2 TextDrawer::CalcTextDrawOffset(const std::string& text, int width, HorizontalAlignment alignment,
                                       float scale) const {
    // Scaling comes before truncation: 33.4 at scale 1.5 is 50.1 and counts as 50, while
    // truncating first would give 49.5. The int passed as third argument selects the form that
    // takes a ready textWidth, so this isn't a recursive call.
    return CalcTextDrawOffset(text, width, truncToInt(MeasureString(text).x * scale), alignment);
}

Vector2 TextDrawer::CalcTextDrawOffset(const std::string& text, int height, VerticalAlignment alignment,
                                       float scale) const {
    return CalcTextDrawOffset(text, height, truncToInt(MeasureString(text).y * scale), alignment);
}

Vector2 TextDrawer::CalcTextDrawOffset(const std::string& text, Vector2 drawAreaSize, HorizontalAlignment h,
                                       VerticalAlignment v, float scale) const {
    // One measurement serves both axes. Box and text are truncated separately before the
    // subtraction, so a box 100.9 wide counts as 100.
    const Vector2 size = MeasureString(text);
    return Vector2(float(horizontalOffset(truncToInt(drawAreaSize.x), truncToInt(size.x * scale), h)),
                   float(verticalOffset(truncToInt(drawAreaSize.y), truncToInt(size.y * scale), v)));
}

Vector2 TextDrawer::CalcTextDrawOffset(const FontPtr& font, const std::string& text, int width,
                                       HorizontalAlignment alignment, float scale) const {
    // The font matters just for the measure; from there on the sum is the same as for the main
    // font.
    return CalcTextDrawOffset(text, width, truncToInt(MeasureString(font, text).x * scale), alignment);
}

Vector2 TextDrawer::CalcTextDrawOffset(const FontPtr& font, const std::string& text, int height,
                                       VerticalAlignment alignment, float scale) const {
    return CalcTextDrawOffset(text, height, truncToInt(MeasureString(font, text).y * scale), alignment);
}

Vector2 TextDrawer::CalcTextDrawOffset(const FontPtr& font, const std::string& text, Vector2 drawAreaSize,
                                       HorizontalAlignment h, VerticalAlignment v, float scale) const {
    // Repeats the main-font box form with the other measure, so a change to the rounding in one
    // belongs in both.
    const Vector2 size = MeasureString(font, text);
    return Vector2(float(horizontalOffset(truncToInt(drawAreaSize.x), truncToInt(size.x * scale), h)),
                   float(verticalOffset(truncToInt(drawAreaSize.y), truncToInt(size.y * scale), v)));
}

// ---- Lines ----

std::vector<std::string> TextDrawer::SplitString(const std::string& text, int width, float scale) const {
    // Each pass of the outer loop builds one line and consumes at least one code point, so the
    // loop ends for any width, zero and negative included. Nothing is dropped or trimmed: the
    // lines joined together give the text back.
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::string line;
        while (pos < text.size()) {
            const std::size_t len = unitLength(text, pos);
            // The whole candidate is measured again for each code point added, instead of adding
            // up single widths, so the test uses the font's measure of the actual line.
            std::string candidate = line;
            candidate.append(text, pos, len);
            // A line that exactly reaches the width is refused: with characters 10 wide and a
            // width of 30, the third makes 30 and the line keeps two. Written as a negated "less
            // than", the test also breaks off when the measure is NaN.
            if (!(MeasureString(candidate).x * scale < float(width))) break;
            line = std::move(candidate);
            pos += len;
        }
        // A character as wide as the line or wider still has to go somewhere: on a line of its
        // own, so that the text always comes to an end.
        if (line.empty()) {
            const std::size_t len = unitLength(text, pos);
            line.assign(text, pos, len);
            pos += len;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace Morva::Engine
