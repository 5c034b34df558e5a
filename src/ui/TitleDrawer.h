#pragma once
// The painter of the title picture: the background image, the title logo (an image, or the title
// text in an optional window skin), the three menu items, a cursor frame around the highlighted
// item and the version text, laid out on a 3 x 3 grid of the render area from the game's title
// settings. It plays the intro once: the logo's entrance animation, then (the items have none) a
// looping cursor animation. Each animation is a routine resumed once per painter update; times
// are 60-fps frames. Main thread only.
//
// Sections: routines; painted objects; the painter (grid, loading, update, drawing, the
// highlight); fields.
#include "data/GameSettings.h"
#include "host/Graphics.h"
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"
#include "ui/WindowDrawer.h"

#include <array>
#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace BrisalGfx {
class Font;
}
namespace Morva::Common {
class Catalog;
}

namespace Morva::Engine {

// ---- Routines ----

// A routine stepped by hand: each resume runs it up to its next yield (co_await
// std::suspend_always{}). Created suspended; an exception ends it.
class TitleRoutine {
public:
    struct promise_type {
        TitleRoutine get_return_object() {
            return TitleRoutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {}
    };

    TitleRoutine() = default;
    TitleRoutine(TitleRoutine&& other) noexcept : handle(other.handle) { other.handle = {}; }
    TitleRoutine& operator=(TitleRoutine&& other) noexcept;
    TitleRoutine(const TitleRoutine&) = delete;
    TitleRoutine& operator=(const TitleRoutine&) = delete;
    ~TitleRoutine();

    // One step; false when the routine has finished (or there is none), also before this call.
    bool resume();
    bool valid() const { return bool(handle); }

private:
    explicit TitleRoutine(std::coroutine_handle<promise_type> h) : handle(h) {}
    std::coroutine_handle<promise_type> handle;
};

// ---- Painted objects ----

class TitleObjectBase {
public:
    using ContentAlignment = Common::Rom::GameSettings::TitleScreen::ContentAlignment;
    // Makes a fresh animation routine for the object.
    using AnimationFunc = TitleRoutine (*)(TitleObjectBase&);

    static constexpr BrisalGfx::ColorValue White{255, 255, 255, 255};

    virtual ~TitleObjectBase() = default;
    // The object's size in whole pixels.
    virtual Point Size() const = 0;
    virtual void Release() {}

    // Keeps the animation and makes its routine, not stepped yet.
    void StartAnimation(AnimationFunc animation);
    // Starts the kept animation again; nothing without one.
    void RestartAnimation();
    // Resumes the routine once with a step of dt 60-fps frames; nothing without a routine.
    void UpdateAnimation(float dt);
    // Scale (1, 1), offset (0, 0), frame counter 0, colour white.
    void ResetAnimationValue();
    // r, g, b and a to one value.
    void setChannels(int value);

    AnimationFunc CurrentAnimation = nullptr;
    TitleRoutine AnimationThread;
    BrisalGfx::ColorValue color = White;
    BrisalMath::Vector2 viewport;
    BrisalMath::Vector2 position;
    BrisalMath::Vector2 animationOffset;
    BrisalMath::Vector2 animationScale{1, 1};
    ContentAlignment origin = ContentAlignment{0};
    bool isPlayAnimation = false;
    float animationFrameCount = 0;
    // The length of the step being run, read by the routine.
    float stepFrames = 0;
};

class TitleBackgroundImage : public TitleObjectBase {
public:
    Point Size() const override;
    void Release() override;
    int imageId = -1;
};

class TitleLogo : public TitleObjectBase {
public:
    Point Size() const override;
    void Release() override;
    int imageId = -1;
    std::shared_ptr<BrisalGfx::Font> mainTitleFont;
    std::shared_ptr<BrisalGfx::Font> subTitleFont;
};

class TitleSelectItem : public TitleObjectBase {
public:
    enum class SelectItemKind : std::int32_t { NewGame = 0, Continue = 1, Option = 2 };
    // The measured text, truncated; (0, 0) without a drawer.
    Point Size() const override;
    SelectItemKind selectItemKind = SelectItemKind::NewGame;
    std::string itemText;
    const TextDrawer* drawer = nullptr;
    bool isSelectable = true;
};

class TitleCursor : public TitleObjectBase {
public:
    Point Size() const override;
    void Release() override;
    int imageId = -1;
};

// The named animations; each prepares its object in its first step.
namespace TitleAnimations {
TitleRoutine AnimationNothing(TitleObjectBase& o);
TitleRoutine AnimationFadeIn(TitleObjectBase& o);
TitleRoutine AnimationPopUp(TitleObjectBase& o);
TitleRoutine AnimationSlideInFromTop(TitleObjectBase& o);
TitleRoutine AnimationSlideInFromBottom(TitleObjectBase& o);
TitleRoutine AnimationSlideInFromLeft(TitleObjectBase& o);
TitleRoutine AnimationSlideInFromRight(TitleObjectBase& o);
TitleRoutine AnimationLoopFlash(TitleObjectBase& o);
TitleRoutine AnimationLoopFade(TitleObjectBase& o);
TitleRoutine AnimationLoopPan(TitleObjectBase& o);
} // namespace TitleAnimations

// ---- The painter ----

class TitleDrawer {
public:
    using TitleScreen = Common::Rom::GameSettings::TitleScreen;
    using ContentAlignment = TitleScreen::ContentAlignment;
    using SelectItemKind = TitleSelectItem::SelectItemKind;
    using SelectItem = TitleSelectItem;
    using Vector2 = BrisalMath::Vector2;

    enum class AnimationState : std::int32_t { Wait = 0, TitleLogo = 1, SelectItem = 2, End = 3 };

    // The version text that hides the version line.
    static constexpr const char* HIDDEN_VERSION = "1.0";
    static constexpr BrisalGfx::ColorValue Gray{128, 128, 128, 255};
    static constexpr BrisalGfx::ColorValue Blue{0, 0, 255, 255};

    TitleDrawer();
    ~TitleDrawer();
    TitleDrawer(const TitleDrawer&) = delete;
    TitleDrawer& operator=(const TitleDrawer&) = delete;

    // A point in 0..1 of the render area: the centre of the view alignment's grid cell moved
    // toward the grid alignment's side by scale half-cells. An unknown view alignment counts as
    // the top-left cell, an unknown grid alignment as the centre.
    static Vector2 ToViewportGridRect(ContentAlignment view, ContentAlignment grid, float scale);
    // That point times a width and height.
    static Vector2 ToGridRectPosition(ContentAlignment view, ContentAlignment grid, float scale, float width,
                                      float height);
    // The application's version text (the project version).
    static std::string applicationVersion();

    // Keeps the settings (not owned; they must outlive the painter) and loads the background,
    // the logo (image, or fonts and the text window), the items and the cursor skin. A GUID that
    // names nothing of the right kind leaves that part out. catalog: not owned; null loads nothing.
    void SetTitleData(const TitleScreen* settings, Common::Catalog* catalog);
    // One step of the current frame's length.
    void Update();
    // One step of dt 60-fps frames: the animation state machine, then the layout.
    void step(float dt);
    // Paints one frame into a render area of that size; without drawMenuItem only the background
    // and the logo.
    void Draw(int renderWidth, int renderHeight, bool drawMenuItem);
    // Releases every image and font it loaded, each once.
    void Release();
    // Counter, highlight and state back to their start.
    void Reset();

    // Highlights the first item of that kind.
    void SetSelectItem(SelectItemKind kind);
    void SetSelectItemEnable(SelectItemKind kind, bool enable);
    SelectItemKind CurrentSelectItemKind() const;
    bool IsEnableCurrentSelectItem() const;
    bool IsPlayAnimation() const { return animationState != AnimationState::End; }
    // The highlight to the previous item (from the first to the last), to the next (from the last
    // to the first).
    void MoveCursorPrevItem();
    void MoveCursorNextItem();
    // The cursor's animation afresh from its beginning.
    void ResetCursorAnimation();
    // The items' anchors as last drawn, and their sizes.
    std::vector<Vector2> getSelectItemPos() const;
    std::vector<Point> getSelectItemSize() const;

    // ---- Fields ----

    const TitleScreen* titleScreen = nullptr;
    std::unique_ptr<WindowDrawer> titleTextWindowDrawer;
    TextDrawer selectItemDrawer{1};
    std::unique_ptr<WindowDrawer> cursorDrawer;
    std::int32_t currentSelectItemIndex = 0;
    AnimationState animationState = AnimationState::Wait;
    TitleBackgroundImage backgroundImage;
    TitleLogo titleLogo;
    std::array<TitleSelectItem, 3> selectItems;
    TitleCursor cursor;
    std::int32_t frameCount = 0;
    // The version drawn at the bottom left; the application's by default.
    std::string versionText = applicationVersion();

private:
    void layout();
    void drawLogo(int renderWidth, int renderHeight, float kx, float ky);
    void drawTitleText(float kx, float ky, float k);
    void layoutHorizontalRow(int renderWidth, float k);
    void drawCursor(int renderWidth, int renderHeight, float k);
    void drawItems(int renderWidth, int renderHeight, float k);
    void drawVersion();
    // The title text window's image, -1 when none was loaded (the cursor's skin image is the
    // cursor's own).
    int titleTextWindowImageId = -1;
};

} // namespace Morva::Engine
