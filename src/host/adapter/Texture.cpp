#include "host/adapter/Texture.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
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

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    auto tex = std::make_shared<Texture>();
    auto& table = sTextureRefDic();

    // The language's own copy of an image goes before the common one.
    std::vector<std::pair<std::string, bool>> candidates; // key, whether it is a store name
    if (FileUtil::language)
        candidates.emplace_back(*FileUtil::language + "/" + FileUtil::pathConvertToHostResource(path, false),
                                true);
    candidates.emplace_back(FileUtil::toLower(FileUtil::removeRelativePathElement(path)), false);

    for (const auto& [key, isStoreName] : candidates) {
        auto found = table.find(key);
        if (found == table.end()) {
            auto image = isStoreName ? decodeAsset(key) : decodeFile(path);
            if (!image) continue;
            found = table.emplace(key, Shared{upload(*image), image->width(), image->height(), 0}).first;
        }
        tex->mObj = found->second.obj;
        tex->mWidth = found->second.width;
        tex->mHeight = found->second.height;
        tex->mRefUniqId = key;
        tex->mIsAsset = true;
        tex->Ref();
        return tex;
    }

    Morva::Platform::Log::info("Texture data " + FileUtil::pathConvertToHostResource(path, true) +
                               " is not found.");
    tex->create(1, 1);
    return tex;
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
    mRefUniqId.clear();
    return true;
}

void Texture::Release() {
    Unref();
    mRefUniqId.clear();
    mObj.reset();
}

void Texture::create(int width, int height) {
    Unref();
    mWidth = std::max(1, width);
    mHeight = std::max(1, height);
    mObj = upload(Image(mWidth, mHeight));
    mIsAsset = false;
    mRefUniqId = newRuntimeKey();
    Ref();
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
