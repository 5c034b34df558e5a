// The title scene: its fades and the loading text, the menu's highlight on each entry, the keys
// and taps it reads once the painter's intro has ended, and the hand-over to a new game or to a
// saved slot.
#include "WindowWorld.h"

#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/StartSettings.h"
#include "field/MapScene.h"
#include "platform/KeyValueStore.h"
#include "support/SceneWorld.h"
#include "support/TestFolder.h"
#include "ui/ConfigWindow.h"
#include "ui/SaveDataDetail.h"
#include "ui/SaveFileList.h"
#include "ui/TitleScene.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::GameData::GameDataManager;
using Engine::GameMain;
using Engine::TitleDrawer;
using Engine::TitleScene;
using Kind = TitleDrawer::SelectItemKind;
using Title = Common::Rom::GameSettings::TitleScreen;
using Controls = TitleScene::Controls;

// The window world's drawing and input, a small game with a start map and a lakeside map, and a
// save store of its own.
struct TitleSceneWorld {
    WindowWorld windows;
    SceneWorld scene;
    Platform::KeyValueStore store;
    Common::Rom::Map* start = nullptr;
    Common::Rom::Map* lakeside = nullptr;

    TitleSceneWorld() {
        store.open((freshTestFolder("morva-title") / "prefs.db").string());
        GameDataManager::setKeyValueStore(&store);
        Title& t = scene.settings->title;
        t.selectItemNewGameText = "New game";
        t.selectItemContinueText = "Continue";
        t.selectItemOptionText = "Settings";
        t.selectItemPosition = Title::ContentAlignment::BottomCenter;
        start = scene.addMap("start");
        lakeside = scene.addMap("lakeside", 6, 6);
        scene.settings->startMap = start->guId;
        scene.settings->startX = 2;
        scene.settings->startY = 1;
    }
    ~TitleSceneWorld() { GameDataManager::setKeyValueStore(nullptr); }

    // Writes the game's state into slot n, resuming on the lakeside at (x, z).
    void saveSlot(int n, int x, int z) {
        GameDataManager& data = *scene.game.data;
        data.start->map = lakeside->guId;
        data.start->x = x;
        data.start->y = z;
        const std::string key = GameDataManager::GetDataPath(n);
        ASSERT_TRUE(store.set(key, GameDataManager::writeSlotText(data)));
        ASSERT_TRUE(store.set(key + GameDataManager::SAVE_DATENAME, "2026-03-14 09:26:53"));
        ASSERT_TRUE(store.save());
    }
    // The game's title scene (made by a reset), entered.
    std::shared_ptr<TitleScene> enterTitle() {
        scene.game.DoReset(true, false);
        std::shared_ptr<TitleScene> title = scene.game.titleScene;
        if (title) title->initialize();
        return title;
    }
};

Controls decide() {
    Controls c;
    c.decide = true;
    return c;
}

// Steps until the menu reads input: the fade-in over and the painter's intro ended.
void untilMenu(TitleScene& title, float dt = 1) {
    for (int i = 0; i < 400; ++i) {
        if (title.state == TitleScene::State::TITLE && title.titleDrawer.animationState == TitleDrawer::AnimationState::End)
            return;
        title.step(dt, {});
    }
}

// A new game fades to black, shows the loading text, and only in a later update resets the game
// and enters the start map: the loading text is on screen before the frame stalls in the load.
TEST(TitleScene, ANewGameStartsOnlyAfterTheFrameTheLoadingTextRose) {
    for (float dt : {1.0f, 4.0f}) {
        SCOPED_TRACE(dt);
        TitleSceneWorld w;
        std::shared_ptr<TitleScene> title = w.enterTitle();
        ASSERT_TRUE(title);
        ASSERT_EQ(title->screenAlpha, 255);
        untilMenu(*title, dt);
        ASSERT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::NewGame);
        title->step(dt, decide());
        ASSERT_EQ(title->state, TitleScene::State::FADEOUT_FOR_NEWGAME);

        const Engine::MapScene* oldField = w.scene.game.mapScene.get();
        int loadingShownAt = 0, mapAt = 0;
        for (int frame = 1; frame <= 100 && !mapAt; ++frame) {
            title->step(dt, {});
            if (title->isVisibleLoadingText && !loadingShownAt) loadingShownAt = frame;
            if (w.scene.game.getScenes() == GameMain::Scenes::MAP) mapAt = frame;
        }
        ASSERT_GT(mapAt, 0);
        EXPECT_LT(loadingShownAt, mapAt);
        EXPECT_NE(w.scene.game.mapScene.get(), oldField) << "a new game makes a new field scene";
        EXPECT_EQ(w.scene.game.mapScene->map, w.start);
        EXPECT_EQ(title->list->p, w.scene.game.getMenuParamSet()) << "the windows follow the new pause menu";
    }
}

TEST(TitleScene, WithASavedSlotEveryEntryHighlightsContinue) {
    TitleSceneWorld w;
    w.saveSlot(3, 1, 2);
    std::shared_ptr<TitleScene> title = w.enterTitle();
    for (int entry = 0; entry < 3; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(title->state, TitleScene::State::FADEIN);
        EXPECT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::Continue);
        EXPECT_TRUE(title->titleDrawer.IsEnableCurrentSelectItem());
        untilMenu(*title);
        Controls up;
        up.up = true;
        title->step(1, up);
        EXPECT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::NewGame);
        title->initialize();
    }
}

TEST(TitleScene, WithoutASaveContinueIsGreyAndRefusesDecide) {
    TitleSceneWorld w;
    std::shared_ptr<TitleScene> title = w.enterTitle();
    EXPECT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::NewGame);
    untilMenu(*title);
    Controls down;
    down.down = true;
    title->step(1, down);
    ASSERT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::Continue) << "the keys still reach it";
    EXPECT_FALSE(title->titleDrawer.IsEnableCurrentSelectItem());
    title->step(1, decide());
    EXPECT_EQ(title->state, TitleScene::State::TITLE);
    EXPECT_FALSE(title->list->isVisible());
    // Up from the first item wraps to the last.
    Controls up;
    up.up = true;
    title->step(1, up);
    title->step(1, up);
    EXPECT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::Option);
    title->step(1, decide());
    EXPECT_EQ(title->state, TitleScene::State::CONFIG);
    EXPECT_TRUE(title->config->isVisible());
}

// The menu reads nothing until the painter's intro has ended, also after the fade-in is over.
TEST(TitleScene, InputWaitsForThePaintersIntro) {
    TitleSceneWorld w;
    w.scene.settings->title.titleAnimation = Title::TitleAnimation::FadeIn;
    std::shared_ptr<TitleScene> title = w.enterTitle();
    int ignored = 0;
    for (int i = 0; i < 300 && title->state != TitleScene::State::FADEOUT_FOR_NEWGAME; ++i) {
        const bool onMenu = title->state == TitleScene::State::TITLE;
        title->step(1, decide());
        if (onMenu && title->state == TitleScene::State::TITLE) ++ignored;
    }
    ASSERT_EQ(title->state, TitleScene::State::FADEOUT_FOR_NEWGAME);
    // The fade-in's 60 steps after the screen cleared and the one that ended it; decide acts in
    // the step that reaches the end.
    EXPECT_EQ(ignored, 60);
    EXPECT_EQ(title->titleDrawer.animationState, TitleDrawer::AnimationState::End);
}

// A tap on an item that is not highlighted highlights it; a tap on the highlighted one starts it.
TEST(TitleScene, TappingAnItemHighlightsItThenStartsIt) {
    for (auto orientation : {Title::SelectItemSortOrientation::Vertical, Title::SelectItemSortOrientation::Horizontal,
                             Title::SelectItemSortOrientation::DiagonalRightUp,
                             Title::SelectItemSortOrientation::DiagonalRightDown}) {
        SCOPED_TRACE(int(orientation));
        TitleSceneWorld w;
        w.scene.settings->title.selectItemSortOrientation = orientation;
        std::shared_ptr<TitleScene> title = w.enterTitle();
        untilMenu(*title);
        title->Draw(); // lays the items out where they are drawn
        const auto at = title->titleDrawer.getSelectItemPos();
        const auto size = title->titleDrawer.getSelectItemSize();
        // Each item's middle, from its anchor and its origin.
        auto middle = [&](int i) {
            const Common::Rom::GameSettings::TitleScreen::ContentAlignment o = title->titleDrawer.selectItems[size_t(i)].origin;
            const int bits = int(o);
            const float col = bits & (1 | 16 | 256) ? 0.5f : bits & (2 | 32 | 512) ? 0 : -0.5f;
            const float row = bits & 7 ? 0.5f : bits & (16 | 32 | 64) ? 0 : -0.5f;
            return BrisalMath::Vector2(at[size_t(i)].x + col * float(size[size_t(i)].x),
                                       at[size_t(i)].y + row * float(size[size_t(i)].y));
        };
        Controls tap;
        tap.touch = middle(2);
        title->step(1, tap);
        EXPECT_EQ(title->titleDrawer.CurrentSelectItemKind(), Kind::Option);
        EXPECT_EQ(title->state, TitleScene::State::TITLE);
        EXPECT_EQ(title->touchedItem(middle(0)), 0);
        EXPECT_EQ(title->touchedItem(middle(1)), 1);
        EXPECT_EQ(title->touchedItem(BrisalMath::Vector2(2, 2)), -1);
        title->step(1, tap);
        EXPECT_EQ(title->state, TitleScene::State::CONFIG);
    }
}

// Continue: the list with the preview; an empty slot backs out like cancel, a saved one loads
// into the field at the saved place after the loading text was shown.
TEST(TitleScene, ContinueLoadsTheChosenSlotIntoTheField) {
    TitleSceneWorld w;
    w.saveSlot(1, 4, 5);
    std::shared_ptr<TitleScene> title = w.enterTitle();
    untilMenu(*title);
    title->step(1, decide());
    ASSERT_EQ(title->state, TitleScene::State::CONTINUE);
    EXPECT_TRUE(title->list->isVisible());
    EXPECT_TRUE(title->detail->isVisible());

    // Slot 1 (the first row) is empty.
    title->list->result = 0;
    title->step(1, {});
    EXPECT_EQ(title->state, TitleScene::State::TITLE);
    EXPECT_NE(title->list->windowState, Engine::CommonWindow::WindowState::SHOW_WINDOW);

    for (int i = 0; i < 20; ++i)
        title->step(1, {});
    title->step(1, decide());
    ASSERT_EQ(title->state, TitleScene::State::CONTINUE);
    title->list->selected = 1;
    title->step(1, {});
    EXPECT_TRUE(title->detail->isExisted()) << "the preview follows the highlight";
    title->list->result = 1;
    title->step(1, {});
    ASSERT_EQ(title->state, TitleScene::State::FADEOUT_FOR_CONTINUE);
    EXPECT_EQ(title->selectedSaveIndex, 1);
    int loadingShownAt = 0, mapAt = 0;
    for (int frame = 1; frame <= 100 && !mapAt; ++frame) {
        title->step(1, {});
        if (title->isVisibleLoadingText && !loadingShownAt) loadingShownAt = frame;
        if (w.scene.game.getScenes() == GameMain::Scenes::MAP) mapAt = frame;
    }
    ASSERT_GT(mapAt, 0);
    EXPECT_LT(loadingShownAt, mapAt);
    EXPECT_EQ(w.scene.game.mapScene->map, w.lakeside);
    EXPECT_EQ(w.scene.game.data->start->x, 4);
    EXPECT_EQ(w.scene.game.data->start->y, 5);
}

} // namespace
} // namespace Morva::Test
