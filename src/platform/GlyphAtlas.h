#pragma once
// Rasterised glyphs packed into GL_R8 textures (pages of pageSize x pageSize coverage), in
// shelves. A glyph is drawn once per face and size; when a page is full a new page starts. A page
// samples as white with the coverage as its alpha.
#include "platform/Font.h"
#include "platform/GlHandle.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Morva::Platform {

class GlyphAtlas {
public:
    struct Entry {
        int page = -1;    // -1: nothing to draw (a space, or a glyph too large for a page)
        int x = 0, y = 0; // texel position in the page
        int width = 0, height = 0, left = 0, top = 0;
    };

    explicit GlyphAtlas(int pageSize = 1024);
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    const Entry& glyph(const FontFace& face, std::uint32_t glyph, float pixelSize);
    int pageSize() const { return pageSize_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    unsigned pageTexture(int page) const { return pages_.at(page).get(); }

private:
    struct Key {
        std::uint64_t face;
        std::uint32_t glyph;
        int size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<std::uint64_t>()(k.face * 0x9E3779B97F4A7C15ull ^
                                              (std::uint64_t(k.glyph) << 20) ^ unsigned(k.size));
        }
    };
    bool place(int width, int height, int& x, int& y);
    void addPage();

    int pageSize_;
    std::vector<GlHandle> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::uint64_t context_ = 0;
};

} // namespace Morva::Platform
