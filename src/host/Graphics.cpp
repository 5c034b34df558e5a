/*
 * Gives the game one process-wide drawing service for images, sprite-sheet cells, rectangles,
 * outlined text, fonts, particles and models. Initialize builds a core that holds textures by
 * integer id, with reference counts and a cache by path. Loads hand out ids; the draw calls look
 * an id up, turn pixels into texture fractions and bytes into 0..1 channels, and pass the sprite
 * to the current batch. The folder calls fill two resource servers, and LoadModel brings a model's
 * own texture folder to the front before reading it. Drawing without a core does nothing, so
 * Initialize or SetGraphics comes first.
 */
#include "host/Graphics.h"

#include "host/ModifiedModel.h"

#include "data/BinaryReaderWrapper.h"
#include "data/CatalogDirs.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/TextCodec.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Font.h"
#include "host/adapter/ParticleRoot.h"
#include "host/adapter/Shader.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Texture.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

using BrisalGfx::ColorValue;
using BrisalMath::Rectangle;
using BrisalMath::Vector2;
using Common::FileUtil;

// Null means there is no service: Initialize or SetGraphics fills it, Destroy and reset empty it.
std::unique_ptr<GraphicsCore> Graphics::sInstance;

namespace {

constexpr int MAIN_FONT_SIZE = 24;
// The game's own font file, looked for in the packaged files, then beside the program.
constexpr const char* GAME_FONT_FILE = "font.ttf";
// The system font asked for when the settings name none.
constexpr const char* DEFAULT_SYSTEM_FONT = "メイリオ";
// The shader of a model's draw states that have no texture.
constexpr const char* NO_TEXTURE_SHADER = "map_notex";
// The size of the texture that stands in when the texture service gives none.
constexpr int EMPTY_TEXTURE_SIZE = 32;

// Turns text into UTF-16 bytes, low byte first, for the system font calls. No terminator is added,
// and empty text gives an empty vector.
std::vector<std::uint8_t> utf16le(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = Common::TextCodec::next(text, pos);
        auto unit = [&out](char32_t u) {
            out.push_back(std::uint8_t(u & 0xFF));
            out.push_back(std::uint8_t(u >> 8));
        };
        // Code points above 0xFFFF need two units. For U+1F600 the rest is 0xF600, whose upper
        // bits give 0xD83D and whose lower ten give 0xDE00, stored as 3D D8 00 DE.
        if (c >= 0x10000) {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}
// A colour byte as a 0..1 channel; 255 gives exactly 1.
constexpr float channel(int byte) {
    return float(byte) / 255.0f;
}

// The path cache's key: one spelling per packaged file.
std::string cacheKey(const std::string& path) {
    return FileUtil::toLower(FileUtil::removeRelativePathElement(path));
}

bool isPackaged(const std::string& path) {
    return FileUtil().exists(path);
}

struct Offset {
    int x = 0, y = 0;
};

// The viewport's origin in whole pixels; a fraction is cut off. Draw calls add it to their
// positions just before they reach the batch.
Offset offsetOf(const GraphicsCore& core) {
    return {int(core.mSpriteOffset.x), int(core.mSpriteOffset.y)};
}

// The outline copies of a text: position step and weight, drawn in this order before the text.
struct OutlineCopy {
    int dx, dy;
    float weight;
};
// The four direct neighbours count fully and the four corners a quarter, which keeps the corners
// of the outline from looking heavier than its sides.
constexpr OutlineCopy OUTLINE[8] = {{-1, -1, 0.25f}, {-1, 0, 1},     {-1, 1, 0.25f}, {0, -1, 1},
                                    {0, 1, 1},       {1, -1, 0.25f}, {1, 0, 1},      {1, 1, 0.25f}};

} // namespace

// ---- GraphicsCore ----

GraphicsCore::GraphicsCore(const std::string& fontName, bool useGdi) {
    // The name and flags must be set first, because createFont reads them to choose the face.
    setGameFont(fontName, useGdi);
    mFont = createFont(MAIN_FONT_SIZE);
}

// The explicit Release calls are in finalize, not here; Graphics::Destroy runs finalize before it
// drops the core.
GraphicsCore::~GraphicsCore() = default;

// An empty name turns the system font off, so createFont looks for the font file first. The
// current main font does not change until refreshFont builds a new one.
void GraphicsCore::setGameFont(const std::string& fontName, bool inUseGdi) {
    mGameFont = fontName;
    useGdi = inUseGdi;
    useSystemFont = !fontName.empty();
}

// Tries the packaged font file, then the one beside the program, then a system font. With a font
// name set, both files are passed over. Each call makes a new font that the core does not keep
// unless the caller stores it in mFont.
std::shared_ptr<BrisalGfx::Font> GraphicsCore::createFont(int fontSize) {
    // Whichever face is chosen here, every text is drawn with the default face: only the size
    // differs between fonts.
    if (!useSystemFont) {
        FileUtil files;
        if (files.exists(GAME_FONT_FILE))
            return std::make_shared<BrisalGfx::Font>(GAME_FONT_FILE, fontSize, 1024, 1024);
        const std::string beside = Common::BinaryReaderWrapper::getExecDir(true) + GAME_FONT_FILE;
        if (files.exists(beside)) return std::make_shared<BrisalGfx::Font>(beside, fontSize, 1024, 1024);
    }
    // The name is empty here when neither font file was found, and the default system font is
    // asked for. The conditional makes a temporary string, which utf16le has turned into bytes
    // before it goes away.
    const std::vector<std::uint8_t> name = utf16le(mGameFont.empty() ? DEFAULT_SYSTEM_FONT : mGameFont);
    return useGdi ? BrisalGfx::Font::newSystemFontGdi(name, unsigned(fontSize), 1024, 1024)
                  : BrisalGfx::Font::newSystemFont(name, unsigned(fontSize), 1024, 1024);
}

// Replaces the main font after a change of settings. A pointer taken from getFont earlier still
// refers to the old, released font, so it has to be fetched again.
void GraphicsCore::refreshFont() {
    if (mFont) mFont->Release();
    mFont = createFont(MAIN_FONT_SIZE);
}

// Releases the fonts, textures and shader but leaves the texture entries in the dictionary, so the
// core is not for use afterwards. Destroy drops it right after this call.
void GraphicsCore::finalize() {
    if (mFont) mFont->Release();
    mFont.reset();
    for (auto& [id, def] : mTextureDictionary)
        if (def.tex) def.tex->Release();
    if (mNoTexShader) mNoTexShader->Release();
}

// Loaded at the first request and then shared by the models loaded through this core. If the load
// gives null, the next request tries again.
const std::shared_ptr<BrisalGfx::Shader>& GraphicsCore::noTexShader() {
    if (!mNoTexShader) mNoTexShader = BrisalGfx::Shader::load(NO_TEXTURE_SHADER);
    return mNoTexShader;
}

// The one place where a texture gets an id; all three image loads end here. A null path, as for
// images from a stream, means the entry cannot be found by path later. The new entry starts with
// one reference, which belongs to the caller.
int GraphicsCore::addEntry(const std::string* path, std::shared_ptr<BrisalGfx::Texture> tex, int gridX,
                           int gridY, bool divide) {
    // Every entry made here has a texture, so the size and draw functions can use def->tex without
    // a test. A failed load therefore still gives a usable id, with an empty 32 x 32 texture.
    if (!tex) {
        tex = std::make_shared<BrisalGfx::Texture>();
        tex->create(EMPTY_TEXTURE_SIZE, EMPTY_TEXTURE_SIZE);
    }
    tex->setWrap(BrisalGfx::WRAPTYPE::kCLAMP);
    TextureDef def;
    def.tex = std::move(tex);
    // Ids count up and are not given out again after an unload, so an old id finds no entry
    // instead of somebody else's image.
    def.id = mTextureCount++;
    def.refCount = 1;
    // With divide the arguments are numbers of cells: a 256 x 128 texture split 8 by 4 has cells
    // of 32 x 32. The division drops remainders, so 100 split by 3 gives 33. Without divide the
    // arguments are already the cell size in pixels.
    if (divide) {
        // A divisor of 0 gives a cell size of 0 rather than a fault.
        def.grid = {gridX == 0 ? 0 : def.tex->getWidth() / gridX,
                    gridY == 0 ? 0 : def.tex->getHeight() / gridY};
    } else {
        def.grid = {gridX, gridY};
    }
    mTextureDictionary.emplace(def.id, def);
    if (path) mCacheDictionary.emplace(cacheKey(*path), def.id);
    return def.id;
}

// A path that is already loaded gives the same id with one more reference, and the grid of the
// first load stays in force whatever is passed now. Each load needs its own UnloadImage.
int GraphicsCore::LoadImage(const std::string& path, int gridX, int gridY) {
    if (auto cached = mCacheDictionary.find(cacheKey(path)); cached != mCacheDictionary.end()) {
        ++mTextureDictionary[cached->second].refCount;
        return cached->second;
    }
    return addEntry(&path, BrisalGfx::Texture::load(path), gridX, gridY, false);
}

// Shares its cache with LoadImage: a path first loaded there comes back with that id and that
// grid, and divX and divY are not applied.
int GraphicsCore::LoadImageDiv(const std::string& path, int divX, int divY) {
    if (auto cached = mCacheDictionary.find(cacheKey(path)); cached != mCacheDictionary.end()) {
        ++mTextureDictionary[cached->second].refCount;
        return cached->second;
    }
    return addEntry(&path, BrisalGfx::Texture::load(path), divX, divY, true);
}

// Without a path there is nothing to look up, so loading the same stream twice makes two textures
// with two ids.
int GraphicsCore::LoadImage(const Common::MemoryStream& stream, int gridX, int gridY) {
    return addEntry(nullptr, BrisalGfx::Texture::load(stream), gridX, gridY, false);
}

// Instances of one path share a root, whose refcount counts the instances handed out. The key is
// the path as written, without the lower-casing that images get, so two spellings make two roots.
std::shared_ptr<BrisalGfx::ParticleInstance> GraphicsCore::LoadParticle(const std::string& path) {
    auto it = mParticleDictionary.find(path);
    if (it == mParticleDictionary.end())
        it = mParticleDictionary.emplace(path, BrisalGfx::ParticleRoot::load(path)).first;
    it->second->refcount++;
    return std::make_shared<BrisalGfx::ParticleInstance>(it->second);
}

// Gives back one instance; the last one also removes the shared root from the dictionary, so that
// the next LoadParticle reads it again. Null is ignored.
void GraphicsCore::UnloadParticle(const std::shared_ptr<BrisalGfx::ParticleInstance>& instance) {
    if (!instance) return;
    // Held in a local pointer so that the root can still be examined after the instance is
    // released, and stays alive while its dictionary entry is erased.
    std::shared_ptr<BrisalGfx::ParticleRoot> root = instance->basedef;
    if (root) root->refcount--;
    instance->Release();
    if (root && root->refcount <= 0 && !root->path.empty())
        std::erase_if(mParticleDictionary, [&](const auto& entry) { return entry.second == root; });
}

// Drops one reference and frees the texture with the last. After two loads, the first call takes
// the count from 2 to 1 and returns; the second reaches 0 and goes on. An unknown id does nothing.
void GraphicsCore::UnloadImage(int imageId) {
    auto it = mTextureDictionary.find(imageId);
    if (it == mTextureDictionary.end() || --it->second.refCount > 0) return;
    if (it->second.tex) it->second.tex->Release();
    mTextureDictionary.erase(it);
    // The path entry has to go with the texture. If it stayed, the next load of that path would
    // return the dead id, and the lookup by operator[] would create an entry without a texture.
    for (auto cached = mCacheDictionary.begin(); cached != mCacheDictionary.end(); ++cached)
        if (cached->second == imageId) {
            // An id has at most one path, and the erase makes the iterator invalid, so the loop
            // must end here.
            mCacheDictionary.erase(cached);
            break;
        }
}

// The pointer refers into the dictionary and is good until that image is unloaded or the core
// goes; look it up again instead of storing it.
const GraphicsCore::TextureDef* GraphicsCore::find(int imageId) const {
    auto it = mTextureDictionary.find(imageId);
    return it == mTextureDictionary.end() ? nullptr : &it->second;
}

// ---- Life and canvas ----

GraphicsCore* Graphics::Initialize(const std::string& fontName, bool inIsInitializeForce, bool useGdi) {
    // A later call returns the existing core and ignores its font arguments, unless it is forced.
    // A forced call replaces the core, and with it all loaded images, so ids from before must not
    // be used any more.
    if (!initialized || inIsInitializeForce) {
        initialized = true;
        sInstance = std::make_unique<GraphicsCore>(fontName, useGdi);
        sInstance->mOwnedBatch = std::make_unique<BrisalGfx::SpriteBatch>();
        // The core owns this batch. mSpriteBatchMaster remembers it, while mSpriteBatch is the one
        // drawn to and may be exchanged by replaceSpriteBatch.
        sInstance->mSpriteBatchMaster = sInstance->mSpriteBatch = sInstance->mOwnedBatch.get();
        sInstance->mWidth = ScreenWidth();
        sInstance->mHeight = ScreenHeight();
        sViewportWidth = sInstance->mWidth;
        sViewportHeight = sInstance->mHeight;
    }
    return sInstance.get();
}

// Shuts the service down; it may be called without a core. The common server and the model
// dictionary are kept, and are emptied by reset.
void Graphics::Destroy() {
    if (svr) svr->Release();
    svr.reset();
    if (sInstance) {
        // finalize and the batch's Release need the live core, so both come before
        // sInstance.reset() destroys it and the batch it owns.
        sInstance->finalize();
        if (sInstance->mSpriteBatchMaster) sInstance->mSpriteBatchMaster->Release();
    }
    sInstance.reset();
    initialized = false;
}

// Installs a ready-made core, or none with null. It does not set the initialized mark, so if
// Initialize has not run before, a later Initialize replaces this core.
void Graphics::SetGraphics(std::unique_ptr<GraphicsCore> core) {
    sInstance = std::move(core);
}

// Moves the origin of later drawing and records the size; nothing is clipped here. Without a core
// the recorded size stays as it was too.
void Graphics::SetViewport(int x, int y, int width, int height) {
    if (!sInstance) return;
    sInstance->mSpriteOffset = {float(x), float(y)};
    sViewportWidth = width;
    sViewportHeight = height;
}

void Graphics::RestoreViewport() {
    SetViewport(0, 0, ScreenWidth(), ScreenHeight());
}

BrisalGfx::SpriteBatch* Graphics::getSpriteBatch() {
    return sInstance ? sInstance->mSpriteBatch : nullptr;
}

// The batch is borrowed: the caller keeps it alive until revertSpriteBatch puts the core's own one
// back. Null is ignored, so there is still a batch to draw to.
void Graphics::replaceSpriteBatch(BrisalGfx::SpriteBatch* batch) {
    if (sInstance && batch) sInstance->mSpriteBatch = batch;
}

void Graphics::revertSpriteBatch() {
    if (sInstance) sInstance->mSpriteBatch = sInstance->mSpriteBatchMaster;
}

void Graphics::errorCheck(const std::string& moduleName) {
    // The platform's graphics and sound layers report their faults in the log as they happen;
    // they raise no flag that would set the marks here.
}

void Graphics::refreshFont() {
    if (sInstance) sInstance->refreshFont();
}

// ---- Resource folders ----

void Graphics::ClearResourceServer() {
    sAddedShaderPath.clear();
    sAddedTexturePath.clear();
    if (svr) svr->Release();
    // AddResourceDir and AddTextureDir do nothing while there is no server, so this call has to
    // come before them. It starts again with empty folder lists.
    svr = std::make_unique<BrisalBase::StdResourceServer>();
}

// Adds a game folder's shaders, its character textures and every folder named by the texture
// search below it. The subfolder names are joined on without a separator, so the full path has to
// end in one.
void Graphics::AddResourceDir(const std::string& prefix) {
    if (!svr) return;
    const std::string full = FileUtil::GetFullPath(prefix);
    sAddedShaderPath.push_back(full + "shd");
    svr->addShaderPath(sAddedShaderPath.back());
    sAddedTexturePath.push_back(full + "res\\character\\2D");
    svr->addTexturePath(sAddedTexturePath.back());
    searchTexturePath(full);
}

void Graphics::searchTexturePath(const std::string& prefix) {
    for (const std::string& dir :
         FileUtil().getDirectories(prefix, "texture", Common::SearchOption::AllDirectories))
        if (std::find(sAddedTexturePath.begin(), sAddedTexturePath.end(), dir) == sAddedTexturePath.end()) {
            sAddedTexturePath.push_back(dir);
            if (svr) svr->addTexturePath(dir);
        }
}

void Graphics::SetCommonResourceDir(const std::string& prefix) {
    // The first common folder wins; later calls change nothing until reset drops the server.
    if (commonSvr) return;
    sCommonPath = prefix;
    commonSvr = std::make_unique<BrisalBase::StdResourceServer>();
    sCommonServerPath = {prefix + "shd", prefix + "res\\character\\2D"};
    for (const std::string& dir :
         FileUtil().getDirectories(prefix, "texture", Common::SearchOption::AllDirectories))
        sCommonServerPath.push_back(dir);
    for (const std::string& dir : sCommonServerPath)
        commonSvr->addTexturePath(dir);
}

void Graphics::AddTextureDir(const std::string& path) {
    if (!svr) return;
    sAddedTexturePath.push_back(path);
    svr->addTexturePath(path);
}

// Puts the texture folder beside a model in front, in the server the model belongs to. The choice
// compares plain text, so path must be spelled like the prefix given to SetCommonResourceDir.
void Graphics::setCurrentResourceDir(const std::string& path) {
    const std::string texture = path + "/texture";
    // An empty common path would be a prefix of every path, hence the extra test.
    if (commonSvr && !sCommonPath.empty() && path.starts_with(sCommonPath))
        commonSvr->bringToFront(texture);
    else if (svr)
        svr->bringToFront(texture);
}

// ---- Images ----

std::string Graphics::getAvailablePath(const std::string& fileName) {
    // Looks for the name as given, then under the resource folder, then under the common one if it
    // is set. When nothing is found the name comes back unchanged, and the load that follows deals
    // with the missing file.
    if (isPackaged(fileName)) return fileName;
    if (std::string p = Common::CatalogDirs::sResourceDir + fileName; isPackaged(p)) return p;
    if (Common::CatalogDirs::sCommonResourceDir)
        if (std::string p = *Common::CatalogDirs::sCommonResourceDir + fileName; isPackaged(p)) return p;
    return fileName;
}

// Searches the same places in the same order as getAvailablePath, but goes on to the next when a
// file cannot be opened. Only FileNotFound is handled; other exceptions reach the caller. Without
// any readable file the result is empty.
std::optional<Common::MemoryStream> Graphics::getFileStream(const std::string& fileName) {
    std::vector<std::string> places{fileName, Common::CatalogDirs::sResourceDir + fileName};
    if (Common::CatalogDirs::sCommonResourceDir)
        places.push_back(*Common::CatalogDirs::sCommonResourceDir + fileName);
    FileUtil files;
    for (const std::string& place : places) {
        if (!files.exists(place)) continue;
        try {
            return files.getFileStream(place);
        } catch (const Common::FileNotFound&) {
            // Listed but unreadable: the next place may hold it.
        }
    }
    return std::nullopt;
}

int Graphics::LoadImage(const std::string& fileName, int gridX, int gridY) {
    // The file is located before the core sees it, so the cache is keyed by the place found, not
    // by the short name. -1 means there is no service.
    return sInstance ? sInstance->LoadImage(getAvailablePath(fileName), gridX, gridY) : -1;
}

int Graphics::LoadImageDiv(const std::string& fileName, int divX, int divY) {
    return sInstance ? sInstance->LoadImageDiv(getAvailablePath(fileName), divX, divY) : -1;
}

int Graphics::LoadImage(const Common::MemoryStream& stream, int gridX, int gridY) {
    return sInstance ? sInstance->LoadImage(stream, gridX, gridY) : -1;
}

void Graphics::UnloadImage(int imageId) {
    if (sInstance) sInstance->UnloadImage(imageId);
}

std::shared_ptr<BrisalGfx::ParticleInstance> Graphics::LoadParticle(const std::string& path) {
    return sInstance ? sInstance->LoadParticle(path) : nullptr;
}

void Graphics::UnloadParticle(const std::shared_ptr<BrisalGfx::ParticleInstance>& instance) {
    if (sInstance) sInstance->UnloadParticle(instance);
}

namespace {
// Merges the two reasons for having no image, no core and an unknown id, into one null, so that
// callers need a single test.
const GraphicsCore::TextureDef* entryOf(GraphicsCore* core, int imageId) {
    return core ? core->find(imageId) : nullptr;
}
} // namespace

int Graphics::GetImageWidth(int imageId) {
    auto* def = entryOf(sInstance.get(), imageId);
    // An unknown id gives INT_MAX as a size, while the cell sizes below give 0; callers that
    // calculate with these must expect both.
    return def ? def->tex->getWidth() : INT_MAX;
}

int Graphics::GetImageHeight(int imageId) {
    auto* def = entryOf(sInstance.get(), imageId);
    return def ? def->tex->getHeight() : INT_MAX;
}

int Graphics::GetDivWidth(int imageId) {
    auto* def = entryOf(sInstance.get(), imageId);
    return def ? def->grid.x : 0;
}

int Graphics::GetDivHeight(int imageId) {
    auto* def = entryOf(sInstance.get(), imageId);
    return def ? def->grid.y : 0;
}

int Graphics::GetRefCount(int imageId) {
    auto* def = entryOf(sInstance.get(), imageId);
    // 0 means the id is unknown, since a loaded image has at least one reference.
    return def ? def->refCount : 0;
}

std::optional<std::string> Graphics::getTexturePath(int imgId) {
    auto* def = entryOf(sInstance.get(), imgId);
    if (!def) return std::nullopt;
    return def->tex->getLoadPath();
}

std::optional<std::vector<ColorValue>> Graphics::getTextureColorBuffer(int idx) {
    auto* def = entryOf(sInstance.get(), idx);
    if (!def) return std::nullopt;
    return std::vector<ColorValue>(std::size_t(def->tex->getWidth()) * std::size_t(def->tex->getHeight()));
}

// ---- Drawing images ----

void Graphics::DrawImage(const std::shared_ptr<BrisalGfx::Texture>& texture, int x, int y, int w, int h,
                         int zOrder) {
    if (!sInstance || !texture) return;
    Offset o = offsetOf(*sInstance);
    // After the size come angle 0, the texture range 0, 0 to 1, 1, and full white, which shows the
    // whole texture in its own colours.
    sInstance->mSpriteBatch->drawSprite(*texture, x + o.x, y + o.y, 0, 0, w, h, 0, 0, 0, 1, 1, 1, 1, 1, 1,
                                        zOrder);
}

void Graphics::DrawImageVr(const std::shared_ptr<BrisalGfx::Texture>& texture, int x, int y, int w, int h,
                           int zOrder) {
    if (!sInstance || !texture) return;
    Offset o = offsetOf(*sInstance);
    sInstance->mSpriteBatch->drawSpriteVr(*texture, x + o.x, y + o.y, w, h, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          zOrder);
}

void Graphics::DrawImage(int imageId, int x, int y, int zOrder) {
    DrawImage(imageId, x, y, ColorValue{255, 255, 255, 255}, zOrder);
}

void Graphics::DrawImage(int imageId, int x, int y, const Rectangle& source, int zOrder) {
    DrawImage(imageId, x, y, source, ColorValue{255, 255, 255, 255}, zOrder);
}

void Graphics::DrawImage(int imageId, const Rectangle& destination, const Rectangle& source, int zOrder) {
    DrawImage(imageId, destination, source, ColorValue{255, 255, 255, 255}, zOrder);
}

void Graphics::DrawImage(int imageId, int x, int y, ColorValue color, int zOrder) {
    auto* def = entryOf(sInstance.get(), imageId);
    if (!def) return;
    const float w = float(def->tex->getWidth()), h = float(def->tex->getHeight());
    DrawImage(imageId, Rectangle(float(x), float(y), w, h), Rectangle(0, 0, w, h), color, zOrder);
}

void Graphics::DrawImage(int imageId, int x, int y, const Rectangle& source, ColorValue color, int zOrder) {
    // Drawn at its original size: the destination takes the width and height of the source.
    DrawImage(imageId, Rectangle(float(x), float(y), source.width, source.height), source, color, zOrder);
}

void Graphics::DrawImage(int imageId, const Rectangle& destination, const Rectangle& source, ColorValue color,
                         int zOrder) {
    auto* def = entryOf(sInstance.get(), imageId);
    if (!def) return;
    const float W = float(def->tex->getWidth()), H = float(def->tex->getHeight());
    Offset o = offsetOf(*sInstance);
    sInstance->mSpriteBatch->drawSprite(
        *def->tex, int(destination.x) + o.x, int(destination.y) + o.y, 0, 0, int(destination.width),
        int(destination.height), 0, source.Left() / W, source.Top() / H, source.Right() / W,
        source.Bottom() / H, channel(color.r), channel(color.g), channel(color.b), channel(color.a), zOrder);
}

void Graphics::DrawChipImage(int imageId, int x, int y, int srcChipX, int srcChipY, int zOrder) {
    auto* def = entryOf(sInstance.get(), imageId);
    if (!def) return;
    // The cell is drawn at its own size, untinted.
    DrawChipImage(imageId, x, y, def->grid.x, def->grid.y, srcChipX, srcChipY, 255, 255, 255, 255, zOrder);
}

void Graphics::DrawChipImage(int imageId, int x, int y, int srcChipX, int srcChipY, std::uint8_t r,
                             std::uint8_t g, std::uint8_t b, std::uint8_t a, int zOrder) {
    auto* def = entryOf(sInstance.get(), imageId);
    if (!def) return;
    DrawChipImage(imageId, x, y, def->grid.x, def->grid.y, srcChipX, srcChipY, r, g, b, a, zOrder);
}

void Graphics::DrawChipImage(int imageId, int x, int y, int destSizeX, int destSizeY, int srcChipX,
                             int srcChipY, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                             int zOrder) {
    auto* def = entryOf(sInstance.get(), imageId);
    if (!def) return;
    const float W = float(def->tex->getWidth()), H = float(def->tex->getHeight());
    const int gx = def->grid.x, gy = def->grid.y;
    Offset o = offsetOf(*sInstance);
    // The position is the middle of the cell, and the quad starts half a size before it. Both
    // halves round the same way, so the corner is exactly x: for width 33, x + 16 - 16.
    sInstance->mSpriteBatch->drawSprite(*def->tex, x + destSizeX / 2 + o.x, y + destSizeY / 2 + o.y,
                                        -destSizeX / 2, -destSizeY / 2, destSizeX, destSizeY, 0,
                                        float(srcChipX * gx) / W, float(srcChipY * gy) / H,
                                        float((srcChipX + 1) * gx) / W, float((srcChipY + 1) * gy) / H,
                                        channel(r), channel(g), channel(b), channel(a), zOrder);
}

void Graphics::DrawChipImage(int imageId, int x, int y, int destSizeX, int destSizeY, int srcChipX,
                             int srcChipY, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                             float angle, int zOrder) {
    // The final 1, 1 is the size of the source in cells, so this draws a single one.
    DrawChipImage(imageId, x, y, destSizeX, destSizeY, srcChipX, srcChipY, r, g, b, a, angle, zOrder, 1, 1);
}

void Graphics::DrawChipImage(int imageId, int x, int y, int destSizeX, int destSizeY, int srcChipX,
                             int srcChipY, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                             float angle, int zOrder, int srcChipSizeW, int srcChipSizeH) {
    auto* def = entryOf(sInstance.get(), imageId);
    if (!def) return;
    const float W = float(def->tex->getWidth()), H = float(def->tex->getHeight());
    const int gx = def->grid.x, gy = def->grid.y;
    // A turned cell samples a texel inside its edges, so no neighbour bleeds in; the inset
    // uses the width for both axes.
    const float e = 1 / W;
    Offset o = offsetOf(*sInstance);
    // srcChipSizeW and srcChipSizeH count cells, not pixels. Three cells from cell 2, 32 pixels
    // each in a width of 256, run from 0.25 to 0.625 before the inset. The middle is the position
    // here too, so the angle turns the cell about its centre.
    sInstance->mSpriteBatch->drawSprite(
        *def->tex, x + destSizeX / 2 + o.x, y + destSizeY / 2 + o.y, -destSizeX / 2, -destSizeY / 2,
        destSizeX, destSizeY, angle, float(srcChipX * gx) / W + e, float(srcChipY * gy) / H + e,
        float((srcChipX + srcChipSizeW) * gx) / W - e, float((srcChipY + srcChipSizeH) * gy) / H - e,
        channel(r), channel(g), channel(b), channel(a), zOrder);
}

// ---- Rectangles ----

void Graphics::DrawFillRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                            std::uint8_t a, int zOrder) {
    if (!sInstance) return;
    Offset o = offsetOf(*sInstance);
    sInstance->mSpriteBatch->drawRect(x + o.x, y + o.y, w, h, 0, channel(r), channel(g), channel(b),
                                      channel(a), 1, zOrder);
}

void Graphics::DrawRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                        std::uint8_t a, int zOrder) {
    // The upright sides take the full height and the level ones leave out both ends, so no corner
    // is drawn twice and a translucent colour stays even. With w = 10 the uprights are at x and x
    // + 9, and the level sides fill the 8 pixels between.
    DrawFillRect(x, y, 1, h, r, g, b, a, zOrder);
    DrawFillRect(x + 1, y, w - 2, 1, r, g, b, a, zOrder);
    DrawFillRect(x + w - 1, y, 1, h, r, g, b, a, zOrder);
    DrawFillRect(x + 1, y + h - 1, w - 2, 1, r, g, b, a, zOrder);
}

void Graphics::DrawLineRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                            std::uint8_t a, int zOrder) {
    if (!sInstance) return;
    sInstance->mSpriteBatch->drawLineRect(x, y, w, h, 0, channel(r), channel(g), channel(b), channel(a), 0,
                                          zOrder);
}

// ---- Text ----

void Graphics::DrawString(int fontId, const std::string& text, Vector2 position, ColorValue color,
                          int zOrder) {
    // The text uses the service's main font, whichever fontId is given.
    DrawString(getFont(), text, position, color, 1.0f, zOrder);
}

void Graphics::DrawString(int fontId, const std::string& text, Vector2 position, ColorValue color,
                          float scale, int zOrder) {
    DrawString(getFont(), text, position, color, scale, zOrder);
}

void Graphics::DrawString(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                          Vector2 position, ColorValue color, int zOrder) {
    DrawString(font, text, position, color, 1.0f, zOrder);
}

// Draws the text nine times, eight outline copies and then the text itself, so a string costs nine
// batch calls. DrawStringSoloColor does it in one, without an outline.
void Graphics::DrawString(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                          Vector2 position, ColorValue color, float scale, int zOrder) {
    if (!sInstance || !font || text.empty()) return;
    Offset o = offsetOf(*sInstance);
    const int x = int(position.x) + o.x, y = int(position.y) + o.y;
    // Bright text gets a dark outline and dark text a light one; the outline fades faster
    // than the text as its alpha falls.
    const float f = channel(color.a);
    // The channel sum is compared with the alpha. Opaque grey 60 has 180 against 255 and counts as
    // dark; at alpha 128 the same grey counts as bright.
    const bool bright = int(color.r) + int(color.g) + int(color.b) > int(color.a);
    for (const OutlineCopy& c : OUTLINE) {
        // At alpha 0.5 a dark text's side copies get shade 0.25 and alpha 0.125, its corner copies
        // a quarter of each, while the text itself keeps 0.5.
        const float shade = bright ? 0 : f * f * c.weight;
        sInstance->mSpriteBatch->drawText(*font, text, x + c.dx, y + c.dy, shade, shade, shade,
                                          f * f * f * c.weight, scale, zOrder);
    }
    sInstance->mSpriteBatch->drawText(*font, text, x, y, channel(color.r), channel(color.g), channel(color.b),
                                      f, scale, zOrder);
}

void Graphics::DrawStringSoloColor(int fontId, const std::string& text, Vector2 position, ColorValue color,
                                   int zOrder) {
    DrawStringSoloColor(getFont(), text, position, color, 1.0f, zOrder);
}

void Graphics::DrawStringSoloColor(int fontId, const std::string& text, Vector2 position, ColorValue color,
                                   float scale, int zOrder) {
    DrawStringSoloColor(getFont(), text, position, color, scale, zOrder);
}

void Graphics::DrawStringSoloColor(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                                   Vector2 position, ColorValue color, int zOrder) {
    DrawStringSoloColor(font, text, position, color, 1.0f, zOrder);
}

void Graphics::DrawStringSoloColor(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                                   Vector2 position, ColorValue color, float scale, int zOrder) {
    // An empty string or a null font draws nothing, as in DrawString.
    if (!sInstance || !font || text.empty()) return;
    Offset o = offsetOf(*sInstance);
    sInstance->mSpriteBatch->drawText(*font, text, int(position.x) + o.x, int(position.y) + o.y,
                                      channel(color.r), channel(color.g), channel(color.b), channel(color.a),
                                      scale, zOrder);
}

Vector2 Graphics::MeasureString(int fontId, const std::string& text) {
    return MeasureString(getFont(), text);
}

Vector2 Graphics::MeasureString(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text) {
    // Nothing to measure gives a zero size. The font is handed neither a scale nor the outline, so
    // callers that draw scaled text must scale the result themselves.
    if (!font || text.empty()) return {};
    return font->measureString(text);
}

// ---- Fonts ----

std::shared_ptr<BrisalGfx::Font> Graphics::createFont(int fontSize) {
    return sInstance ? sInstance->createFont(fontSize) : nullptr;
}

std::shared_ptr<BrisalGfx::Font> Graphics::getFont() {
    return sInstance ? sInstance->mFont : nullptr;
}

// Reads a model file once and gives each caller an instance of its own on the shared data. Hand
// every instance back through UnloadModel.
std::shared_ptr<ModifiedModelInstance> Graphics::LoadModel(const std::string& path) {
    const std::string full = FileUtil::GetFullPath(path);
    FileUtil files;
    // Must come before the load, so that the texture folder beside this model is searched ahead of
    // those of other models that use the same file names.
    setCurrentResourceDir(files.getDirName(full));
    auto it = mModelDictionary.find(full);
    if (it == mModelDictionary.end()) {
        auto data = BrisalGfx::ModelData::load(full);
        // A failed load leaves no entry, so a later call tries the file again.
        if (!data) return nullptr;
        auto modified = std::make_shared<ModifiedModelData>();
        modified->init(std::move(data), full);
        it = mModelDictionary.emplace(full, std::move(modified)).first;
    }
    auto instance = std::make_shared<ModifiedModelInstance>(it->second);
    // Without a service (no core yet) the shader is a handle of its own.
    std::shared_ptr<BrisalGfx::Shader> noTex =
        sInstance ? sInstance->noTexShader() : BrisalGfx::Shader::load(NO_TEXTURE_SHADER);
    // The number of draw states is not asked for; the first null marks the end. States whose
    // texture slot 0 is filled keep their own shader.
    for (int i = 0;; ++i) {
        BrisalGfx::DrawInfo* di = instance->inst->getDrawInfo(i);
        if (!di) break;
        if (!di->getTexture(0)) di->setShader(noTex);
    }
    return instance;
}

void Graphics::UnloadModel(const std::shared_ptr<ModifiedModelInstance>& instance) {
    if (!instance) return;
    // Held here because the instance is released next, and the shared data is still needed to see
    // whether anyone else uses it.
    std::shared_ptr<ModifiedModelData> data = instance->modifiedModel;
    instance->Release();
    // The count is read after the instance's Release; while other instances remain, the data and
    // its entry stay for them.
    if (!data || !data->model || data->model->refcount != 0) return;
    // The local pointer keeps the data alive once its entry is gone, so it can still be released
    // below.
    mModelDictionary.erase(data->model->path);
    data->Release();
    data->model->Release();
}

// Returns the static state to its starting values, including both servers and the model dictionary
// that Destroy leaves alone. It drops the objects without the explicit Release calls that Destroy
// makes.
void Graphics::reset() {
    mModelDictionary.clear();
    sInstance.reset();
    initialized = false;
    sViewportWidth = 960;
    sViewportHeight = 540;
    sGraphicsError = sSoundError = false;
    svr.reset();
    commonSvr.reset();
    sAddedShaderPath.clear();
    sAddedTexturePath.clear();
    sCommonPath.clear();
    sCommonServerPath.clear();
}

} // namespace Morva::Engine
