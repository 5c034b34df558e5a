#pragma once
// Fonts for the 2D overlay: FreeType faces shaped with HarfBuzz.
//
// A Font is one face (from a game's packaged TTF bytes or found by family name through
// fontconfig) followed by fallbacks: every character the face lacks is taken from the first
// fallback that has it, DejaVu Sans, then Noto Sans CJK JP, so Japanese text shows whatever
// font was asked for. Layout and measurement need no graphics device.
#include "platform/DrawTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Morva::Platform {

// A glyph drawn to a coverage bitmap (one byte a pixel, rows top-down). left/top place the
// bitmap relative to the pen position on the baseline (top grows upwards).
struct GlyphBitmap {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<std::uint8_t> coverage;
};

// One face of a font file. Shared between the Fonts that use it.
class FontFace {
public:
    // index picks the face of a collection (.ttc). Null (and a logged error) when unreadable.
    static std::shared_ptr<FontFace> fromBytes(std::vector<std::uint8_t> bytes, int index = 0);
    static std::shared_ptr<FontFace> fromFile(const std::string& path, int index = 0);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // A number no other face has had in this process; glyph caches key on it.
    std::uint64_t serial() const { return serial_; }
    const std::string& familyName() const { return family_; }
    bool hasGlyph(char32_t codePoint) const;
    // The face's distance from the baseline up to the top of a line, and from line to line.
    float ascent(float pixelSize) const;
    float lineHeight(float pixelSize) const;
    GlyphBitmap rasterize(std::uint32_t glyph, float pixelSize) const;
    // Sizes are kept within 1..4096 px; a size that is not a number counts as 1.
    static float usablePixelSize(float pixelSize);
    // The usable size in FreeType's 26.6 fixed point, the size glyphs are drawn and cached at.
    static int size26_6(float pixelSize);

private:
    friend class Font;
    FontFace() = default;
    bool open(int index, const char* path);

    std::vector<std::uint8_t> bytes_;
    void* ftFace_ = nullptr; // FT_Face
    void* hbFont_ = nullptr; // hb_font_t*
    std::string family_;
    std::uint64_t serial_ = 0;
};

// A glyph placed by layout. (x, baseline) is its pen position, relative to the top-left of
// the text; box is its ink box in the same coordinates (empty for spaces).
struct ShapedGlyph {
    const FontFace* face = nullptr;
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0; // byte offset of its character in the text
    float x = 0, baseline = 0;
    RectF box;
};

struct TextLayout {
    std::vector<ShapedGlyph> glyphs;
    float width = 0, height = 0; // width of the widest line; lines * line height
    float ascent = 0, lineHeight = 0;
    int lines = 0;
};

struct TextSize {
    float width = 0, height = 0;
};

class Font {
public:
    // A game's packaged font file. Null (and a logged error) when it cannot be read.
    static std::shared_ptr<Font> fromBytes(std::vector<std::uint8_t> bytes, int faceIndex = 0);
    // The installed font that fontconfig matches best to the family (logged when it is not
    // that family). Null only when fontconfig finds no font at all.
    static std::shared_ptr<Font> fromFamily(const std::string& family);
    // Forgets the faces found by family and the fallback chain, so that they are looked up again;
    // fonts made before keep the faces they have.
    static void resetCaches();

    const std::string& familyName() const { return chain_.front()->familyName(); }
    const FontFace& face() const { return *chain_.front(); }

    // Lays out UTF-8 text at a pixel size: lines split at '\n', each shaped with per-character
    // fallback. Bytes that are not UTF-8 show as U+FFFD.
    TextLayout layout(std::string_view text, float pixelSize) const;
    // The size layout() gives the text; windows measure the same texts frame after frame, so
    // the sizes are kept (up to MAX_MEASURED of them, then forgotten all at once).
    TextSize measure(std::string_view text, float pixelSize) const;
    static constexpr size_t MAX_MEASURED = 4096;
    float ascent(float pixelSize) const;
    float lineHeight(float pixelSize) const;

private:
    explicit Font(std::shared_ptr<FontFace> primary);
    std::vector<std::shared_ptr<FontFace>> chain_;

    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    // The measured texts of one pixel size.
    struct Measured {
        float pixelSize;
        std::unordered_map<std::string, TextSize, TextHash, std::equal_to<>> sizes;
    };
    mutable std::vector<Measured> measured_;
    mutable size_t measuredCount_ = 0;
};

} // namespace Morva::Platform
