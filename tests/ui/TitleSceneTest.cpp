#include "ui/TitleScene.h"
#include "field/MapScene.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Engine::GameMain;
using Engine::TitleScene;

// A new game fades to black, shows the loading text, and only in a later update resets the game
// and enters the start map: the loading text is on screen before the frame stalls in the load.
TEST(TitleScene, NewGameResetsOnlyAfterTheLoadingTextWasShown) {
    for (float dt : {1.0f, 40.0f}) {
        SCOPED_TRACE(dt);
        SceneWorld w;
        Common::Rom::Map* start = w.addMap("start");
        w.settings->startMap = start->guId;
        w.settings->startX = 2;
        w.settings->startY = 1;
        w.game.DoReset(true, false);
        std::shared_ptr<TitleScene> title = w.game.titleScene;
        ASSERT_TRUE(title);
        title->initialize();
        ASSERT_EQ(title->screenAlpha, 255);

        for (int i = 0; i < 100 && title->state == TitleScene::State::FADEIN; ++i)
            title->step(dt, false);
        ASSERT_EQ(title->state, TitleScene::State::TITLE);
        title->step(dt, true);
        ASSERT_EQ(title->state, TitleScene::State::FADEOUT_FOR_NEWGAME);

        const Engine::MapScene* oldField = w.game.mapScene.get();
        int loadingShownAt = 0, mapAt = 0;
        for (int frame = 1; frame <= 100 && !mapAt; ++frame) {
            title->step(dt, false);
            if (title->isVisibleLoadingText && !loadingShownAt) loadingShownAt = frame;
            if (w.game.getScenes() == GameMain::Scenes::MAP) mapAt = frame;
        }
        ASSERT_GT(mapAt, 0);
        EXPECT_LT(loadingShownAt, mapAt);
        EXPECT_NE(w.game.mapScene.get(), oldField) << "a new game makes a new field scene";
        EXPECT_EQ(w.game.mapScene->map, start);
        EXPECT_EQ(title->menuParamSet, w.game.getMenuParamSet()) << "the title follows the new pause menu";
    }
}

} // namespace
} // namespace Morva::Test
