#pragma once
// The window framework's base: a framed window that opens, closes and resizes over 8 frames with
// cubic easing, holds its input while locked, and per frame hands input and drawing to its
// subclass. Content is drawn in the window's inner area through the drawing service's draw
// offset (nothing is clipped). The parameter set bundles what every window of one owner shares:
// skins, the text drawer, the game settings and the owner. Main thread only.
//
// Sections: parameter set; states and constants; operations; fields.
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Morva::Common {
namespace Resource {
class ResourceItem;
}
namespace Rom {
class GameSettings;
}
} // namespace Morva::Common

namespace Morva::Engine {

class MapCharacter;
class WindowOwner;

// ---- Parameter set ----

// The image of one party member for the status panes.
struct CommonWindowImageInstance {
    void ChangeGraphic(Common::Resource::ResourceItem* grp, int id) {
        image = grp;
        imgId = id;
    }
    void Reset() {}

    std::int32_t imgId = -1;
    Common::Resource::ResourceItem* image = nullptr;
};

// Declared outside CommonWindow so that headers below the window layer can name it.
struct CommonWindowParamSet {
    // A copy of every field but pageImgId, which the copy leaves at 0.
    CommonWindowParamSet clone() const;

    // The frame skin, the highlight box under the selected item and the box under every item.
    WindowDrawer window;
    WindowDrawer selBox;
    WindowDrawer unselBox;
    // The font of all window texts (the pause menu's is on font 1); none when the owner made none.
    std::shared_ptr<TextDrawer> textDrawer;
    // Scroll marks; left empty on this platform.
    MapCharacter* upScrollChr = nullptr;
    MapCharacter* downScrollChr = nullptr;
    std::vector<CommonWindowImageInstance> partyChars;
    MapCharacter* detailChr = nullptr;
    // The game settings (glossary texts); not owned, may be null.
    Common::Rom::GameSettings* gs = nullptr;
    // The sounds and the cursor-memory option; not owned, may be null (then nothing plays and the
    // cursor is kept).
    WindowOwner* owner = nullptr;
    // The page-mark sheet: the current page's mark on its left half, the others' on its right.
    std::int32_t pageImgId = 0;
};

class CommonWindow {
public:
    using ParamSet = CommonWindowParamSet;
    using ImageInstance = CommonWindowImageInstance;
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;

    // ---- States and constants ----

    static constexpr int LINE_HEIGHT = 48;
    static constexpr int TEXT_HEIGHT = 32;
    static constexpr int TEXT_OFFSET = 16;
    static constexpr int ANIM_FRAME = 8;
    static constexpr ColorValue White{255, 255, 255, 255};
    static constexpr ColorValue Gray{128, 128, 128, 255};

    enum class WindowState : std::int32_t {
        OPENING_WINDOW = 0,
        SHOW_WINDOW = 1,
        CLOSING_WINDOW = 2,
        HIDE_WINDOW = 3,
        RESIZING_WINDOW = 4
    };

    virtual ~CommonWindow() = default;

    // ---- Operations ----

    // Draws the content in inner-area coordinates (only while shown or resizing).
    virtual void DrawCallback() = 0;
    // Handles input (only while shown and unlocked).
    virtual void UpdateCallback() = 0;
    // Keeps pset (not owned), the centre and the full size; the inner size is the full size less
    // the frame skin's paddings. The current size stays as it is (0 until the window opens).
    virtual void Initialize(ParamSet* pset, int x, int y, int maxWidth, int maxHeight);
    // Starts opening from size 0, unless shown or resizing.
    virtual void Show();
    // Starts closing, unless hidden.
    virtual void Hide();
    // Starts a resize from the current size and centre; the caller sets maxWindowSize and
    // targetWindowPos after this call.
    virtual void Resize();
    virtual void Lock() { locked = true; }
    virtual void Unlock() { locked = false; }

    // One frame: the open, close or resize step, then the subclass's input while shown and
    // unlocked (also in the frame an opening or a resize ends).
    void Update();
    // The frame, then the content in the inner area.
    void Draw();
    // Scroll marks have no graphics on this platform: nothing is drawn.
    void DrawScrollMark(float x, float y, MapCharacter* scrollChr) {}

    bool isVisible() const { return windowState != WindowState::HIDE_WINDOW; }

    // ---- Fields ----

    Vector2 windowPos;
    Vector2 windowSize;
    Vector2 startWindowPos;
    Vector2 startWindowSize;
    Vector2 targetWindowPos;
    Vector2 maxWindowSize;
    bool locked = false;
    // Frames elapsed in the current animation.
    float frame = 0;
    std::int32_t maxFrame = ANIM_FRAME;
    std::int32_t innerWidth = 0;
    std::int32_t innerHeight = 0;
    bool upScrollVisible = false;
    bool downScrollVisible = false;
    ParamSet* p = nullptr;
    WindowState windowState = WindowState::HIDE_WINDOW;

protected:
    // The owner's sounds (nothing without an owner).
    void playSelectSe() const;
    void playCancelSe() const;
    // The text drawer of the parameter set; null without one.
    const TextDrawer* textDrawer() const { return p ? p->textDrawer.get() : nullptr; }
    // The player's option says every show of a list starts at its first item.
    bool forgetsCursor() const;
};

} // namespace Morva::Engine
