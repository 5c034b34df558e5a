/*
 * Paints the title picture and runs its intro. SetTitleData() comes first and loads images, fonts
 * and texts; after that a frame is one Update() followed by one Draw(). Update() moves
 * animationState from Wait through TitleLogo and SelectItem to End, resuming coroutines that write
 * scale, offset and colour into the painted objects, and then turns the settings into anchors in
 * 0..1 of the render area. Draw() multiplies those anchors by the render size and applies what the
 * animations left in the objects. Release() gives the images back, and Reset() lets the intro play
 * again.
 */
#include "ui/TitleDrawer.h"

#include "data/Catalog.h"
#include "data/resource/Sprite.h"
#include "data/resource/Window.h"
#include "host/FrameStep.h"
#include "host/adapter/Font.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#ifndef MORVA_VERSION_TEXT
// Used when the build defines no version. It differs from HIDDEN_VERSION, so the version line is
// then drawn.
#define MORVA_VERSION_TEXT "0.0"
#endif

namespace Morva::Engine {

using BrisalGfx::ColorValue;
using BrisalMath::Vector2;
using ContentAlignment = TitleObjectBase::ContentAlignment;
using TitleScreen = Common::Rom::GameSettings::TitleScreen;
using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;

// ---- Routines ----

TitleRoutine& TitleRoutine::operator=(TitleRoutine&& other) noexcept {
    if (this != &other) {
        // The old coroutine frame is destroyed before the new one is taken over. A frame may only
        // be destroyed while suspended, so a routine must not be replaced from inside its own
        // step.
        if (handle) handle.destroy();
        handle = other.handle;
        other.handle = {};
    }
    return *this;
}

TitleRoutine::~TitleRoutine() {
    if (handle) handle.destroy();
}

bool TitleRoutine::resume() {
    // Resuming a finished coroutine is undefined, hence the done() test first. The frame still
    // exists at that point because final_suspend suspends instead of letting it go.
    if (!handle || handle.done()) return false;
    handle.resume();
    return !handle.done();
}

namespace {

// The cell of a 3 x 3 alignment: column and row 0..2, and whether it is one of the nine.
struct Cell {
    int column = 0, row = 0;
    bool known = false;
};
Cell cellOf(ContentAlignment a) {
    switch (a) {
    case ContentAlignment::TopLeft: return {0, 0, true};
    case ContentAlignment::TopCenter: return {1, 0, true};
    case ContentAlignment::TopRight: return {2, 0, true};
    case ContentAlignment::MiddleLeft: return {0, 1, true};
    case ContentAlignment::MiddleCenter: return {1, 1, true};
    case ContentAlignment::MiddleRight: return {2, 1, true};
    case ContentAlignment::BottomLeft: return {0, 2, true};
    case ContentAlignment::BottomCenter: return {1, 2, true};
    case ContentAlignment::BottomRight: return {2, 2, true};
    }
    // An unknown value gives column 0, row 0 with known false; a caller that does not look at
    // known treats it as the top-left cell.
    return {};
}

float lerp(float a, float b, float f) {
    return a + (b - a) * f;
}

using Action = std::function<void(TitleObjectBase&)>;

// Runs the action once per step while the frame counter is below n, then clears the playing flag,
// runs the end action and ends. The counter starts at 0 and grows by each step's length.
TitleRoutine timed(TitleObjectBase& o, float n, Action action, Action end) {
    // The counter lives in the object, not in this frame, so an action can read it for its
    // progress and also rewind it to make the animation last longer, as AnimationPopUp does.
    o.animationFrameCount = 0;
    while (o.animationFrameCount < n) {
        action(o);
        o.animationFrameCount += o.stepFrames;
        co_await std::suspend_always{};
    }
    // Reached on the resume after the last action. With n = 60 and steps of 1 the action sees 0 to
    // 59 and never 60, so a value that must land exactly on its target needs the end action.
    o.isPlayAnimation = false;
    if (end) end(o);
}

// Runs the action once per step for ever.
TitleRoutine endless(TitleObjectBase& o, Action action) {
    // Unlike timed(), this does not zero the counter. The cursor code calls ResetAnimationValue()
    // next to starting the routine, so the first period begins at 0.
    for (;;) {
        action(o);
        o.animationFrameCount += o.stepFrames;
        co_await std::suspend_always{};
    }
}

// An entrance: playing from its first step, stepping the block while it still plays.
TitleRoutine entrance(TitleObjectBase& o, float n, Action action, Action end = nullptr) {
    // Nothing here runs until the first resume, so the flag is still false right after
    // StartAnimation(). The state machine therefore resumes first and tests the flag afterwards.
    o.isPlayAnimation = true;
    // The actions are taken by value and moved into the inner frame, where they survive every
    // suspension. The inner routine is a local of this one, so destroying the outer routine
    // destroys both.
    TitleRoutine block = timed(o, n, std::move(action), std::move(end));
    while (o.isPlayAnimation && block.resume())
        co_await std::suspend_always{};
}

// A loop whose first step prepares the object.
TitleRoutine loop(TitleObjectBase& o, Action prepare, Action action) {
    prepare(o);
    o.isPlayAnimation = true;
    TitleRoutine block = endless(o, std::move(action));
    while (block.resume())
        co_await std::suspend_always{};
}

// A slide along one axis from `from` (1 or -1) to rest over 90 frames, kept on the far side of 0.
TitleRoutine slide(TitleObjectBase& o, bool vertical, float from) {
    return entrance(o, 90, [vertical, from](TitleObjectBase& t) {
        // With from = 1 the offset is 1 at frame 0, 0.5 at frame 45 and close to 0 at frame 89;
        // slid() turns it into pixels when the logo is drawn.
        float v = lerp(from, 0, t.animationFrameCount / 90);
        v = from > 0 ? std::max(v, 0.0f) : std::min(v, 0.0f);
        (vertical ? t.animationOffset.y : t.animationOffset.x) = v;
    });
}

} // namespace

namespace TitleAnimations {

TitleRoutine AnimationNothing(TitleObjectBase& o) {
    // Clearing the flag in the first step lets the state machine leave TitleLogo in that same
    // step.
    o.isPlayAnimation = false;
    co_return;
}

TitleRoutine AnimationFadeIn(TitleObjectBase& o) {
    // Frame 30 gives int(127.5) = 127 and frame 59 gives 250, so the end action is what brings the
    // colour to full white. drawTitleText() depends on this: its outline is drawn only at alpha
    // 255.
    return entrance(
        o, 60,
        [](TitleObjectBase& t) {
            t.setChannels(std::min(int(lerp(0, 255, t.animationFrameCount / 60)), 255));
        },
        [](TitleObjectBase& t) { t.color = TitleObjectBase::White; });
}

TitleRoutine AnimationPopUp(TitleObjectBase& o) {
    // The phase is shared state because the lambda is stored in a copyable std::function. Each
    // call makes a new one, so a restarted animation begins at phase 0 again.
    auto phase = std::make_shared<int>(0);
    return entrance(o, 60, [phase](TitleObjectBase& t) {
        float& f = t.animationFrameCount;
        switch (*phase) {
        case 0:
            t.animationScale.x = t.animationScale.y = lerp(0.5f, 1.2f, f / 16);
            t.setChannels(int(lerp(0, 255, f / 16)));
            if (f >= 16) {
                *phase = 1;
                // Rewinding the counter starts the next phase and also pushes back the 60-frame
                // limit of timed(). With steps of 1 the phases take 17, 6 and 59 steps, 82 in all.
                f = 0;
                t.setChannels(255);
            }
            break;
        case 1:
            t.animationScale.x = t.animationScale.y = lerp(1.2f, 1, f / 6);
            if (f >= 6) {
                *phase = 2;
                f = 0;
            }
            break;
        default:
            // Settles the scale at exactly 1, since a long step can carry the previous phase past
            // its target.
            t.animationScale.x = t.animationScale.y = 1;
            break;
        }
    });
}

TitleRoutine AnimationSlideInFromTop(TitleObjectBase& o) {
    return slide(o, true, 1);
}
TitleRoutine AnimationSlideInFromBottom(TitleObjectBase& o) {
    return slide(o, true, -1);
}
TitleRoutine AnimationSlideInFromLeft(TitleObjectBase& o) {
    return slide(o, false, 1);
}
TitleRoutine AnimationSlideInFromRight(TitleObjectBase& o) {
    return slide(o, false, -1);
}

TitleRoutine AnimationLoopFlash(TitleObjectBase& o) {
    // The second value is the one to show next. The first switch at 30 frames writes 0 and swaps
    // the pair, so the next one writes 255: 30 frames on, 30 off.
    auto ends = std::make_shared<std::pair<int, int>>(255, 0);
    return loop(o, [](TitleObjectBase& t) { t.setChannels(255); }, [ends](TitleObjectBase& t) {
        if (t.animationFrameCount >= 30) {
            t.setChannels(ends->second);
            std::swap(ends->first, ends->second);
            t.animationFrameCount = 0;
        }
    });
}

TitleRoutine AnimationLoopFade(TitleObjectBase& o) {
    auto ends = std::make_shared<std::pair<float, float>>(255.0f, 0.0f);
    return loop(o, [](TitleObjectBase& t) { t.setChannels(255); }, [ends](TitleObjectBase& t) {
        // Swapping before the lerp keeps the turn smooth: at 60 the pair becomes (0, 255) and the
        // counter 0, so the value is 0, exactly where the fall ended. A full cycle takes 120
        // frames.
        if (t.animationFrameCount >= 60) {
            std::swap(ends->first, ends->second);
            t.animationFrameCount = 0;
        }
        t.setChannels(int(lerp(ends->first, ends->second, t.animationFrameCount / 60)));
    });
}

TitleRoutine AnimationLoopPan(TitleObjectBase& o) {
    // The scale grows from 1 to 1.2 in 20 frames and shrinks back in the next 20, through the same
    // swap as in AnimationLoopFade.
    auto ends = std::make_shared<std::pair<float, float>>(1.0f, 1.2f);
    return loop(o, [](TitleObjectBase& t) { t.animationScale = Vector2(1, 1); }, [ends](TitleObjectBase& t) {
        if (t.animationFrameCount >= 20) {
            std::swap(ends->first, ends->second);
            t.animationFrameCount = 0;
        }
        t.animationScale.x = t.animationScale.y = lerp(ends->first, ends->second, t.animationFrameCount / 20);
    });
}

} // namespace TitleAnimations

// ---- Painted objects ----

void TitleObjectBase::StartAnimation(AnimationFunc animation) {
    CurrentAnimation = animation;
    // The routine keeps a reference to this object, so the object must stay at its address while
    // the routine lives. Passing null drops the running routine.
    AnimationThread = animation ? animation(*this) : TitleRoutine();
}

void TitleObjectBase::RestartAnimation() {
    if (CurrentAnimation) AnimationThread = CurrentAnimation(*this);
}

void TitleObjectBase::UpdateAnimation(float dt) {
    // Set before the resume because the routine adds it to its counter during the step.
    stepFrames = dt;
    AnimationThread.resume();
}

void TitleObjectBase::ResetAnimationValue() {
    animationScale = Vector2(1, 1);
    animationOffset = Vector2(0, 0);
    animationFrameCount = 0;
    color = White;
}

void TitleObjectBase::setChannels(int value) {
    // The clamp matters for lerps that overshoot: a late step at frame 17 of a 16-frame rise asks
    // for 270 and gets 255, where a bare cast to a byte would wrap to 14.
    const auto v = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
    color = ColorValue(v, v, v, v);
}

namespace {
Point imageSize(int imageId) {
    if (imageId < 0) return {};
    return {Graphics::GetImageWidth(imageId), Graphics::GetImageHeight(imageId)};
}
void unload(int& imageId) {
    if (imageId >= 0) Graphics::UnloadImage(imageId);
    // The -1 makes a second release do nothing, so the unload functions may be called repeatedly.
    imageId = -1;
}
} // namespace

Point TitleBackgroundImage::Size() const {
    return imageSize(imageId);
}
void TitleBackgroundImage::Release() {
    unload(imageId);
}

Point TitleLogo::Size() const {
    return imageSize(imageId);
}
void TitleLogo::Release() {
    unload(imageId);
    mainTitleFont.reset();
    subTitleFont.reset();
}

Point TitleSelectItem::Size() const {
    if (!drawer) return {};
    const Vector2 size = drawer->MeasureString(itemText);
    return {int(size.x), int(size.y)};
}

Point TitleCursor::Size() const {
    return imageSize(imageId);
}
void TitleCursor::Release() {
    unload(imageId);
}

// ---- The painter: grid ----

TitleDrawer::TitleDrawer() {
    for (int i = 0; i < 3; ++i) {
        selectItems[size_t(i)].selectItemKind = SelectItemKind(i);
        // The items point at this painter's own drawer, which stays valid because the painter can
        // be neither copied nor moved.
        selectItems[size_t(i)].drawer = &selectItemDrawer;
    }
}

TitleDrawer::~TitleDrawer() = default;

Vector2 TitleDrawer::ToViewportGridRect(ContentAlignment view, ContentAlignment grid, float scale) {
    const Cell v = cellOf(view);
    const Cell g = cellOf(grid);
    // h shifts along the columns and w along the rows, each by -0.5, 0 or 0.5 of a cell. With view
    // and grid both BottomRight and scale 1 the result is (2 + 0.5 + 0.5) / 3 = 1 on both axes,
    // the far corner of the area; with both TopLeft it is 0.
    const float h = g.known ? (g.column - 1) * 0.5f : 0;
    const float w = g.known ? (g.row - 1) * 0.5f : 0;
    return Vector2((v.column + 0.5f + h * scale) / 3, (v.row + 0.5f + w * scale) / 3);
}

Vector2 TitleDrawer::ToGridRectPosition(ContentAlignment view, ContentAlignment grid, float scale, float width,
                                        float height) {
    const Vector2 p = ToViewportGridRect(view, grid, scale);
    return Vector2(p.x * width, p.y * height);
}

std::string TitleDrawer::applicationVersion() {
    return MORVA_VERSION_TEXT;
}

// ---- The painter: loading ----

void TitleDrawer::SetTitleData(const TitleScreen* settings, Common::Catalog* catalog) {
    // Stored even when null. step() then falls back to default animations, layout() does nothing
    // and Draw() stops after the background.
    titleScreen = settings;
    if (!settings) return;
    if (catalog)
        if (auto* bg = catalog->getItemFromGuid<Common::Resource::Sprite>(settings->titleBackgroundImage))
            backgroundImage.imageId = Graphics::LoadImage(bg->path, 0, 0);

    if (settings->titleMode == TitleScreen::TitleMode::Text) {
        // Size 1 remains only if the setting holds none of the three known sizes.
        int mainSize = 1, subSize = 1;
        switch (settings->titleTextSize) {
        case TitleScreen::TitleTextSize::Large: mainSize = 72, subSize = 48; break;
        case TitleScreen::TitleTextSize::Middle: mainSize = 48, subSize = 24; break;
        case TitleScreen::TitleTextSize::Small: mainSize = 24, subSize = 24; break;
        }
        // Fonts that already exist are kept; they are dropped in TitleLogo::Release().
        if (!titleLogo.mainTitleFont) {
            titleLogo.mainTitleFont = Graphics::createFont(mainSize);
            titleLogo.subTitleFont = Graphics::createFont(subSize);
        }
        if (catalog)
            if (auto* skin = catalog->getItemFromGuid<Common::Resource::Window>(settings->titleTextDisplayWindow)) {
                // The skin drawer works with the image id it is given, so the old image goes and a
                // new drawer is made for the new id together.
                unload(titleTextWindowImageId);
                titleTextWindowImageId = Graphics::LoadImage(skin->path, 0, 0);
                titleTextWindowDrawer = std::make_unique<WindowDrawer>(skin, titleTextWindowImageId);
            }
        titleLogo.color = TitleObjectBase::White;
    } else if (settings->titleMode == TitleScreen::TitleMode::Graphics) {
        if (catalog)
            if (auto* logo = catalog->getItemFromGuid<Common::Resource::Sprite>(settings->titleGraphics))
                titleLogo.imageId = Graphics::LoadImage(logo->path, 0, 0);
        titleLogo.color = TitleObjectBase::White;
    }

    // The order must match the numbers of SelectItemKind, because the loop uses one index for both
    // the text and the kind.
    const std::string* texts[] = {&settings->selectItemNewGameText, &settings->selectItemContinueText,
                                  &settings->selectItemOptionText};
    for (int i = 0; i < 3; ++i) {
        TitleSelectItem& item = selectItems[size_t(i)];
        item.selectItemKind = SelectItemKind(i);
        item.itemText = *texts[i];
        // Every item becomes selectable again here, so SetSelectItemEnable() has to be called
        // after this method to have a lasting effect.
        item.isSelectable = true;
        item.drawer = &selectItemDrawer;
    }

    if (catalog)
        if (auto* skin = catalog->getItemFromGuid<Common::Resource::Window>(settings->cursorGraphics)) {
            cursor.Release();
            cursor.imageId = Graphics::LoadImage(skin->path, 0, 0);
            cursorDrawer = std::make_unique<WindowDrawer>(skin, cursor.imageId);
        }
}

void TitleDrawer::Release() {
    backgroundImage.Release();
    titleLogo.Release();
    cursor.Release();
    // The drawer refers to the image just unloaded, so it goes too; drawCursor() then returns at
    // once.
    cursorDrawer.reset();
    unload(titleTextWindowImageId);
    titleTextWindowDrawer.reset();
}

void TitleDrawer::Reset() {
    frameCount = 0;
    currentSelectItemIndex = 0;
    // Going back to Wait is enough for a replay: the next step resets the logo's animation values
    // and starts its entrance, and the cursor's loop is started again when SelectItem ends.
    animationState = AnimationState::Wait;
}

// ---- The painter: update ----

void TitleDrawer::Update() {
    step(FrameStep::relative60FPS());
}

void TitleDrawer::step(float dt) {
    using namespace TitleAnimations;
    ++frameCount;
    // At most one state change happens per step. With no logo animation, step 1 leaves Wait, step
    // 2 leaves TitleLogo, step 3 starts the cursor's loop and enters End, and step 4 runs the loop
    // for the first time.
    switch (animationState) {
    case AnimationState::Wait: {
        // Indexed by the number of the titleAnimation setting, so the order here is part of the
        // settings' meaning. Null settings pick entry 0.
        static constexpr TitleObjectBase::AnimationFunc logoAnimations[] = {
            AnimationNothing,           AnimationFadeIn,          AnimationPopUp,           AnimationSlideInFromTop,
            AnimationSlideInFromBottom, AnimationSlideInFromLeft, AnimationSlideInFromRight};
        const int kind = titleScreen ? int(titleScreen->titleAnimation) : 0;
        if (kind >= 0 && kind < 7) titleLogo.StartAnimation(logoAnimations[kind]);
        // Resetting after the start is harmless, since a new routine has not run yet and has
        // written nothing.
        titleLogo.ResetAnimationValue();
        animationState = AnimationState::TitleLogo;
        break;
    }
    case AnimationState::TitleLogo:
        titleLogo.UpdateAnimation(dt);
        if (!titleLogo.isPlayAnimation) animationState = AnimationState::SelectItem;
        break;
    case AnimationState::SelectItem: {
        for (TitleSelectItem& item : selectItems)
            item.UpdateAnimation(dt);
        // An item without an animation never sets its flag, so with none started this state lasts
        // a single step.
        if (std::none_of(selectItems.begin(), selectItems.end(), [](const auto& i) { return i.isPlayAnimation; })) {
            cursor.ResetAnimationValue();
            switch (titleScreen ? titleScreen->cursorAnimation : TitleScreen::CursorAnimation::Flash) {
            case TitleScreen::CursorAnimation::Flash: cursor.StartAnimation(AnimationLoopFlash); break;
            case TitleScreen::CursorAnimation::Blink: cursor.StartAnimation(AnimationLoopFade); break;
            case TitleScreen::CursorAnimation::Pan: cursor.StartAnimation(AnimationLoopPan); break;
            }
            animationState = AnimationState::End;
        }
        break;
    }
    case AnimationState::End:
        cursor.UpdateAnimation(dt);
        break;
    }
    // Runs on every step, including the first, so Draw() needs at least one step before it to find
    // the anchors set.
    layout();
}

void TitleDrawer::layout() {
    if (!titleScreen) return;
    const ContentAlignment logoAt = titleScreen->titleLogoDisplayPosition;
    // The same alignment is used for cell and side, which puts the anchor on the area's edge or
    // centre line: TopCenter gives (0.5, 0), MiddleCenter (0.5, 0.5).
    if (titleScreen->titleMode == TitleScreen::TitleMode::Graphics ||
        titleScreen->titleMode == TitleScreen::TitleMode::Text)
        titleLogo.viewport = ToViewportGridRect(logoAt, logoAt, 1);

    using Orientation = TitleScreen::SelectItemSortOrientation;
    std::array<ContentAlignment, 3> origins{};
    switch (titleScreen->selectItemSortOrientation) {
    case Orientation::Vertical:
        origins = {ContentAlignment::TopCenter, ContentAlignment::MiddleCenter, ContentAlignment::BottomCenter};
        break;
    case Orientation::DiagonalRightUp:
        origins = {ContentAlignment::TopRight, ContentAlignment::MiddleCenter, ContentAlignment::BottomLeft};
        break;
    case Orientation::DiagonalRightDown:
        origins = {ContentAlignment::TopLeft, ContentAlignment::MiddleCenter, ContentAlignment::BottomRight};
        break;
    case Orientation::Horizontal:
        return; // the draw lays the row out
    }
    for (size_t i = 0; i < 3; ++i) {
        // The factor 0.8 keeps the items a little inside the cell. For a vertical list in the
        // middle cell the y values are 1.1 / 3, 0.5 and 1.9 / 3, about 0.37, 0.5 and 0.63.
        selectItems[i].viewport = ToViewportGridRect(titleScreen->selectItemPosition, origins[i], 0.8f);
        selectItems[i].origin = origins[i];
    }
}

// ---- The painter: drawing ----

void TitleDrawer::Draw(int renderWidth, int renderHeight, bool drawMenuItem) {
    const float rw = float(renderWidth), rh = float(renderHeight);
    // Scale from screen size to render size. A 500 x 500 area for a 1000 x 500 screen gives kx =
    // 0.5, ky = 1 and k = 0.5. A logo image uses kx and ky separately and may stretch, while text
    // and frames are sized by k and keep their shape.
    const float kx = rw / float(Graphics::ScreenWidth()), ky = rh / float(Graphics::ScreenHeight());
    const float k = std::min(kx, ky);
    const bool logoShown = animationState != AnimationState::Wait;
    const bool itemsShown = animationState == AnimationState::SelectItem || animationState == AnimationState::End;

    if (backgroundImage.imageId >= 0) {
        const Point size = backgroundImage.Size();
        Graphics::DrawImage(backgroundImage.imageId, BrisalMath::Rectangle(0, 0, rw, rh),
                            BrisalMath::Rectangle(0, 0, float(size.x), float(size.y)), 1);
    } else {
        Graphics::DrawFillRect(0, 0, renderWidth, renderHeight, Blue.r, Blue.g, Blue.b, Blue.a, 1);
    }
    if (!titleScreen) return;
    if (logoShown) drawLogo(renderWidth, renderHeight, kx, ky);
    if (!drawMenuItem) return;
    // This has to come before the cursor and the items, as both read the viewport and origin it
    // writes.
    if (titleScreen->selectItemSortOrientation == TitleScreen::SelectItemSortOrientation::Horizontal)
        layoutHorizontalRow(renderWidth, k);
    // Drawn before the items so that the text lies on top of the frame.
    if (animationState == AnimationState::End) drawCursor(renderWidth, renderHeight, k);
    if (itemsShown) {
        drawItems(renderWidth, renderHeight, k);
        drawVersion();
    }
}

namespace {
// The anchor moved by a slide offset: 1 puts it half a size beyond the near edge, -1 half a size
// beyond the far one.
float slid(float at, float offset, float size) {
    // For at = 300 and size = 1000, an offset of 1 gives 300 - 800 = -500 and an offset of 0.5
    // gives -100; the lower branch mirrors this and ends at 1500 for -1.
    if (offset > 0) return at - std::fabs(offset) * (size / 2 + at);
    if (offset < 0) return at + std::fabs(offset) * (size / 2 + size - at);
    return at;
}
} // namespace

void TitleDrawer::drawLogo(int renderWidth, int renderHeight, float kx, float ky) {
    const float rw = float(renderWidth), rh = float(renderHeight);
    TitleLogo& logo = titleLogo;
    logo.position = Vector2(slid(logo.viewport.x * rw, logo.animationOffset.x, rw),
                            slid(logo.viewport.y * rh, logo.animationOffset.y, rh));
    if (titleScreen->titleMode == TitleScreen::TitleMode::Graphics && logo.imageId >= 0) {
        const Point size = logo.Size();
        const ContentAlignment at = titleScreen->titleLogoDisplayPosition;
        // The anchor fraction also serves as the image's own pivot, so the matching edge of the
        // image meets the edge of the area. At BottomCenter in a 1000 x 500 area, a 200 x 100
        // image at scale 1 has its anchor at (500, 500) and its corner at (400, 400).
        const Vector2 a = ToViewportGridRect(at, at, 1);
        const Vector2 s = logo.animationScale;
        const float w = kx * s.x * float(size.x), h = ky * s.y * float(size.y);
        const BrisalMath::Rectangle dest(float(int(logo.position.x - w * a.x)), float(int(logo.position.y - h * a.y)),
                                         float(int(w)), float(int(h)));
        Graphics::DrawImage(logo.imageId, dest, BrisalMath::Rectangle(0, 0, float(size.x), float(size.y)),
                            logo.color, 1);
    } else if (titleScreen->titleMode == TitleScreen::TitleMode::Text && logo.mainTitleFont && logo.subTitleFont) {
        drawTitleText(kx, ky, std::min(kx, ky));
    }
}

void TitleDrawer::drawTitleText(float kx, float ky, float k) {
    const TitleLogo& logo = titleLogo;
    // Only the x part of the animation scale is used for text; the animations that change the
    // scale keep x and y equal.
    const float t = k * logo.animationScale.x;
    const std::string mainText = titleScreen->TitleMainText(), subText = titleScreen->TitleSubText();
    const Vector2 mainSize = Graphics::MeasureString(logo.mainTitleFont, mainText);
    const Vector2 subSize = Graphics::MeasureString(logo.subTitleFont, subText);
    // w0 is the width of the text column without padding. It is kept apart from width because the
    // lines are later aligned inside it.
    const float w0 = std::max(mainSize.x, subText.empty() ? 0.0f : subSize.x) * t;
    float width = w0, height = mainSize.y * t + (subText.empty() ? 0.0f : 0.75f * subSize.y * t);
    const WindowDrawer* skin = titleTextWindowDrawer.get();
    if (skin) {
        width += t * float(skin->paddingLeft() + skin->paddingRight());
        height += t * float(skin->paddingTop() + skin->paddingBottom());
    }

    Vector2 start = logo.position;
    const Cell cell = cellOf(titleScreen->titleLogoDisplayPosition);
    if (cell.known) {
        // Shares of the block's own size, leaving a tenth of it as a margin at the edges. A block
        // 200 wide anchored at x = 1000 on the right starts at 780 and ends at 980; a centred one
        // starts half its width before the anchor.
        static constexpr float shift[] = {0.1f, -0.5f, -1.1f};
        start.x += shift[cell.column] * width;
        start.y += shift[cell.row] * height;
    }
    if (skin) {
        skin->Draw(start, Vector2(width, height), Vector2(t, t), logo.color);
        // The text begins inside the skin's padding, which was added to the size above.
        start.x += t * float(skin->paddingLeft());
        start.y += t * float(skin->paddingTop());
    }

    const TitleScreen::Color& tc = titleScreen->titleTextColor;
    const int a = logo.color.a;
    // The colour is multiplied by the logo's alpha so that the text fades with it: R = 200 at
    // alpha 128 gives 25600 >> 8 = 100. The shift divides by 256, so 255 at full alpha comes out
    // as 254.
    const ColorValue c(std::uint8_t(tc.R * a >> 8), std::uint8_t(tc.G * a >> 8), std::uint8_t(tc.B * a >> 8),
                       std::uint8_t(a));
    const ColorValue shadow(0, 0, 0, std::uint8_t(a >> 1));
    std::istringstream lines(titleScreen->titleText());
    bool first = true;
    float y = start.y;
    for (std::string line; std::getline(lines, line); first = false) {
        // The first line is the main title and all later lines share the subtitle's font.
        const auto& font = first ? logo.mainTitleFont : logo.subTitleFont;
        const Vector2 size = Graphics::MeasureString(font, line);
        const float lw = size.x * t;
        float x = start.x;
        if (titleScreen->titleTextPosition == TitleScreen::TitleTextPosition::Center) x -= lw / 2 - w0 / 2;
        if (titleScreen->titleTextPosition == TitleScreen::TitleTextPosition::Right) x -= lw - w0;
        const Vector2 at(x, y);
        switch (titleScreen->titleTextEffect) {
        case TitleScreen::TitleTextEffect::None:
        case TitleScreen::TitleTextEffect::Italic: // drawn upright: the font has no slanted face
            Graphics::DrawStringSoloColor(font, line, at, c, t, 0);
            break;
        case TitleScreen::TitleTextEffect::Shadow:
            // The shadow comes first so that the text covers it where they overlap.
            Graphics::DrawStringSoloColor(font, line, Vector2(x + 3 * t * kx, y + 3 * t * ky), shadow, t, 0);
            Graphics::DrawStringSoloColor(font, line, at, c, t, 0);
            break;
        case TitleScreen::TitleTextEffect::Outline:
            // The outlined call is made only at full alpha, so the outline appears when the fade
            // has ended.
            if (a == 255)
                Graphics::DrawString(font, line, at, c, t, 0);
            else
                Graphics::DrawStringSoloColor(font, line, at, c, t, 0);
            break;
        case TitleScreen::TitleTextEffect::Boild: // a bold stroke: the line twice, a pixel apart
            Graphics::DrawStringSoloColor(font, line, at, c, t, 0);
            Graphics::DrawStringSoloColor(font, line, Vector2(x + 1, y), c, t, 0);
            break;
        }
        y += 0.75f * size.y * t;
    }
}

void TitleDrawer::layoutHorizontalRow(int renderWidth, float k) {
    const int padding = cursorDrawer ? cursorDrawer->paddingLeft() + cursorDrawer->paddingRight() : 0;
    // The gap is at least the frame's left and right padding together, and never less than two
    // spaces of text.
    const int gap = int(std::max(float(padding), selectItemDrawer.MeasureString("  ").x * k));
    float widths = 0;
    for (const TitleSelectItem& item : selectItems)
        widths += selectItemDrawer.MeasureString(item.itemText).x;
    const int total = 2 * gap + int(widths * k);
    const Vector2 at = ToViewportGridRect(titleScreen->selectItemPosition, ContentAlignment::MiddleCenter, 1);
    // The row starts, is centred or ends at this x according to its column. With widths 100, 80
    // and 60, k = 1, a gap of 20 and a centre at 500, the total is 280 and the items start at 360,
    // 480 and 580.
    float x = float(renderWidth) * at.x;
    const Cell cell = cellOf(titleScreen->selectItemPosition);
    if (cell.column == 1) x -= float(total) / 2;
    if (cell.column == 2) x -= float(total);
    for (TitleSelectItem& item : selectItems) {
        // Stored as a fraction because drawCursor() and drawItems() multiply by the render width
        // again. The origin must be MiddleLeft, since x is the item's left edge.
        item.viewport = Vector2(x / float(renderWidth), at.y);
        item.origin = ContentAlignment::MiddleLeft;
        x += float(gap) + k * selectItemDrawer.MeasureString(item.itemText).x;
    }
}

void TitleDrawer::drawCursor(int renderWidth, int renderHeight, float k) {
    if (!cursorDrawer || cursor.imageId < 0) return;
    // The index is a public field, so it is checked before use.
    if (currentSelectItemIndex < 0 || currentSelectItemIndex >= int(selectItems.size())) return;
    const TitleSelectItem& item = selectItems[size_t(currentSelectItemIndex)];
    const Point measured = item.Size();
    const float w = float(measured.x) * k, h = float(measured.y) * k;
    // Starts at the item's anchor and is moved to the top-left corner of its text. An origin of
    // BottomRight takes off the whole width and height, MiddleCenter half of each.
    Vector2 corner(item.viewport.x * float(renderWidth), item.viewport.y * float(renderHeight));
    const Cell cell = cellOf(item.origin);
    if (cell.row == 1) corner.y -= h / 2;
    if (cell.row == 2) corner.y -= h;
    if (cell.column == 1) corner.x -= w / 2;
    if (cell.column == 2) corner.x -= w;
    const Vector2 s = cursor.animationScale;
    const float w2 = w * s.x, h2 = h * s.y;
    const int gx = int(w2 * s.x - w2), gy = int(h2 * s.y - h2);
    const WindowDrawer& skin = *cursorDrawer;
    // Moving out by the padding puts the frame's border around the text and not over it.
    corner.x -= float(gx) / 2 + k * float(skin.paddingLeft());
    corner.y -= float(gy) / 2 + k * float(skin.paddingTop());
    cursor.position = corner;
    skin.Draw(corner,
              Vector2(w2 + k * float(skin.paddingLeft() + skin.paddingRight()),
                      h2 + k * float(skin.paddingTop() + skin.paddingBottom())),
              Vector2(k, k), cursor.color);
}

void TitleDrawer::drawItems(int renderWidth, int renderHeight, float k) {
    static constexpr HA columns[] = {HA::Left, HA::Center, HA::Right};
    static constexpr VA rows[] = {VA::Top, VA::Center, VA::Bottom};
    const auto& tc = titleScreen->selectItemTextColor;
    for (TitleSelectItem& item : selectItems) {
        // Kept in the item because getSelectItemPos() reports it; it is the anchor in render
        // pixels, not the text's corner.
        item.position = Vector2(item.viewport.x * float(renderWidth), item.viewport.y * float(renderHeight));
        // The origin picks the alignment of the text about its anchor, the same rule by which
        // drawCursor() finds the corner, so frame and text stay together.
        const Cell cell = cellOf(item.origin);
        const ColorValue colour = item.isSelectable ? ColorValue(tc.R, tc.G, tc.B, tc.A) : Gray;
        switch (titleScreen->selectItemTextOutline) {
        case TitleScreen::SelectItemTextOutline::Enable:
            selectItemDrawer.DrawString(item.itemText, item.position, columns[cell.column], rows[cell.row], colour, k);
            break;
        case TitleScreen::SelectItemTextOutline::Disable:
            selectItemDrawer.DrawStringSoloColor(item.itemText, item.position, columns[cell.column], rows[cell.row],
                                                 colour, k, 0);
            break;
        }
    }
}

void TitleDrawer::drawVersion() {
    if (versionText == HIDDEN_VERSION) return;
    const std::string text = "Version:" + versionText;
    const float bottom = float(Graphics::ScreenHeight());
    const ColorValue black(0, 0, 0, 255), white(255, 255, 255, 255);
    // Two black copies, one pixel right and one pixel down, make an edge under the white text
    // drawn last.
    selectItemDrawer.DrawStringSoloColor(text, Vector2(4, bottom), HA::Left, VA::Bottom, black, 0.5f, 0);
    selectItemDrawer.DrawStringSoloColor(text, Vector2(3, bottom + 1), HA::Left, VA::Bottom, black, 0.5f, 0);
    selectItemDrawer.DrawStringSoloColor(text, Vector2(3, bottom), HA::Left, VA::Bottom, white, 0.5f, 0);
}

// ---- The painter: the highlight ----

void TitleDrawer::SetSelectItem(SelectItemKind kind) {
    for (size_t i = 0; i < selectItems.size(); ++i)
        if (selectItems[i].selectItemKind == kind) {
            // A kind that no item has leaves the highlight where it was.
            currentSelectItemIndex = int(i);
            return;
        }
}

void TitleDrawer::SetSelectItemEnable(SelectItemKind kind, bool enable) {
    for (TitleSelectItem& item : selectItems)
        if (item.selectItemKind == kind) item.isSelectable = enable;
}

TitleDrawer::SelectItemKind TitleDrawer::CurrentSelectItemKind() const {
    // An index out of range reads as NewGame here but as not selectable in
    // IsEnableCurrentSelectItem().
    if (currentSelectItemIndex < 0 || currentSelectItemIndex >= int(selectItems.size())) return SelectItemKind::NewGame;
    return selectItems[size_t(currentSelectItemIndex)].selectItemKind;
}

bool TitleDrawer::IsEnableCurrentSelectItem() const {
    if (currentSelectItemIndex < 0 || currentSelectItemIndex >= int(selectItems.size())) return false;
    return selectItems[size_t(currentSelectItemIndex)].isSelectable;
}

void TitleDrawer::MoveCursorPrevItem() {
    const int n = int(selectItems.size());
    // Adding n keeps the remainder from going negative: from 0 the result is (0 - 1 + 3) % 3 = 2.
    // Disabled items are not skipped, so callers ask IsEnableCurrentSelectItem() before accepting
    // a choice.
    currentSelectItemIndex = (currentSelectItemIndex - 1 + n) % n;
}

void TitleDrawer::MoveCursorNextItem() {
    currentSelectItemIndex = (currentSelectItemIndex + 1) % int(selectItems.size());
}

void TitleDrawer::ResetCursorAnimation() {
    // Does not restart anything before the intro has given the cursor an animation. The new
    // routine stays suspended until the next step in End, so the reset below cannot disturb it.
    if (cursor.CurrentAnimation) cursor.AnimationThread = cursor.CurrentAnimation(cursor);
    cursor.ResetAnimationValue();
}

std::vector<Vector2> TitleDrawer::getSelectItemPos() const {
    std::vector<Vector2> out;
    for (const TitleSelectItem& item : selectItems)
        out.push_back(item.position);
    return out;
}

std::vector<Point> TitleDrawer::getSelectItemSize() const {
    std::vector<Point> out;
    for (const TitleSelectItem& item : selectItems)
        out.push_back(item.Size());
    return out;
}

} // namespace Morva::Engine
