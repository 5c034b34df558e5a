#pragma once
// One image of the game wrapped for the 2D drawing service. Textures loaded from the same
// packaged image share one host texture through a process-wide reference count: the host texture
// is released when the last wrapper lets go. A missing image never fails: it is logged and a 1x1
// texture stands in. Without a graphics device (tests) the host texture is null, while the size
// is still known from the decoded image.
#include <memory>
#include <string>

namespace Morva::Platform {
class Texture;
}

namespace BrisalGfx {

enum class WRAPTYPE { kCLAMP = 0 };

class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Never null: a missing or undecodable image gives a 1x1 stand-in (logged).
    static std::shared_ptr<Texture> load(const std::string& path);

    // The host texture; null after Release, or when no graphics device exists.
    const std::shared_ptr<Morva::Platform::Texture>& obj() const { return mObj; }
    int getWidth() const { return mWidth; }
    int getHeight() const { return mHeight; }
    // Empty: nothing sets it.
    const std::string& getLoadPath() const { return loadpath; }

    // Counts this wrapper as one more holder of its image.
    void Ref();
    // Drops this wrapper's count; true when that released the image.
    bool Unref();
    // Unref, then forget the image; a second call changes nothing.
    void Release();
    // A new blank image of that size in place of the current one (given back first).
    void create(int width, int height);
    void setWrap(WRAPTYPE) {}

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
};

} // namespace BrisalGfx
