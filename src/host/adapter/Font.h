#pragma once
// A font handle of one pixel size on the 960x540 canvas. Every text is measured and drawn with
// one default face: the game's packaged font resource "font" when it has one, else the system's
// fallback font.
#include "host/adapter/BrisalMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Platform {
class Font;
}

namespace BrisalGfx {

class Font {
public:
    Font() = default;
    // The path and the two integers are not used: every font draws with the default face.
    Font(const std::string& fontPath, int fontSize, int, int) : fontSize(fontSize) {}

    static std::shared_ptr<Font> newSystemFont(const std::vector<std::uint8_t>& bytes, unsigned fontSize, int,
                                               int);
    static std::shared_ptr<Font> newSystemFontGdi(const std::vector<std::uint8_t>& bytes, unsigned fontSize,
                                                  int, int);

    // Width and height in canvas pixels of the UTF-8 text at this font's size; (0, 0) without
    // a default face.
    BrisalMath::Vector2 measureString(const std::string& text) const;
    void Release() {}

    // The face every text is drawn with; loaded on first use; null when no font exists at all.
    static std::shared_ptr<Morva::Platform::Font> defaultFont();
    // Forgets the default face (the process-wide reset).
    static void resetDefaultFont();

    int fontSize = 0;
};

} // namespace BrisalGfx
