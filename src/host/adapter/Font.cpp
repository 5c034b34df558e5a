/*
 * Creates font handles that hold only a size, and measures text with one face cached for the whole
 * process. measureString asks defaultFont for the face and passes its own size along, so handles
 * of different sizes share the same face object until resetDefaultFont empties the cache.
 */
#include "host/adapter/Font.h"

#include "platform/AssetStore.h"
#include "platform/Font.h"

namespace BrisalGfx {

namespace {
// The game's own font, packaged beside its data.
constexpr const char* PACKAGED_FONT = "font.ttf";
// What fontconfig is asked for when the game packages no font.
constexpr const char* FALLBACK_FAMILY = "DejaVu Sans";

std::shared_ptr<Morva::Platform::Font>& cachedDefault() {
    static std::shared_ptr<Morva::Platform::Font> font;
    return font;
}
} // namespace

std::shared_ptr<Font> Font::newSystemFont(const std::vector<std::uint8_t>&, unsigned fontSize, int, int) {
    auto font = std::make_shared<Font>();
    font->fontSize = int(fontSize);
    return font;
}

std::shared_ptr<Font> Font::newSystemFontGdi(const std::vector<std::uint8_t>& bytes, unsigned fontSize, int a,
                                             int b) {
    return newSystemFont(bytes, fontSize, a, b);
}

BrisalMath::Vector2 Font::measureString(const std::string& text) const {
    auto face = defaultFont();
    if (!face || text.empty()) return {};
    auto size = face->measure(text, float(fontSize));
    return {size.width, size.height};
}

std::shared_ptr<Morva::Platform::Font> Font::defaultFont() {
    auto& font = cachedDefault();
    if (font) return font;
    if (Morva::Platform::AssetStore::exists(PACKAGED_FONT))
        if (auto bytes = Morva::Platform::AssetStore::read(PACKAGED_FONT))
            font = Morva::Platform::Font::fromBytes(std::move(*bytes));
    // Reached with an empty slot when the packaged file is absent, unreadable or gives no face. If
    // this fails too, nothing is cached and the next call tries both sources again.
    if (!font) font = Morva::Platform::Font::fromFamily(FALLBACK_FAMILY);
    return font;
}

void Font::resetDefaultFont() {
    cachedDefault().reset();
}

} // namespace BrisalGfx
