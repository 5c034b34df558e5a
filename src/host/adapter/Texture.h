#pragma once
// One image of the game wrapped for the drawing service. Textures loaded from the same packaged
// image share one host texture through a process-wide reference count: the host texture is
// released when the last wrapper lets go. A missing image never fails: it is logged and a 1x1
// texture stands in. Without a graphics device (tests) the host texture is null, while the size
// is still known from the decoded image.
//
// Packed pixels (getColor, storeSubPixel2D) are 0xRRGGBBAA, one per pixel, row after row from the
// bottom row of the image up, each row left to right. Textures made at run time (create) keep
// their pixels in memory too, so that what is stored into them can be read back.
#include "platform/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Morva::Platform {
class Texture;
}
namespace Morva::Common {
class MemoryStream;
}

namespace BrisalGfx {

enum class WRAPTYPE { kCLAMP = 0 };
enum class TEXTUREFILTER { kNEAREST = 0 };
enum class TEXTUREFFORMAT { kRGBA = 0 };

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The packaged image (the language's own copy first). Never null: a missing or undecodable
    // image gives a 1x1 stand-in (logged "Texture data <path> is not found.").
    static std::shared_ptr<Texture> load(const std::string& path);
    // The image file (PNG or JPEG) in the stream's bytes, as a texture of its own; a 1x1 texture
    // when they do not decode. Never null.
    static std::shared_ptr<Texture> load(const Morva::Common::MemoryStream& stream);
    // The file of that name in the first of the drawing service's texture folders that holds it;
    // null when none does.
    static std::shared_ptr<Texture> loadFromResourceServer(const std::string& name);

    // The host texture; null after Release, or when no graphics device exists.
    const std::shared_ptr<Morva::Platform::Texture>& obj() const { return mObj; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    // Empty: nothing sets it.
    const std::string& getLoadPath() const { return loadpath; }
    // True when the image came from the packaged files (else it was made at run time).
    bool isAsset() const { return mIsAsset; }

    // Counts this wrapper as one more holder of its image.
    void Ref();
    // Drops this wrapper's count; true when that released the image.
    bool Unref();
    // Unref, then forget the image; a second call changes nothing.
    void Release();
    // A new blank (transparent) image of that size in place of the current one, given back first.
    void create(int width, int height);
    // Nearest-texel sampling from now on, for every holder of the image; the argument is not used.
    void setMagFilter(TEXTUREFILTER filter);
    void setWrap(WRAPTYPE) {}

    // The packaged image's pixels, packed, into colors (at most as many as it has); the image is
    // loaded for this and given back.
    static void getColor(const std::string& path, std::span<std::uint32_t> colors);
    // Writes a w x h block at column x, row y (rows counted from the bottom), taken from pix,
    // a packed image swidth pixels wide, from its column sx, row sy on. A pixel of alpha 0 is
    // stored as (0, 0, 0, 0). Nothing happens (logged) when the block reaches beyond pix, and
    // without a texture; what falls outside the texture is left out.
    void storeSubPixel2D(int x, int y, int w, int h, std::span<const std::uint32_t> pix,
                         TEXTUREFFORMAT format, int sx, int sy, int swidth);
    // The pixels a run-time texture keeps (top-down rows); null for a packaged image.
    const Morva::Platform::Image* pixels() const { return mPixels ? &*mPixels : nullptr; }

    // How many wrappers share the image packaged under that store name; 0 when none.
    static int refCount(const std::string& key);
    // Forgets the shared images (the process-wide reset).
    static void resetShared();

private:
    std::shared_ptr<Morva::Platform::Texture> mObj;
    std::string loadpath;
    std::string mRefUniqId; // the key this wrapper is counted under; empty: not counted
    bool mIsAsset = false;
    int mWidth = 0, mHeight = 0;
    std::optional<Morva::Platform::Image> mPixels;
};

} // namespace BrisalGfx
