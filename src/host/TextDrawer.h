#pragma once
// Text measured and drawn through the drawing service, placed by an alignment inside a width, a
// height or a box, and text cut into lines of a maximum width. The forms without a font argument
// measure and draw in the main font (size 24); the font id only travels along to the drawing
// service. "Outlined" forms draw through Graphics::DrawString, "solo colour" forms through
// Graphics::DrawStringSoloColor. Positions and sizes are canvas pixels; texts are UTF-8.
//
// Sections: measuring; outlined text; single-colour text; alignment offsets; lines.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace BrisalGfx {
class Font;
}

namespace Morva::Engine {

class TextDrawer {
public:
    enum class HorizontalAlignment : std::int32_t { Left = 0, Right = 1, Center = 2 };
    enum class VerticalAlignment : std::int32_t { Top = 0, Bottom = 1, Center = 2 };

    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;
    using FontPtr = std::shared_ptr<BrisalGfx::Font>;

    explicit TextDrawer(int fontId) : fontId(fontId) {}

    // ---- Measuring ----

    // The size in the main font; (0, 0) for an empty text or before the drawing service starts.
    Vector2 MeasureString(const std::string& text) const;
    // The font's own measure of the text; (0, 0) without a font.
    Vector2 MeasureString(const FontPtr& font, const std::string& text) const;

    // ---- Outlined text ----

    void DrawString(const std::string& text, Vector2 position, ColorValue color, int zOrder) const;
    void DrawString(const std::string& text, Vector2 position, ColorValue color, float scale,
                    int zOrder) const;
    void DrawString(const FontPtr& font, const std::string& text, Vector2 position, ColorValue color,
                    int zOrder) const;
    void DrawString(const FontPtr& font, const std::string& text, Vector2 position, ColorValue color,
                    float scale, int zOrder) const;
    // Placed inside a width (the x offset) or a height (the y offset); z-order 0.
    void DrawString(const std::string& text, Vector2 position, int width, HorizontalAlignment alignment,
                    ColorValue color, float scale) const;
    void DrawString(const std::string& text, Vector2 position, int height, VerticalAlignment alignment,
                    ColorValue color, float scale) const;
    // About the point: Left begins there, Right ends there, Center is centred on it; scale 1.
    void DrawString(const std::string& text, Vector2 position, HorizontalAlignment alignment,
                    ColorValue color) const;
    void DrawString(const std::string& text, Vector2 position, VerticalAlignment alignment,
                    ColorValue color) const;
    // Placed inside a box by both alignments; z-order 0.
    void DrawString(const std::string& text, Vector2 position, Vector2 drawAreaSize, HorizontalAlignment h,
                    VerticalAlignment v, ColorValue color, float scale) const;
    // The box form with an empty box: placed about the point.
    void DrawString(const std::string& text, Vector2 position, HorizontalAlignment h, VerticalAlignment v,
                    ColorValue color, float scale) const;
    // The box form, measured and drawn in that font.
    void DrawString(const FontPtr& font, const std::string& text, Vector2 position, Vector2 drawAreaSize,
                    HorizontalAlignment h, VerticalAlignment v, ColorValue color, float scale) const;

    // ---- Single-colour text ----

    void DrawStringSoloColor(const std::string& text, Vector2 position, ColorValue color, int zOrder) const;
    void DrawStringSoloColor(const std::string& text, Vector2 position, ColorValue color, float scale,
                             int zOrder) const;
    // Placed inside a box with unrounded offsets; z-order 0.
    void DrawStringSoloColor(const std::string& text, Vector2 position, Vector2 drawAreaSize,
                             HorizontalAlignment h, VerticalAlignment v, ColorValue color, float scale) const;
    // The box form with an empty box; always drawn at z-order 0 (zOrder is not used).
    void DrawStringSoloColor(const std::string& text, Vector2 position, HorizontalAlignment h,
                             VerticalAlignment v, ColorValue color, float scale, int zOrder) const;

    // ---- Alignment offsets (integer pixels; the text of the first two forms is not read) ----

    // (offset, 0): Left 0, Right width - textWidth, Center width / 2 - textWidth / 2; another
    // value 0.
    Vector2 CalcTextDrawOffset(const std::string& text, int width, int textWidth,
                               HorizontalAlignment alignment) const;
    // (0, offset), likewise with Top, Bottom and Center.
    Vector2 CalcTextDrawOffset(const std::string& text, int height, int textHeight,
                               VerticalAlignment alignment) const;
    // With the text measured in the main font, scaled and truncated.
    Vector2 CalcTextDrawOffset(const std::string& text, int width, HorizontalAlignment alignment,
                               float scale) const;
    Vector2 CalcTextDrawOffset(const std::string& text, int height, VerticalAlignment alignment,
                               float scale) const;
    // Both offsets in a box (its size truncated first).
    Vector2 CalcTextDrawOffset(const std::string& text, Vector2 drawAreaSize, HorizontalAlignment h,
                               VerticalAlignment v, float scale) const;
    // The three measured forms, measuring with the given font.
    Vector2 CalcTextDrawOffset(const FontPtr& font, const std::string& text, int width,
                               HorizontalAlignment alignment, float scale) const;
    Vector2 CalcTextDrawOffset(const FontPtr& font, const std::string& text, int height,
                               VerticalAlignment alignment, float scale) const;
    Vector2 CalcTextDrawOffset(const FontPtr& font, const std::string& text, Vector2 drawAreaSize,
                               HorizontalAlignment h, VerticalAlignment v, float scale) const;

    // ---- Lines ----

    // The text cut into lines narrower than width at that scale, by code point; a line break is
    // a character like any other. A character that alone reaches the width gets a line of its
    // own. An empty text gives no lines.
    std::vector<std::string> SplitString(const std::string& text, int width, float scale) const;

    // Nothing; the message window calls it every frame.
    void Update() {}

    std::int32_t fontId;
};

} // namespace Morva::Engine
