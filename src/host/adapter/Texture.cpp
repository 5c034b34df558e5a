#include "host/adapter/Texture.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/MemoryStream.h"
#include "host/Graphics.h"
#include "platform/AssetStore.h"
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Texture.h"

#include <algorithm>
#include <map>
#include <optional>

namespace BrisalGfx {

using Morva::Common::FileUtil;
using Morva::Platform::Image;

namespace {

// One image shared by the wrappers that loaded it, by the key it was loaded under.
struct Shared {
    std::shared_ptr<Morva::Platform::Texture> obj;
    int width = 0, height = 0;
    int count = 0;
};

// Never destroyed: wrappers held by other statics give their counts back during exit.
std::map<std::string, Shared>& sTextureRefDic() {
    static auto* table = new std::map<std::string, Shared>;
    return *table;
}

// Run-time textures are never shared; each gets a key of its own.
unsigned long long& runtimeSerial() {
    static unsigned long long serial = 0;
    return serial;
}
std::string newRuntimeKey() {
    return "#" + std::to_string(++runtimeSerial());
}

std::shared_ptr<Morva::Platform::Texture> upload(const Image& image) {
    if (!Morva::Platform::GraphicsDevice::current()) return nullptr;
    return Morva::Platform::Texture::fromImage(image);
}

std::optional<Image> decodeAsset(const std::string& resource) {
    auto bytes = Morva::Platform::AssetStore::read(resource);
    if (!bytes) return std::nullopt;
    return Image::decode(*bytes);
}

std::optional<Image> decodeFile(const std::string& path) {
    FileUtil files;
    if (!files.exists(path)) return std::nullopt;
    try {
        auto stream = files.getFileStream(path);
        return Image::decode({stream.data(), stream.length()});
    } catch (const Morva::Common::FileNotFound&) {
        return std::nullopt;
    }
}

} // namespace

Texture::~Texture() {
    Release();
}

namespace {

// 0xRRGGBBAA from a pixel and back.
std::uint32_t pack(Morva::Platform::Rgba8 p) {
    return std::uint32_t(p.r) << 24 | std::uint32_t(p.g) << 16 | std::uint32_t(p.b) << 8 | p.a;
}
Morva::Platform::Rgba8 unpack(std::uint32_t v) {
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

// The image behind a path, with the key its texture is shared under: the language's own copy
// first, then the packaged file itself.
struct Found {
    std::string key;
    std::optional<Image> image; // none when the key is already shared
};
std::optional<Found> findImage(const std::string& path, bool decodeShared) {
    auto& table = sTextureRefDic();
    std::vector<std::pair<std::string, bool>> candidates; // key, whether it is a store name
    if (FileUtil::language)
        candidates.emplace_back(*FileUtil::language + "/" + FileUtil::pathConvertToHostResource(path, false),
                                true);
    candidates.emplace_back(FileUtil::toLower(FileUtil::removeRelativePathElement(path)), false);
    for (const auto& [key, isStoreName] : candidates) {
        if (!decodeShared && table.count(key)) return Found{key, std::nullopt};
        auto image = isStoreName ? decodeAsset(key) : decodeFile(path);
        if (image) return Found{key, std::move(image)};
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    auto tex = std::make_shared<Texture>();
    if (std::optional<Found> found = findImage(path, false)) {
        auto& table = sTextureRefDic();
        auto entry = table.find(found->key);
        if (entry == table.end())
            entry = table
                        .emplace(found->key, Shared{upload(*found->image), found->image->width(),
                                                    found->image->height(), 0})
                        .first;
        tex->mObj = entry->second.obj;
        tex->mWidth = entry->second.width;
        tex->mHeight = entry->second.height;
        tex->mRefUniqId = found->key;
        tex->mIsAsset = true;
        tex->Ref();
        return tex;
    }
    Morva::Platform::Log::info("Texture data " + FileUtil::pathConvertToHostResource(path, true) +
                               " is not found.");
    tex->create(1, 1);
    return tex;
}

std::shared_ptr<Texture> Texture::load(const Morva::Common::MemoryStream& stream) {
    auto tex = std::make_shared<Texture>();
    std::optional<Image> image = Image::decode(stream.bytes());
    if (!image || image->empty()) {
        tex->create(1, 1);
        return tex;
    }
    // A texture of its own, never shared with a packaged one.
    tex->mObj = upload(*image);
    tex->mWidth = image->width();
    tex->mHeight = image->height();
    tex->mIsAsset = false;
    tex->mRefUniqId = newRuntimeKey();
    tex->Ref();
    return tex;
}

std::shared_ptr<Texture> Texture::loadFromResourceServer(const std::string& name) {
    FileUtil files;
    for (const std::string& folder : Morva::Engine::Graphics::addedTexturePath()) {
        const std::string path = folder + "/" + name;
        if (files.exists(path)) return load(path);
    }
    return nullptr;
}

void Texture::Ref() {
    if (mRefUniqId.empty()) return;
    auto& entry = sTextureRefDic()[mRefUniqId];
    if (entry.count == 0) entry = {mObj, mWidth, mHeight, 0};
    ++entry.count;
}

bool Texture::Unref() {
    if (mRefUniqId.empty()) return false;
    auto& table = sTextureRefDic();
    auto it = table.find(mRefUniqId);
    if (it == table.end()) return false;
    if (--it->second.count > 0) return false;
    table.erase(it);
    mObj.reset();
    mPixels.reset();
    mRefUniqId.clear();
    return true;
}

void Texture::Release() {
    Unref();
    mRefUniqId.clear();
    mObj.reset();
    mPixels.reset();
}

void Texture::create(int width, int height) {
    Unref();
    mWidth = std::max(1, width);
    mHeight = std::max(1, height);
    mPixels.emplace(mWidth, mHeight);
    mObj = upload(*mPixels);
    mIsAsset = false;
    mRefUniqId = newRuntimeKey();
    Ref();
}

void Texture::setMagFilter(TEXTUREFILTER) {
    if (mObj) mObj->setSmooth(false);
}

void Texture::getColor(const std::string& path, std::span<std::uint32_t> colors) {
    // The pixels are read from the file itself: a shared host texture holds none in memory.
    std::optional<Found> found = findImage(path, true);
    if (!found) {
        Morva::Platform::Log::info("Texture data " + FileUtil::pathConvertToHostResource(path, true) +
                                   " is not found.");
        // The stand-in's one pixel is not set.
        return;
    }
    const Image& image = *found->image;
    const std::size_t count = std::min(colors.size(), std::size_t(image.width()) * image.height());
    for (std::size_t i = 0; i < count; ++i) {
        const int row = int(i / image.width()), column = int(i % image.width());
        colors[i] = pack(image.pixel(column, image.height() - 1 - row));
    }
}

void Texture::storeSubPixel2D(int x, int y, int w, int h, std::span<const std::uint32_t> pix, TEXTUREFFORMAT,
                              int sx, int sy, int swidth) {
    if (!mObj && !mPixels) return;
    if (w <= 0 || h <= 0) return;
    // Every source pixel of the block must lie in pix.
    const long long first = (long long)sy * swidth + sx;
    const long long last = (long long)(sy + h - 1) * swidth + sx + w - 1;
    if (sx < 0 || sy < 0 || swidth < sx + w || first < 0 || last >= (long long)pix.size()) {
        Morva::Platform::Log::error("texture: a block of " + std::to_string(w) + "x" + std::to_string(h) +
                                    " pixels reaches beyond the pixels given");
        return;
    }
    // The block top-down, as images are stored: its row j lands on the texture's row y + j from
    // the bottom.
    Image block(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::uint32_t v = pix[std::size_t((sy + j) * swidth + sx + i)];
            block.setPixel(i, h - 1 - j, (v & 0xFF) == 0 ? Morva::Platform::Rgba8{} : unpack(v));
        }
    const int top = mHeight - (y + h);
    if (mPixels)
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                mPixels->setPixel(x + i, top + j, block.pixel(i, j));
    if (mObj) mObj->update(x, top, block);
}

int Texture::refCount(const std::string& key) {
    auto& table = sTextureRefDic();
    auto it = table.find(key);
    return it == table.end() ? 0 : it->second.count;
}

void Texture::resetShared() {
    sTextureRefDic().clear();
}

} // namespace BrisalGfx
