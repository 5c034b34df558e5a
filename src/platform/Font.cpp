/*
 * Turns text into placed glyphs, and glyphs into coverage bitmaps. Fontconfig names a file for a
 * family, a face opens it in both FreeType and HarfBuzz, and a font strings its own face and the
 * fallbacks into a chain. Layout picks a face from that chain for each character, shapes the
 * resulting runs with HarfBuzz and records glyph indices, which the same face can later draw
 * through FreeType. The opened faces, the fallback list and the serial counter are process-wide
 * state kept without locks.
 */
#include "platform/Font.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ot.h>
#include <hb.h>
#include <map>
#include <optional>
#include <utility>

namespace Morva::Platform {
namespace {

// The FreeType library and the fallback faces live as long as the process.
FT_Library freetype() {
    // The initializer runs once, so a failed start is logged once and stays null; every later
    // open() then gives up at its first check.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0) {
            Log::error("font: cannot start FreeType");
            return static_cast<FT_Library>(nullptr);
        }
        return lib;
    }();
    return library;
}

FT_Face ft(void* face) {
    return static_cast<FT_Face>(face);
}
hb_font_t* hb(void* font) {
    return static_cast<hb_font_t*>(font);
}

struct FontFile {
    std::string path;
    int index = 0;
    std::string family;
};

// The file fontconfig matches best to a family (and, if given, a language).
std::optional<FontFile> matchFamily(const std::string& family, const char* language = nullptr) {
    if (!FcInit()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (language) {
        FcLangSet* langs = FcLangSetCreate();
        FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>(language));
        FcPatternAddLangSet(pattern, FC_LANG, langs);
        FcLangSetDestroy(langs);
    }
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Fontconfig wants both substitutions, the configured rules before the defaults, applied to
    // the pattern before it is matched.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;
    FontFile file;
    FcChar8* path = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    // The strings handed out belong to the matched pattern, so they are copied into the result
    // before the pattern is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file.path = reinterpret_cast<char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) file.index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
        file.family = reinterpret_cast<char*>(name);
    FcPatternDestroy(match);
    if (file.path.empty()) return std::nullopt;
    return file;
}

// DejaVu Sans, then the Japanese face of Noto Sans CJK (a collection; the JP face has its own
// index). A fallback that is not installed is left out.
using FaceList = std::vector<std::shared_ptr<FontFace>>;
std::optional<FaceList>& fallbackCache() {
    static std::optional<FaceList> faces;
    return faces;
}

const FaceList& fallbackFaces() {
    std::optional<FaceList>& faces = fallbackCache();
    // An unset optional means not looked up yet, while an empty list means that no fallback was
    // found. The empty list is kept too, so the search and its warnings are not repeated until
    // resetCaches().
    if (!faces) {
        FaceList list;
        const std::pair<const char*, const char*> wanted[] = {{"DejaVu Sans", nullptr},
                                                              {"Noto Sans CJK JP", "ja"}};
        for (const auto& [family, language] : wanted) {
            std::optional<FontFile> file = matchFamily(family, language);
            // Fontconfig offers its nearest match even when the family is absent, so only the name
            // that comes back tells whether the wanted font is there.
            if (!file || file->family != family) {
                Log::warning(std::string("font: fallback \"") + family + "\" is not installed");
                continue;
            }
            if (auto face = FontFace::fromFile(file->path, file->index)) list.push_back(std::move(face));
        }
        faces = std::move(list);
    }
    return *faces;
}

// Faces found by family, by file and face index.
std::map<std::string, std::weak_ptr<FontFace>>& openedFaces() {
    // Weak pointers let a face close with the last font that uses it; the entry left behind no
    // longer locks and is filled again on the next request.
    static std::map<std::string, std::weak_ptr<FontFace>> opened;
    return opened;
}

// Counts from 1, so 0 remains the mark of a face that was not opened.
std::uint64_t nextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

} // namespace

std::shared_ptr<FontFace> FontFace::fromBytes(std::vector<std::uint8_t> bytes, int index) {
    std::shared_ptr<FontFace> face(new FontFace);
    // The bytes must be in their final place before open(): FreeType and HarfBuzz both keep
    // pointers into them rather than copies, so bytes_ must not be changed or resized while the
    // face lives.
    face->bytes_ = std::move(bytes);
    if (!face->open(index, nullptr)) return nullptr;
    return face;
}

std::shared_ptr<FontFace> FontFace::fromFile(const std::string& path, int index) {
    std::shared_ptr<FontFace> face(new FontFace);
    if (!face->open(index, path.c_str())) return nullptr;
    return face;
}

bool FontFace::open(int index, const char* path) {
    FT_Library library = freetype();
    if (!library) return false;
    const std::string what = path ? std::string("\"") + path + "\"" : std::string("font bytes");
    FT_Face face = nullptr;
    FT_Error error =
        path ? FT_New_Face(library, path, index, &face)
             : FT_New_Memory_Face(library, bytes_.data(), static_cast<FT_Long>(bytes_.size()), index, &face);
    if (error != 0 || !face) {
        Log::error("font: cannot read " + what + " (face " + std::to_string(index) + ")");
        return false;
    }
    if (!FT_IS_SCALABLE(face)) {
        Log::error("font: " + what + " is not a scalable font");
        FT_Done_Face(face);
        return false;
    }
    // FreeType draws the glyphs and HarfBuzz measures and shapes them, each from its own view of
    // the same font data. Both must open the same face index, or the glyph numbers from shaping
    // would draw other shapes.
    ftFace_ = face;
    hb_blob_t* blob = path ? hb_blob_create_from_file(path)
                           : hb_blob_create(reinterpret_cast<const char*>(bytes_.data()),
                                            static_cast<unsigned>(bytes_.size()), HB_MEMORY_MODE_READONLY,
                                            nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    // HarfBuzz objects are reference counted: the face holds the blob and the font holds the face,
    // so these destroy calls give up just the local references.
    hb_blob_destroy(blob);
    hb_font_t* font = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_ot_font_set_funcs(font);
    hbFont_ = font;
    family_ = face->family_name ? face->family_name : "";
    serial_ = nextSerial();
    return true;
}

FontFace::~FontFace() {
    // The destructor body runs before the members are destroyed, so bytes_ still exists while both
    // libraries let go of it. The null checks cover a face whose open() failed.
    if (hbFont_) hb_font_destroy(hb(hbFont_));
    if (ftFace_) FT_Done_Face(ft(ftFace_));
}

float FontFace::usablePixelSize(float pixelSize) {
    // Comparisons with NaN are false, so clamping would not catch it; it has to be tested first.
    return std::isnan(pixelSize) ? 1.0f : std::clamp(pixelSize, 1.0f, 4096.0f);
}

int FontFace::size26_6(float pixelSize) {
    // One pixel is 64 units: 12.5 px gives 800, while 0.2 px is first raised to 1 px and gives 64.
    return static_cast<int>(std::lround(usablePixelSize(pixelSize) * 64.0f));
}

bool FontFace::hasGlyph(char32_t codePoint) const {
    return FT_Get_Char_Index(ft(ftFace_), codePoint) != 0;
}

float FontFace::ascent(float pixelSize) const {
    FT_Face face = ft(ftFace_);
    // Font units are scaled by the em size: an ascender of 1536 in an em of 2048 gives 24 px at
    // size 32. The size is used as it comes; layout() limits it beforehand.
    return static_cast<float>(face->ascender) * pixelSize / face->units_per_EM;
}

float FontFace::lineHeight(float pixelSize) const {
    FT_Face face = ft(ftFace_);
    return static_cast<float>(face->height) * pixelSize / face->units_per_EM;
}

GlyphBitmap FontFace::rasterize(std::uint32_t glyph, float pixelSize) const {
    GlyphBitmap out;
    FT_Face face = ft(ftFace_);
    // At 72 dpi a point is a pixel, so the 26.6 size counts as pixels; the zero width means the
    // same as the height. The size is state of the shared face and must be set before each load,
    // as another caller may have left a different one.
    if (FT_Set_Char_Size(face, 0, size26_6(pixelSize), 72, 72) != 0) return out;
    // Light hinting keeps the advances that HarfBuzz computed unhinted.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return out;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return out;
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.height);
    for (int row = 0; row < out.height; ++row) {
        // Source rows lie pitch bytes apart, which can be more than the width, while the output is
        // packed. With width 5 and pitch 8, row 2 is read from byte 16 and written at byte 10.
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
        std::copy(src, src + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(row) * out.width);
    }
    return out;
}

Font::Font(std::shared_ptr<FontFace> primary) {
    // The primary face must go in first: the loop compares family names with front(), so that a
    // font which is itself a fallback is not listed twice.
    chain_.push_back(std::move(primary));
    for (const auto& fallback : fallbackFaces())
        if (fallback->familyName() != chain_.front()->familyName()) chain_.push_back(fallback);
}

std::shared_ptr<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, int faceIndex) {
    std::shared_ptr<FontFace> face = FontFace::fromBytes(std::move(bytes), faceIndex);
    if (!face) return nullptr;
    return std::shared_ptr<Font>(new Font(std::move(face)));
}

std::shared_ptr<Font> Font::fromFamily(const std::string& family) {
    // Faces found by family are kept, so asking again for the same family opens nothing.
    auto& opened = openedFaces();
    std::optional<FontFile> file = matchFamily(family);
    if (!file) {
        Log::error("font: fontconfig finds no font for \"" + family + "\"");
        return nullptr;
    }
    if (file->family != family)
        Log::warning("font: \"" + family + "\" is not installed; using \"" + file->family + "\"");
    // Keyed by file and index rather than by the family asked for, so different names that resolve
    // to one face share it, along with its serial.
    const std::string key = file->path + "#" + std::to_string(file->index);
    std::shared_ptr<FontFace> face = opened[key].lock();
    if (!face) {
        face = FontFace::fromFile(file->path, file->index);
        if (!face) return nullptr;
        opened[key] = face;
    }
    return std::shared_ptr<Font>(new Font(std::move(face)));
}

void Font::resetCaches() {
    openedFaces().clear();
    fallbackCache().reset();
}

float Font::ascent(float pixelSize) const {
    return chain_.front()->ascent(pixelSize);
}

float Font::lineHeight(float pixelSize) const {
    return chain_.front()->lineHeight(pixelSize);
}

TextLayout Font::layout(std::string_view text, float pixelSize) const {
    TextLayout result;
    // Limited once here, so that the line metrics and the shaping scale below agree even for a
    // zero, huge or NaN size.
    const float size = FontFace::usablePixelSize(pixelSize);
    result.ascent = ascent(size);
    result.lineHeight = lineHeight(size);
    const int scale = FontFace::size26_6(size);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_t* characters = hb_buffer_create();
    const auto faceFor = [this](hb_codepoint_t cp) {
        for (const auto& candidate : chain_)
            if (candidate->hasGlyph(cp)) return candidate.get();
        // When no face has the character, the primary one takes it and shows its missing-glyph
        // shape.
        return chain_.front().get();
    };

    size_t lineStart = 0;
    for (;;) {
        size_t lineEnd = text.find('\n', lineStart);
        // The last line ends at the end of the text. Empty text thus makes one line, and "a\n"
        // makes two, the second empty but still adding its height.
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        const float baseline = result.lines * result.lineHeight + result.ascent;
        float pen = 0;

        // The line's characters as HarfBuzz decodes them (malformed bytes become U+FFFD), each
        // with the byte offset it starts at; then runs of characters that take their glyphs from
        // the same face of the chain.
        hb_buffer_clear_contents(characters);
        hb_buffer_add_utf8(characters, line.data(), static_cast<int>(line.size()), 0,
                           static_cast<int>(line.size()));
        unsigned characterCount = 0;
        const hb_glyph_info_t* chars = hb_buffer_get_glyph_infos(characters, &characterCount);
        for (unsigned k = 0; k < characterCount;) {
            const FontFace* runFace = faceFor(chars[k].codepoint);
            unsigned end = k + 1;
            while (end < characterCount && faceFor(chars[end].codepoint) == runFace)
                ++end;
            // Clusters are byte offsets here. With a three-byte character from a fallback between
            // "a" and "b", the runs cover bytes 0 to 1, 1 to 4 and 4 to 5.
            const unsigned runStart = chars[k].cluster;
            const unsigned runEnd =
                end < characterCount ? chars[end].cluster : static_cast<unsigned>(line.size());
            k = end;
            hb_buffer_clear_contents(buffer);
            // The whole line goes in as context, so that shaping across run edges stays right.
            hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), runStart,
                               static_cast<int>(runEnd - runStart));
            // Direction, script and language are taken from the buffer's text, so this must come
            // after the text is added and before shaping.
            hb_buffer_guess_segment_properties(buffer);
            hb_font_t* font = hb(runFace->hbFont_);
            // The HarfBuzz font is shared by all users of the face, so its scale is set again for
            // each run. This 26.6 scale is why the results below are divided by 64.
            hb_font_set_scale(font, scale, scale);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            for (unsigned g = 0; g < count; ++g) {
                ShapedGlyph placed;
                // A plain pointer that owns nothing: the layout's glyphs can be drawn only while
                // something, such as this font, keeps the face alive.
                placed.face = runFace;
                placed.glyph = infos[g].codepoint;
                // HarfBuzz counts bytes from the start of the line; adding lineStart makes the
                // offset one into the whole text.
                placed.cluster = static_cast<std::uint32_t>(lineStart + infos[g].cluster);
                placed.x = pen + positions[g].x_offset / 64.0f;
                placed.baseline = baseline - positions[g].y_offset / 64.0f;
                hb_glyph_extents_t extents;
                if (hb_font_get_glyph_extents(font, placed.glyph, &extents) && extents.width != 0 &&
                    extents.height != 0) {
                    // HarfBuzz measures upwards and the layout downwards, hence the subtraction
                    // and the negated height. With the baseline at 20, a y_bearing of 640 and a
                    // height of -768, the box starts at 10 and is 12 high, reaching 2 px below the
                    // baseline.
                    placed.box = {placed.x + extents.x_bearing / 64.0f,
                                  placed.baseline - extents.y_bearing / 64.0f, extents.width / 64.0f,
                                  -extents.height / 64.0f};
                }
                pen += positions[g].x_advance / 64.0f;
                result.glyphs.push_back(placed);
            }
        }
        result.width = std::max(result.width, pen);
        ++result.lines;
        if (lineEnd == text.size()) break;
        lineStart = lineEnd + 1;
    }
    hb_buffer_destroy(characters);
    hb_buffer_destroy(buffer);
    result.height = result.lines * result.lineHeight;
    return result;
}

TextSize Font::measure(std::string_view text, float pixelSize) const {
    auto kept = std::find_if(measured_.begin(), measured_.end(),
                             [pixelSize](const Measured& m) { return m.pixelSize == pixelSize; });
    // The kept sizes are searched by string view, so a hit builds no string.
    if (kept != measured_.end())
        if (auto found = kept->sizes.find(text); found != kept->sizes.end()) return found->second;
    TextLayout laid = layout(text, pixelSize);
    const TextSize size{laid.width, laid.height};
    // A size that equals no other (not a number) is not kept.
    if (pixelSize != pixelSize) return size;
    if (measuredCount_ >= MAX_MEASURED) {
        measured_.clear();
        measuredCount_ = 0;
        // Clearing the vector invalidates the iterator found above; resetting it to end() makes
        // the next step add a fresh entry for this pixel size. The limit counts texts over all
        // pixel sizes together.
        kept = measured_.end();
    }
    if (kept == measured_.end()) kept = measured_.insert(measured_.end(), Measured{pixelSize, {}});
    kept->sizes.emplace(std::string(text), size);
    ++measuredCount_;
    return size;
}

} // namespace Morva::Platform
