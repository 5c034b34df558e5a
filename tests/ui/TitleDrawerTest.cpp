// The title painter: its grid, the intro from the logo's entrance to the looping cursor, and what
// one drawn frame queues (background, title text effects, the menu row, the version line).
#include "WindowWorld.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/resource/Window.h"
#include "ui/TitleDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Engine::TitleDrawer;
using Title = Common::Rom::GameSettings::TitleScreen;
using CA = Title::ContentAlignment;
using State = TitleDrawer::AnimationState;

// Title settings with their game settings (the name sizes the text box), a catalog with a cursor
// skin, and the window world's drawing service.
struct TitleWorld {
    WindowWorld windows;
    Common::Catalog catalog;
    Common::Rom::GameSettings settings;
    Title& title = settings.title;
    Common::Resource::Window* cursorSkin = nullptr;

    TitleWorld() {
        settings.name = "Morva Demo";
        settings.subTitle = "A walk by the lake";
        title.gs = &settings;
        title.selectItemNewGameText = "New game";
        title.selectItemContinueText = "Continue";
        title.selectItemOptionText = "Settings";
        title.selectItemTextColor = {255, 255, 255, 255};
        title.titleTextColor = {200, 100, 50, 255};
        title.selectItemPosition = CA::BottomCenter;
        title.titleLogoDisplayPosition = CA::TopCenter;
        auto skin = std::make_unique<Common::Resource::Window>();
        skin->guId = Common::Guid::NewGuid();
        skin->path = "res/skin/light.png";
        skin->left = skin->right = skin->top = skin->bottom = 16;
        cursorSkin = skin.get();
        title.cursorGraphics = skin->guId;
        catalog.addItem(std::move(skin), Common::Catalog::ALWAYS);
    }
    // A painter of the settings, loaded.
    std::unique_ptr<TitleDrawer> painter() {
        auto drawer = std::make_unique<TitleDrawer>();
        drawer->SetTitleData(&title, &catalog);
        return drawer;
    }
};

// Steps until the intro has ended; the number of steps it took (0 when it did not end).
int stepsToEnd(TitleDrawer& d, int limit = 400) {
    for (int i = 1; i <= limit; ++i) {
        d.step(1);
        if (d.animationState == State::End) return i;
    }
    return 0;
}

TEST(TitleDrawer, GridPointsAreCellCentresMovedTowardTheGridSide) {
    const struct {
        CA view, grid;
        float scale, x, y;
    } cases[] = {
        {CA::TopLeft, CA::TopLeft, 1, 0, 0},
        {CA::MiddleCenter, CA::MiddleCenter, 1, 0.5f, 0.5f},
        {CA::BottomRight, CA::BottomRight, 1, 1, 1},
        {CA::TopCenter, CA::TopCenter, 1, 0.5f, 0},
        // The items' 80 %: from the bottom-centre cell's middle toward its top.
        {CA::BottomCenter, CA::TopCenter, 0.8f, 0.5f, (2 + 0.5f - 0.4f) / 3},
        // An unknown view alignment is the top-left cell; an unknown grid alignment its centre.
        {CA{0}, CA::BottomRight, 1, 1 / 3.0f, 1 / 3.0f},
        {CA::MiddleRight, CA{7}, 1, 2.5f / 3, 0.5f},
    };
    for (const auto& c : cases) {
        const Vector2 p = TitleDrawer::ToViewportGridRect(c.view, c.grid, c.scale);
        EXPECT_NEAR(p.x, c.x, 1e-6) << int(c.view) << " " << int(c.grid);
        EXPECT_NEAR(p.y, c.y, 1e-6) << int(c.view) << " " << int(c.grid);
    }
}

// Each entrance: how many painter steps the intro takes, and where the logo comes to rest.
TEST(TitleDrawer, EachLogoEntranceEndsWhereItShouldThenTheCursorStarts) {
    const struct {
        const char* name;
        Title::TitleAnimation animation;
        int steps;
        float scale, offsetX, offsetY;
        int alpha;
    } cases[] = {
        {"none: shown at once", Title::TitleAnimation::None, 3, 1, 0, 0, 255},
        {"an unknown entrance plays none", Title::TitleAnimation{9}, 3, 1, 0, 0, 255},
        // 60 steps of the fade and one that ends it; white by its end action.
        {"fade-in", Title::TitleAnimation::FadeIn, 63, 1, 0, 0, 255},
        // 17 + 6 + 59 steps of its three phases, and one that ends it.
        {"pop-up", Title::TitleAnimation::PopUp, 85, 1, 0, 0, 255},
        // The last step leaves the slide 1/90 of the way short of rest.
        {"slide from the top", Title::TitleAnimation::SlideInFromTop, 93, 1, 0, 1 / 90.0f, 255},
        {"slide from the bottom", Title::TitleAnimation::SlideInFromBottom, 93, 1, 0, -1 / 90.0f, 255},
        {"slide from the left", Title::TitleAnimation::SlideInFromLeft, 93, 1, 1 / 90.0f, 0, 255},
        {"slide from the right", Title::TitleAnimation::SlideInFromRight, 93, 1, -1 / 90.0f, 0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TitleWorld w;
        w.title.titleAnimation = c.animation;
        auto d = w.painter();
        EXPECT_EQ(stepsToEnd(*d), c.steps);
        EXPECT_NEAR(d->titleLogo.animationScale.x, c.scale, 1e-5);
        EXPECT_NEAR(d->titleLogo.animationOffset.x, c.offsetX, 1e-5);
        EXPECT_NEAR(d->titleLogo.animationOffset.y, c.offsetY, 1e-5);
        EXPECT_EQ(d->titleLogo.color.a, c.alpha);
        EXPECT_NE(d->cursor.CurrentAnimation, nullptr) << "the cursor loop starts with the end of the intro";
        EXPECT_EQ(d->frameCount, c.steps);
    }
}

TEST(TitleDrawer, TheFadeInRisesFromBlackAndThePopUpOvershoots) {
    TitleWorld w;
    w.title.titleAnimation = Title::TitleAnimation::FadeIn;
    auto fade = w.painter();
    fade->step(1); // the entrance is chosen
    fade->step(1);
    EXPECT_EQ(fade->titleLogo.color.a, 0);
    for (int i = 0; i < 30; ++i)
        fade->step(1);
    EXPECT_EQ(fade->titleLogo.color.a, 127) << "half way";

    w.title.titleAnimation = Title::TitleAnimation::PopUp;
    auto pop = w.painter();
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        pop->step(1);
        largest = std::max(largest, pop->titleLogo.animationScale.x);
    }
    EXPECT_NEAR(largest, 1.2f, 1e-5);
}

// The cursor loops, sampled in the steps after the intro's end.
TEST(TitleDrawer, TheCursorLoopsFlashFadeAndBreathe) {
    const struct {
        Title::CursorAnimation animation;
        std::vector<std::pair<int, float>> samples; // step after the end, alpha or scale
        bool scale;
    } cases[] = {
        {Title::CursorAnimation::Flash, {{1, 255}, {30, 255}, {31, 0}, {60, 0}, {61, 255}}, false},
        {Title::CursorAnimation::Blink, {{1, 255}, {31, 127}, {61, 0}, {91, 127}, {121, 255}}, false},
        {Title::CursorAnimation::Pan, {{1, 1}, {11, 1.1f}, {21, 1.2f}, {31, 1.1f}, {41, 1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.animation));
        TitleWorld w;
        w.title.cursorAnimation = c.animation;
        auto d = w.painter();
        ASSERT_GT(stepsToEnd(*d), 0);
        int at = 0;
        for (const auto& [step, want] : c.samples) {
            while (at < step) {
                d->step(1);
                ++at;
            }
            const float got = c.scale ? d->cursor.animationScale.x : float(d->cursor.color.a);
            EXPECT_NEAR(got, want, 1e-4) << "step " << step;
        }
        // A restart begins the loop again.
        d->ResetCursorAnimation();
        d->step(1);
        EXPECT_NEAR(c.scale ? d->cursor.animationScale.x : float(d->cursor.color.a), c.samples[0].second, 1e-4);
    }
}

// ---- One drawn frame ----

struct DrawnFrame {
    std::vector<Platform::TextCall> texts;
    std::vector<Platform::QuadCall> quads;
    std::vector<Platform::TextCall> callsOf(const std::string& text) const {
        std::vector<Platform::TextCall> out;
        for (const auto& t : texts)
            if (t.text == text) out.push_back(t);
        return out;
    }
};

DrawnFrame draw(TitleDrawer& d, bool menu = true) {
    WindowWorld::clearQueue();
    d.Draw(960, 540, menu);
    DrawnFrame f;
    for (const auto& call : queuedCalls()) {
        if (auto* t = std::get_if<Platform::TextCall>(&call)) f.texts.push_back(*t);
        if (auto* q = std::get_if<Platform::QuadCall>(&call)) f.quads.push_back(*q);
    }
    return f;
}

TEST(TitleDrawer, WithoutABackgroundTheScreenIsBlueAndTheMenuFollowsTheIntro) {
    TitleWorld w;
    auto d = w.painter();
    DrawnFrame before = draw(*d);
    ASSERT_FALSE(before.quads.empty());
    EXPECT_EQ(before.quads[0].texture, nullptr);
    EXPECT_EQ(before.quads[0].color, (Platform::Color{0, 0, 1, 1}));
    EXPECT_TRUE(before.callsOf("New game").empty()) << "nothing of the menu before the intro";

    ASSERT_GT(stepsToEnd(*d), 0);
    d->SetSelectItemEnable(Engine::TitleSelectItem::SelectItemKind::Continue, false);
    const DrawnFrame after = draw(*d);
    EXPECT_FALSE(after.callsOf("New game").empty());
    const auto grey = after.callsOf("Continue");
    ASSERT_FALSE(grey.empty());
    EXPECT_EQ(grey.back().color, (Platform::Color{128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1})) << "not selectable";
    EXPECT_GT(after.quads.size(), before.quads.size()) << "the cursor frame";

    const DrawnFrame plain = draw(*d, false);
    EXPECT_TRUE(plain.callsOf("New game").empty()) << "without the menu items";
    EXPECT_EQ(plain.quads.size(), before.quads.size());
}

TEST(TitleDrawer, TheVersionLineIsDrawnUnlessTheVersionIsOnePointZero) {
    TitleWorld w;
    auto d = w.painter();
    ASSERT_GT(stepsToEnd(*d), 0);
    EXPECT_EQ(d->versionText, TitleDrawer::applicationVersion());
    d->versionText = "0.1";
    const auto shown = draw(*d).callsOf("Version:0.1");
    ASSERT_EQ(shown.size(), 3u) << "two black copies under a white one";
    EXPECT_EQ(shown[2].color, (Platform::Color{1, 1, 1, 1}));
    EXPECT_NEAR(shown[0].position.x, shown[2].position.x + 1, 1e-4);
    EXPECT_NEAR(shown[1].position.y, shown[2].position.y + 1, 1e-4);
    d->versionText = "1.0";
    EXPECT_TRUE(draw(*d).callsOf("Version:1.0").empty());
}

// The title line in each effect: how many copies are queued, and their offsets from the line.
TEST(TitleDrawer, TitleTextEffectsDrawTheLineAsTheyShould) {
    const struct {
        Title::TitleTextEffect effect;
        std::vector<float> dx; // each copy's x minus the last copy's
    } cases[] = {
        {Title::TitleTextEffect::None, {0}},
        {Title::TitleTextEffect::Shadow, {3, 0}},
        {Title::TitleTextEffect::Boild, {-1, 0}},
        {Title::TitleTextEffect::Italic, {0}},
        {Title::TitleTextEffect{9}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.effect));
        TitleWorld w;
        w.title.titleMode = Title::TitleMode::Text;
        w.title.titleTextEffect = c.effect;
        auto d = w.painter();
        d->step(1);
        d->step(1);
        const auto calls = draw(*d, false).callsOf(w.title.titleText());
        ASSERT_EQ(calls.size(), c.dx.size());
        for (size_t i = 0; i < calls.size(); ++i)
            EXPECT_NEAR(calls[i].position.x - calls.back().position.x, c.dx[i], 1e-3) << i;
    }
}

// The horizontal row starts at, is centred on, or ends at the centre of its cell.
TEST(TitleDrawer, AHorizontalRowSitsByItsCellsColumn) {
    for (CA cell : {CA::MiddleLeft, CA::MiddleCenter, CA::MiddleRight}) {
        SCOPED_TRACE(int(cell));
        TitleWorld w;
        w.title.selectItemSortOrientation = Title::SelectItemSortOrientation::Horizontal;
        w.title.selectItemPosition = cell;
        auto d = w.painter();
        ASSERT_GT(stepsToEnd(*d), 0);
        draw(*d);
        const std::vector<Vector2> at = d->getSelectItemPos();
        const std::vector<Engine::Point> size = d->getSelectItemSize();
        const float centre = TitleDrawer::ToViewportGridRect(cell, CA::MiddleCenter, 1).x * 960;
        const float begin = at[0].x, end = at[2].x + float(size[2].x);
        const float gap = at[1].x - (at[0].x + float(size[0].x));
        EXPECT_GT(gap, 0);
        const float want = cell == CA::MiddleLeft ? begin : cell == CA::MiddleCenter ? (begin + end) / 2 : end;
        EXPECT_NEAR(want, centre, 2.01);
        for (const Vector2& p : at)
            EXPECT_NEAR(p.y, 270, 1e-3);
    }
}

TEST(TitleDrawer, ReleaseLetsGoOfEveryImageOnce) {
    TitleWorld w;
    w.title.titleMode = Title::TitleMode::Text;
    w.title.titleTextDisplayWindow = w.cursorSkin->guId;
    w.title.cursorGraphics = w.cursorSkin->guId;
    const int shared = w.windows.lightId;
    const int before = Engine::Graphics::GetRefCount(shared);
    auto d = w.painter();
    EXPECT_EQ(Engine::Graphics::GetRefCount(shared), before + 2) << "the text window and the cursor";
    d->Release();
    d->Release();
    EXPECT_EQ(Engine::Graphics::GetRefCount(shared), before);
    EXPECT_EQ(d->titleLogo.mainTitleFont, nullptr);
}

} // namespace
} // namespace Morva::Test
