// The demo game booted headless through its logo and title, as a player sees them: whole frames
// of the logo and of the title compared with their committed images (MORVA_UPDATE_GOLDEN=1
// writes them anew), and continue from a slot saved through the game's own store into the field.
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/StartSettings.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "platform/OverlayRenderer.h"
#include "ui/LogoScene.h"
#include "ui/SaveFileList.h"
#include "ui/TitleScene.h"

#include <gtest/gtest.h>

#include <string>

namespace Morva::Host::Testing {
namespace {

using Engine::GameMain;
using Engine::TitleDrawer;
using Engine::TitleScene;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/ui/golden/";

Platform::Image paintedFrame(GameHarness& game) {
    Platform::OverlayRenderer overlay;
    overlay.draw(game.lastOverlay, game.device()->frame());
    return game.device()->readFrame();
}

// Steps until the condition holds, at most `limit` frames; true when it did.
template <class Condition> bool stepUntil(GameHarness& game, Condition done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i)
        game.frame();
    return done();
}

// Presses and lets go of a key over two frames.
void press(GameHarness& game, const std::string& key) {
    Platform::InputEvent down;
    down.name = key;
    Platform::InputDevices::apply(down);
    game.frame();
    Platform::InputEvent up = down;
    up.state = Platform::InputEvent::State::Up;
    Platform::InputDevices::apply(up);
    game.frame();
}

bool menuReady(GameHarness& game) {
    GameMain* main = game.game();
    TitleScene* title = main ? main->titleScene.get() : nullptr;
    return title && main->getScenes() == GameMain::Scenes::TITLE && title->state == TitleScene::State::TITLE &&
           title->titleDrawer.animationState == TitleDrawer::AnimationState::End;
}

TEST(TitleDemo, TheLogoLooksAsCommitted) {
    GameHarness game;
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    ASSERT_TRUE(game.runUntil(GameMain::Scenes::LOGO));
    // The splash held at full strength.
    ASSERT_TRUE(stepUntil(game, [&] { return game.game()->logoScene->state == 1; }));
    game.frames(10);
    MORVA_EXPECT_GOLDEN_FRAME(paintedFrame(game), kGoldenDir + "demo_logo.png", "demo_logo");
}

TEST(TitleDemo, TheTitleLooksAsCommitted) {
    GameHarness game;
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    ASSERT_TRUE(stepUntil(game, [&] { return menuReady(game); }));
    // Nothing is saved: the highlight is on the new game; the cursor shows in its first half.
    EXPECT_EQ(game.game()->titleScene->titleDrawer.CurrentSelectItemKind(), TitleDrawer::SelectItemKind::NewGame);
    game.frames(5);
    MORVA_EXPECT_GOLDEN_FRAME(paintedFrame(game), kGoldenDir + "demo_title.png", "demo_title");
}

TEST(TitleDemo, ContinueLoadsASavedSlotIntoTheFieldAtTheSavedPlace) {
    GameHarness game;
    ASSERT_TRUE(game.runUntil(GameMain::Scenes::LOGO));
    // A save on the start map at the guide's path, written into slot 1 through the game's store.
    GameMain& main = *game.game();
    main.data->start->x = 12;
    main.data->start->y = 13;
    ASSERT_TRUE(Common::GameData::GameDataManager::Save(*main.data, 0));
    const Common::Guid startMap = main.data->start->map;

    ASSERT_TRUE(stepUntil(game, [&] { return menuReady(game); }));
    TitleScene& title = *main.titleScene;
    EXPECT_EQ(title.list->availableDataCount, 1);
    EXPECT_EQ(title.titleDrawer.CurrentSelectItemKind(), TitleDrawer::SelectItemKind::Continue);
    press(game, "Return");
    ASSERT_EQ(title.state, TitleScene::State::CONTINUE);
    game.frames(12); // the list opens
    press(game, "Return");
    EXPECT_EQ(title.state, TitleScene::State::FADEOUT_FOR_CONTINUE);

    ASSERT_TRUE(game.runUntil(GameMain::Scenes::MAP, 120));
    Engine::MapScene* field = main.mapScene.get();
    ASSERT_TRUE(stepUntil(game, [&] { return field && !field->isLoading && field->GetHero(); }, 240));
    ASSERT_NE(field->map, nullptr);
    EXPECT_EQ(field->map->guId, startMap);
    EXPECT_EQ(int(field->GetHero()->x), 12);
    EXPECT_EQ(int(field->GetHero()->z), 13);
    Platform::InputDevices::reset();
}

} // namespace
} // namespace Morva::Host::Testing
