/*
 * Looks glyphs up by face, index and size; on a miss it rasterises, packs and uploads the glyph,
 * then stores the entry. glyph() relies on place(), which fills the last page shelf by shelf and
 * calls addPage() when a glyph would run past the bottom. Earlier pages are not revisited, so
 * their gaps stay empty.
 */
#include "platform/GlyphAtlas.h"

#include "platform/GlContext.h"
#include "platform/Log.h"

#include <cmath>
#include <epoxy/gl.h>
#include <vector>

namespace Morva::Platform {
namespace {
constexpr int padding = 1; // a clear texel between glyphs, so that bilinear sampling never bleeds
}

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(pageSize), context_(GlContext::current()) {}

void GlyphAtlas::addPage() {
    const std::vector<std::uint8_t> clear(static_cast<size_t>(pageSize_) * pageSize_, 0);
    pages_.push_back(makeTexture(pageSize_, pageSize_, TextureFormat::R8, clear.data()));
    // Sampled as white with the coverage as alpha, so that text is drawn as any tinted image is.
    if (pages_.back()) {
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glBindTexture(GL_TEXTURE_2D, pages_.back().get());
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    shelfX_ = shelfY_ = shelfHeight_ = 0;
}

bool GlyphAtlas::place(int width, int height, int& x, int& y) {
    const int w = width + padding, h = height + padding;
    if (w > pageSize_ || h > pageSize_) return false;
    if (pages_.empty()) addPage();
    // On a 1024 page with shelfX_ at 1020, a glyph 10 wide needs 11 texels and moves down by the
    // tallest glyph of the shelf.
    if (shelfX_ + w > pageSize_) { // next shelf
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // A new page sets the shelf back to 0, 0, so x and y are read only after this.
    if (shelfY_ + h > pageSize_) addPage();
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const GlyphAtlas::Entry& GlyphAtlas::glyph(const FontFace& face, std::uint32_t glyph, float pixelSize) {
    const Key key{face.serial(), glyph, FontFace::size26_6(pixelSize)};
    auto found = entries_.find(key);
    if (found != entries_.end()) return found->second;

    Entry entry;
    GlyphBitmap bitmap = face.rasterize(glyph, pixelSize);
    entry.width = bitmap.width;
    entry.height = bitmap.height;
    entry.left = bitmap.left;
    entry.top = bitmap.top;
    // Blank glyphs and a dead context skip the upload and leave page at -1.
    if (bitmap.width > 0 && bitmap.height > 0 && GlContext::isCurrent(context_)) {
        if (place(bitmap.width, bitmap.height, entry.x, entry.y)) {
            entry.page = static_cast<int>(pages_.size()) - 1;
            glBindTexture(GL_TEXTURE_2D, pages_.back().get());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, entry.x, entry.y, bitmap.width, bitmap.height, GL_RED,
                            GL_UNSIGNED_BYTE, bitmap.coverage.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        } else {
            Log::warning("text: a glyph of " + std::to_string(pixelSize) +
                         " px does not fit the glyph atlas");
        }
    }
    // Entries without a page are stored too, so a glyph that is too large warns once per key.
    // References into the map survive later insertions.
    return entries_.emplace(key, entry).first->second;
}

} // namespace Morva::Platform
