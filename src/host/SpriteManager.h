#pragma once
// The layer of numbered pictures that event scripts show over the field: images of picture or
// face resources, lines of text and filled rectangles, one content per slot in 1024 slots, each
// with a position, a zoom, a tint and a timed move. The field scene owns one, steps it once per
// update and draws slots 0..999 over the map and slots 1000..1023 (captions, dialogue speakers)
// above the battle view and below the windows. Slots 0..999 go into a save and come back when it
// is loaded. An index outside 0..1023 names an empty slot: operations on it do nothing and
// queries give their empty answer. Main thread only.
//
// Sections: constants; contents; showing; moving and queries; frame; saved state; fields.
#include "data/Guid.h"
#include "data/gamedata/StartSettings.h"
#include "host/TextDrawer.h"
#include "host/adapter/ColorValue.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common {
class Catalog;
}

namespace Morva::Engine {

// What the picture layer asks of the scene that owns it.
class PictureOwner {
public:
    // The catalog the pictures' records come from; null for none.
    virtual Common::Catalog* pictureCatalog() const = 0;
    virtual ~PictureOwner() = default;
};

class SpriteManager {
public:
    using ColorValue = BrisalGfx::ColorValue;

    // ---- Constants ----

    // The first slot of the system's own pictures; the slots below belong to scripts and are
    // saved.
    static constexpr int SYSTEM_SPRITE_INDEX = 1000;
    static constexpr int TELOP_SPRITE_BG = 1020;
    static constexpr int TELOP_SPRITE_TEXT = 1021;
    static constexpr int DIALOGUE_SPRITE_A = 1022;
    static constexpr int DIALOGUE_SPRITE_B = 1023;
    static constexpr int DIALOGUE_SPRITE_A_POS_X = 180;
    static constexpr int DIALOGUE_SPRITE_A_POS_Y = 272;
    static constexpr int DIALOGUE_SPRITE_B_POS_X = 780;
    static constexpr int DIALOGUE_SPRITE_B_POS_Y = 272;
    static constexpr int MAX_SPRITE = 1024;

    // ---- Contents ----

    // What one slot shows. Zooms are given as integer percentages (100 natural size, negative
    // mirrored) and held as factors.
    class SpriteDef {
    public:
        virtual ~SpriteDef() = default;
        virtual void Draw(int zOrder) = 0;
        // Gives back what the content loaded.
        virtual void Unload() {}

        void Show() { visible = true; }
        void Hide() { visible = false; }
        void SetPos(int x, int y);
        void SetScale(int zoom);
        void SetScale(int zoomX, int zoomY);
        void SetColor(ColorValue color) { nowColor = color; }
        // Takes over the other content's position, zoom and tint (not its move).
        void copyFrom(const SpriteDef& other);
        // A move from the current state to the target over waitFrame frames; the content becomes
        // visible. A length of 0 reaches the target at once.
        void SetAnim(int zoomX, int zoomY, float waitFrame, ColorValue color, int x, int y);
        void SetAnim(int zoom, float waitFrame, ColorValue color, int x, int y);
        void SetAnim(int zoom, float waitFrame, ColorValue color);
        // One animation step of the frame's length, at most 3 frames: a slower frame slows the
        // move down. Nothing while hidden or at rest.
        void Update();
        bool isMoving() const { return nowFrame < endFrame; }

        int nowX = 0, nowY = 0;
        float nowScaleX = 1, nowScaleY = 1;
        ColorValue nowColor;
        float nowFrame = 0;
        bool visible = false;
        int startX = 0, startY = 0;
        float startScaleX = 1, startScaleY = 1;
        ColorValue startColor;
        int endX = 0, endY = 0;
        float endScaleX = 1, endScaleY = 1;
        ColorValue endColor;
        float endFrame = 0;
        // The resource shown; empty for texts and rectangles.
        Common::Guid nowImageGuId;
        // The unscaled size in pixels.
        int sizeX = 0, sizeY = 0;
        // The position is the centre (else the unscaled top-left corner).
        bool centerBase = false;
        // The face expression asked for.
        std::int32_t option = 0;
    };

    class PictureSprite : public SpriteDef {
    public:
        // The image scaled about its centre and tinted; nothing without an image.
        void Draw(int zOrder) override;
        void Unload() override;
        // -1: no image.
        int imgId = -1;
    };

    class TextSprite : public SpriteDef {
    public:
        TextSprite() : textDrawer(1) {}
        // The lines, outlined and tinted, at the x zoom, z-order 0.
        void Draw(int zOrder) override;
        TextDrawer textDrawer;
        std::vector<std::string> texts;
        TextDrawer::HorizontalAlignment alignment = TextDrawer::HorizontalAlignment::Left;
    };

    class RectSprite : public SpriteDef {
    public:
        // A filled rectangle of zoom-factor pixels centred on the position, z-order -100.
        void Draw(int zOrder) override;
        ColorValue origColor;
    };

    SpriteManager() = default;
    // Gives back every image the slots hold.
    ~SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;

    // ---- Showing (new content replaces the old, keeping its position; it is not moving) ----

    // A picture or face resource (type: the expression 0..3 of a face); another GUID shows
    // nothing but holds the slot.
    void ShowPicture(int spIndex, const Common::Guid& guid, int zoom, ColorValue color, int type,
                     bool centerBase);
    void ShowPicture(int spIndex, const Common::Guid& guid, int zoom, ColorValue color, int type, int x,
                     int y, bool centerBase);
    // Centre-based with two zooms.
    void ShowPicture(int spIndex, const Common::Guid& guid, int zoomX, int zoomY, ColorValue color, int type,
                     int x, int y);
    void ShowPicture(int spIndex, const Common::Guid& guid, int zoomX, int zoomY, ColorValue color, int type);
    // The text split into lines at each line feed.
    void ShowText(int spIndex, const std::string& text, int zoom, ColorValue color,
                  TextDrawer::HorizontalAlignment textAlign);
    void ShowText(int spIndex, const std::string& text, int zoom, ColorValue color, int x, int y,
                  TextDrawer::HorizontalAlignment textAlign);
    // A rectangle of scaleX / 100 x scaleY / 100 pixels in rectColor, tinted, centred on (x, y).
    void ShowRect(int spIndex, int scaleX, int scaleY, ColorValue rectColor, ColorValue color, int x, int y);

    // ---- Moving and queries ----

    void Move(int spIndex, int zoomX, int zoomY, float waitFrame, ColorValue color, int x, int y);
    void Move(int spIndex, int zoom, float waitFrame, ColorValue color, int x, int y);
    // The same, keeping the current position as the target.
    void Move(int spIndex, int zoom, float waitFrame, ColorValue color);
    // Invisible but kept (a running move waits).
    void Hide(int spIndex);
    bool isMoving(int spIndex) const;
    bool isVisible(int spIndex) const;
    // Transparent black for an empty slot.
    ColorValue GetColor(int spIndex) const;
    // Empty for an empty slot.
    Common::Guid GetImageGuid(int spIndex) const;
    // The unscaled size; 0, 0 for an empty slot.
    void GetSpSize(int spIndex, int& width, int& height) const;
    // The centre of the unscaled content from its position; false and 0, 0 for an empty slot.
    bool GetPosition(int idx, int& x, int& y) const;
    void SetPosition(int idx, int x, int y);

    // ---- Frame ----

    // One animation step of every slot, in slot order; or of slot p only.
    void Update();
    void Update(int p);
    // The visible contents of slots minIndex .. maxIndex - 1, in ascending order, z-order 1.
    void Draw(int minIndex, int maxIndex);
    // Unloads every content and empties every slot.
    void Clear();

    // ---- Saved state ----

    // One picture state per occupied slot 0..999, in slot order; a running move saves its
    // target. Only the x zoom is kept, and every content is saved as a picture.
    std::vector<Common::GameData::Sprite> save() const;
    // ShowSprite for each state in list order.
    void load(const std::vector<Common::GameData::Sprite>& spriteStates);
    // A picture state shows its picture again with its visibility; other kinds are ignored.
    void ShowSprite(const Common::GameData::Sprite& state);

    // The content of a slot; none when it is empty or outside the layer.
    SpriteDef* get(int spIndex) const;

    // ---- Fields ----

    // The field scene; the catalog is asked of it. Set by the scene.
    PictureOwner* owner = nullptr;
    std::array<std::unique_ptr<SpriteDef>, MAX_SPRITE> sprites;

private:
    // Puts the new content in the slot with the old one's position, then the tint, visibility
    // and zoom; gives the old content back. The content of an index outside the layer is
    // dropped. Returns the content in the slot.
    SpriteDef* place(int spIndex, std::unique_ptr<SpriteDef> content, ColorValue color, int zoom);
    std::unique_ptr<PictureSprite> makePicture(const Common::Guid& guid, int type, bool centerBase) const;
};

} // namespace Morva::Engine
