#pragma once
// The static 2D drawing facade that every scene, window and picture uses, over one GraphicsCore
// made at start-up. It hands out integer image ids for image files, shared by path with a
// reference count, and draws images, grid cells (chips), rectangles and text on the fixed
// 960x540 canvas. Nothing draws at once: every call appends to the sprite batch, whose queue
// order is the layering order. An image id that is not in the table draws nothing, unloads
// nothing and reads a size of 2147483647 (cell size 0). Main thread only.
//
// Sections: life and canvas; sprite batches; resource folders; images; drawing images;
// rectangles; text; fonts.
#include "data/MemoryStream.h"
#include "host/Task.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"

#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BrisalGfx {
class Font;
class ParticleInstance;
class ParticleRoot;
class Render;
class Shader;
class SpriteBatch;
class Texture;
} // namespace BrisalGfx

namespace Morva::Engine {
class ModifiedModelData;
class ModifiedModelInstance;

// An integer point: a cell size in pixels.
struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

class GraphicsCore {
public:
    struct TextureDef {
        int id = 0;
        int refCount = 0;
        Point grid; // cell size in pixels; (0, 0) for an image that is no grid
        std::shared_ptr<BrisalGfx::Texture> tex;
    };

    static constexpr float BYTE_TO_NORMAL = 0.003921568f;

    GraphicsCore(const std::string& fontName, bool useGdi);
    ~GraphicsCore();
    GraphicsCore(const GraphicsCore&) = delete;
    GraphicsCore& operator=(const GraphicsCore&) = delete;

    void setGameFont(const std::string& fontName, bool useGdi);
    // A font of that size: the game's "font.ttf" when packaged, else the configured system font.
    std::shared_ptr<BrisalGfx::Font> createFont(int fontSize);
    void refreshFont();
    void finalize();

    int LoadImage(const std::string& path, int gridX, int gridY);
    int LoadImageDiv(const std::string& path, int divX, int divY);
    // The image in the stream, under a new id of its own (never shared by path).
    int LoadImage(const Common::MemoryStream& stream, int gridX, int gridY);
    void UnloadImage(int imageId);
    const TextureDef* find(int imageId) const;

    // A new instance of the cached definition of that path (loaded and cached first when the
    // cache lacks it). Never null while the service exists.
    std::shared_ptr<BrisalGfx::ParticleInstance> LoadParticle(const std::string& path);
    // Drops one reference of the instance's definition and releases the instance; at zero
    // references the definition leaves the cache. Null does nothing.
    void UnloadParticle(const std::shared_ptr<BrisalGfx::ParticleInstance>& instance);
    std::map<std::string, std::shared_ptr<BrisalGfx::ParticleRoot>> mParticleDictionary;

    BrisalGfx::SpriteBatch* mSpriteBatchMaster = nullptr;
    BrisalGfx::SpriteBatch* mSpriteBatch = nullptr;
    std::shared_ptr<BrisalGfx::Font> mFont;
    int mWidth = 960, mHeight = 540;
    std::map<int, TextureDef> mTextureDictionary;
    std::map<std::string, int> mCacheDictionary;
    int mTextureCount = 1;
    BrisalMath::Vector2 mSpriteOffset;
    bool useSystemFont = false;
    std::string mGameFont;
    // The shader "map_notex" of models' untextured draw states: loaded on first need and kept.
    std::shared_ptr<BrisalGfx::Shader> mNoTexShader;
    bool useGdi = false;

    const std::shared_ptr<BrisalGfx::Shader>& noTexShader();

private:
    friend class Graphics;
    int addEntry(const std::string* path, std::shared_ptr<BrisalGfx::Texture> tex, int gridX, int gridY,
                 bool divide);
    std::unique_ptr<BrisalGfx::SpriteBatch> mOwnedBatch;
};

class Graphics {
public:
    // ---- Life and canvas ----

    // Once (or again when forced): a new core with the font name, the sprite batch, the canvas
    // 960x540. Returns the core in any case.
    static GraphicsCore* Initialize(const std::string& fontName, bool inIsInitializeForce, bool useGdi);
    // Back to the state before Initialize; the folder lists stay.
    static void Destroy();
    static bool IsInitialized() { return initialized; }
    static GraphicsCore* instance() { return sInstance.get(); }
    // Replaces the core (null: none).
    static void SetGraphics(std::unique_ptr<GraphicsCore> core);
    static int ScreenWidth() { return 960; }
    static int ScreenHeight() { return 540; }
    static int ViewportWidth() { return sViewportWidth; }
    static int ViewportHeight() { return sViewportHeight; }
    // The draw offset becomes (x, y); nothing is clipped.
    static void SetViewport(int x, int y, int width, int height);
    static void RestoreViewport();
    static void BeginDraw() {}
    static void EndDraw() {}
    // Notes the platform's graphics and sound errors (there are none to note on this platform).
    static void errorCheck(const std::string& moduleName);
    static bool graphicsErrorMark() { return sGraphicsError; }
    static bool soundErrorMark() { return sSoundError; }
    static void refreshFont();

    // ---- Sprite batches ----

    // The current sprite batch; null before Initialize.
    static BrisalGfx::SpriteBatch* getSpriteBatch();
    // Later draw calls go to that batch (not owned; it must outlive its use), or back to the
    // master batch.
    static void replaceSpriteBatch(BrisalGfx::SpriteBatch* batch);
    static void revertSpriteBatch();
    // The queue is flushed by the overlay pass: these do nothing.
    static void flushSpriteBatch(BrisalGfx::Render* render) {}
    static void setMatrix(const BrisalMath::Matrix4& projection, const BrisalMath::Matrix4& view,
                          int zOrder) {}
    static void DrawTexturedRect(float x, float y, float z, BrisalMath::Vector2 halfSize, int axis,
                                 BrisalGfx::ColorValue color) {}

    // ---- Resource folders ----

    static void ClearResourceServer();
    // Adds the prefix's "shd" and "res\character\2D" folders and every "texture" folder below it.
    static void AddResourceDir(const std::string& prefix);
    // Only the first call has an effect.
    static void SetCommonResourceDir(const std::string& prefix);
    static void AddTextureDir(const std::string& path);
    // Adds every "texture" folder at any depth below the prefix that the texture list lacks.
    static void searchTexturePath(const std::string& prefix);
    // Brings the path's "texture" folder to the front of the common server (for a path in the
    // common folder) or of the project server.
    static void setCurrentResourceDir(const std::string& path);
    static const std::vector<std::string>& addedShaderPath() { return sAddedShaderPath; }
    static const std::vector<std::string>& addedTexturePath() { return sAddedTexturePath; }
    static const std::string& commonPath() { return sCommonPath; }
    static const std::vector<std::string>& commonServerPath() { return sCommonServerPath; }

    // ---- Images ----

    // The image id of the resolved file; a second load of a path shares its id (and keeps its
    // cell size). A missing file still gets an id (of a 1x1 stand-in); -1 before Initialize.
    static int LoadImage(const std::string& fileName, int gridX, int gridY);
    // The same with the cell size the image divided into divX x divY cells (a divisor of 0 gives
    // 0, integer division truncating).
    static int LoadImageDiv(const std::string& fileName, int divX, int divY);
    // The image file in the stream under a new id, never shared by path; -1 before Initialize.
    static int LoadImage(const Common::MemoryStream& stream, int gridX, int gridY);
    static void UnloadImage(int imageId);
    // Particle effects by definition path (see GraphicsCore); null without the service.
    static std::shared_ptr<BrisalGfx::ParticleInstance> LoadParticle(const std::string& path);
    static void UnloadParticle(const std::shared_ptr<BrisalGfx::ParticleInstance>& instance);
    // The name itself when packaged; else under the project's, then the common resource folder;
    // else the name unchanged.
    static std::string getAvailablePath(const std::string& fileName);
    // The bytes of the first of those three places that holds the file; none when none does.
    static std::optional<Common::MemoryStream> getFileStream(const std::string& fileName);
    static int GetImageWidth(int imageId);
    static int GetImageHeight(int imageId);
    static int GetDivWidth(int imageId);
    static int GetDivHeight(int imageId);
    // How many loads share the image; 0 for an id not in the table.
    static int GetRefCount(int imageId);
    // The path the texture records (empty); none for an id not in the table.
    static std::optional<std::string> getTexturePath(int imgId);
    // width x height transparent black colours (the pixels are not read back); none for an id not
    // in the table.
    static std::optional<std::vector<BrisalGfx::ColorValue>> getTextureColorBuffer(int idx);
    static void setTextureColorBuffer(int idx, const std::vector<BrisalGfx::ColorValue>& colors) {}

    // ---- Drawing images (zOrder is stored, the call order is the layering) ----

    static void DrawImage(const std::shared_ptr<BrisalGfx::Texture>& texture, int x, int y, int w, int h,
                          int zOrder);
    // There is no head-mounted display: nothing is drawn.
    static void DrawImageVr(const std::shared_ptr<BrisalGfx::Texture>& texture, int x, int y, int w, int h,
                            int zOrder);
    static void DrawImage(int imageId, int x, int y, int zOrder);
    static void DrawImage(int imageId, int x, int y, const BrisalMath::Rectangle& source, int zOrder);
    static void DrawImage(int imageId, const BrisalMath::Rectangle& destination,
                          const BrisalMath::Rectangle& source, int zOrder);
    static void DrawImage(int imageId, int x, int y, BrisalGfx::ColorValue color, int zOrder);
    static void DrawImage(int imageId, int x, int y, const BrisalMath::Rectangle& source,
                          BrisalGfx::ColorValue color, int zOrder);
    static void DrawImage(int imageId, const BrisalMath::Rectangle& destination,
                          const BrisalMath::Rectangle& source, BrisalGfx::ColorValue color, int zOrder);
    static void DrawChipImage(int imageId, int x, int y, int srcChipX, int srcChipY, int zOrder);
    static void DrawChipImage(int imageId, int x, int y, int srcChipX, int srcChipY, std::uint8_t r,
                              std::uint8_t g, std::uint8_t b, std::uint8_t a, int zOrder);
    static void DrawChipImage(int imageId, int x, int y, int destSizeX, int destSizeY, int srcChipX,
                              int srcChipY, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                              int zOrder);
    static void DrawChipImage(int imageId, int x, int y, int destSizeX, int destSizeY, int srcChipX,
                              int srcChipY, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                              float angle, int zOrder);
    static void DrawChipImage(int imageId, int x, int y, int destSizeX, int destSizeY, int srcChipX,
                              int srcChipY, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a,
                              float angle, int zOrder, int srcChipSizeW, int srcChipSizeH);

    // ---- Rectangles ----

    static void DrawFillRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a, int zOrder);
    // A one-pixel frame: left, top, right and bottom strips, in that order.
    static void DrawRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                         std::uint8_t a, int zOrder);
    // Outline rectangles are not drawn (the draw offset does not apply to them either).
    static void DrawLineRect(int x, int y, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a, int zOrder);

    // ---- Text (UTF-8; an empty text draws nothing; a font id means the main font) ----

    // Outlined: eight shaded copies around the text, then the text.
    static void DrawString(int fontId, const std::string& text, BrisalMath::Vector2 position,
                           BrisalGfx::ColorValue color, int zOrder);
    static void DrawString(int fontId, const std::string& text, BrisalMath::Vector2 position,
                           BrisalGfx::ColorValue color, float scale, int zOrder);
    static void DrawString(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                           BrisalMath::Vector2 position, BrisalGfx::ColorValue color, int zOrder);
    static void DrawString(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                           BrisalMath::Vector2 position, BrisalGfx::ColorValue color, float scale,
                           int zOrder);
    static void DrawStringSoloColor(int fontId, const std::string& text, BrisalMath::Vector2 position,
                                    BrisalGfx::ColorValue color, int zOrder);
    static void DrawStringSoloColor(int fontId, const std::string& text, BrisalMath::Vector2 position,
                                    BrisalGfx::ColorValue color, float scale, int zOrder);
    static void DrawStringSoloColor(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                                    BrisalMath::Vector2 position, BrisalGfx::ColorValue color, int zOrder);
    static void DrawStringSoloColor(const std::shared_ptr<BrisalGfx::Font>& font, const std::string& text,
                                    BrisalMath::Vector2 position, BrisalGfx::ColorValue color, float scale,
                                    int zOrder);
    // (0, 0) for an empty text or no font.
    static BrisalMath::Vector2 MeasureString(int fontId, const std::string& text);
    static BrisalMath::Vector2 MeasureString(const std::shared_ptr<BrisalGfx::Font>& font,
                                             const std::string& text);

    // ---- Fonts ----

    // A font of that size from the drawing service; null before Initialize.
    static std::shared_ptr<BrisalGfx::Font> createFont(int fontSize);
    // The main font (size 24); null before Initialize.
    static std::shared_ptr<BrisalGfx::Font> getFont();

    // Every static back to its start value (the process-wide reset).
    static void reset();

    // ---- Models ----

    // A new placed copy of the model at that path (its data read once and cached by full path),
    // whose untextured draw states draw with "map_notex"; null when the model data cannot be had.
    static std::shared_ptr<ModifiedModelInstance> LoadModel(const std::string& path);
    // Releases the copy; the model data goes when no copy is left.
    static void UnloadModel(const std::shared_ptr<ModifiedModelInstance>& instance);
    static inline std::map<std::string, std::shared_ptr<ModifiedModelData>> mModelDictionary;

private:
    static std::unique_ptr<GraphicsCore> sInstance;
    static inline bool initialized = false;
    static inline int sViewportWidth = 960;
    static inline int sViewportHeight = 540;
    static inline bool sGraphicsError = false;
    static inline bool sSoundError = false;
    static inline std::unique_ptr<BrisalBase::StdResourceServer> commonSvr;
    static inline std::unique_ptr<BrisalBase::StdResourceServer> svr;
    static inline std::vector<std::string> sAddedShaderPath;
    static inline std::vector<std::string> sAddedTexturePath;
    static inline std::string sCommonPath;
    static inline std::vector<std::string> sCommonServerPath;
};

} // namespace Morva::Engine
