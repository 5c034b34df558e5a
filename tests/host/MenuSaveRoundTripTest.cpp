// The demo game saved through its pause menu and loaded again: the menu's save screen writes
// slot 3, its exit entry returns to the title, and the game main object's load of slot 3 brings
// back the same party, switches and place. And the menu's other screens a player reaches by keys:
// a herb used on the hurt first hero, the options.
#include "support/KeyEvents.h"
#include "GameHarness.h"

#include "data/Guid.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "publisher/GameAdManager.h"
#include "ui/MenuController.h"
#include "ui/SelectWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace Morva::Host::Testing {
namespace {

using Engine::GameMain;
using Engine::MenuController;
using State = MenuController::State;

// The demo's herb (…-000000000030): 30 HP.
const Common::Guid kHerb = *Common::Guid::Parse("de3a0000-0000-4000-8000-000000000030");

void key(const std::string& name, bool down) { ::Morva::Test::applyKey(name, down); }

// Presses and releases the key `times` times, then lets the windows' animations end.
void press(GameHarness& run, const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) {
        key(name, true);
        run.frame();
        key(name, false);
        run.frame();
    }
    run.frames(12);
}

TEST(MenuSaveRoundTrip, ASaveMadeThroughTheMenuLoadsBackAfterTheTitle) {
    GameHarness run({"/SkipLogo", "/SkipTitle"});
    ASSERT_TRUE(run.runUntil(GameMain::Scenes::MAP, 900));
    run.frames(30);
    GameMain& game = *run.game();
    Engine::MapScene* field = game.mapScene.get();
    ASSERT_TRUE(field && field->GetHero() && !field->isLoading);

    Common::GameData::Party& party = *game.data->party;
    party.SetMoney(1234);
    party.members[0]->hitpoint = 7;
    game.data->system->SetSwitch(5, true);
    field->GetHero()->x = 4.5f;
    field->GetHero()->z = 6.5f;
    const std::int64_t ads = com::varnok::playforge::GameAdManager::Instance().interstitialCount();

    press(run, "X");
    ASSERT_EQ(MenuController::state, State::MAIN);
    press(run, "Down", 4);
    press(run, "Z");
    ASSERT_EQ(MenuController::state, State::SAVE);
    press(run, "Down", 3);
    press(run, "Z");
    EXPECT_TRUE(run.store().has(Common::GameData::GameDataManager::GetDataPath(3)));
    run.frames(200); // the saved toast
    press(run, "X");
    ASSERT_EQ(MenuController::state, State::MAIN);
    press(run, "Down"); // the cursor stayed on save: exit is below it
    press(run, "Z");
    ASSERT_EQ(MenuController::state, State::EXIT);
    EXPECT_EQ(field->menuWindow->ask->selected, 1) << "the question starts on no";
    press(run, "Left");
    press(run, "Z");
    EXPECT_EQ(MenuController::state, State::HIDE);
    EXPECT_EQ(game.getScenes(), GameMain::Scenes::TITLE);
    EXPECT_EQ(com::varnok::playforge::GameAdManager::Instance().interstitialCount(), ads + 2)
        << "one after the save, one after the return to the title";

    party.SetMoney(1);
    game.DoLoad(3);
    game.ChangeScene(GameMain::Scenes::MAP);
    ASSERT_TRUE(run.runUntil(GameMain::Scenes::MAP));
    run.frames(60);
    Engine::MapScene* loaded = game.mapScene.get();
    ASSERT_TRUE(loaded && loaded->GetHero());
    EXPECT_EQ(game.data->party->GetMoney(), 1234);
    EXPECT_EQ(game.data->party->members[0]->hitpoint, 7);
    EXPECT_TRUE(game.data->system->GetSwitch(5));
    EXPECT_EQ(int(loaded->GetHero()->x), 4);
    EXPECT_EQ(int(loaded->GetHero()->z), 6);
    EXPECT_EQ(loaded->playerLocked.value(), 0) << "the menu's lock did not travel into the save";
    Platform::InputDevices::reset();
}

TEST(MenuSaveRoundTrip, TheDemosHerbHealsTheHurtHeroAndTheOptionsOpenFromTheMainMenu) {
    GameHarness run({"/SkipLogo", "/SkipTitle"});
    ASSERT_TRUE(run.runUntil(GameMain::Scenes::MAP, 900));
    run.frames(30);
    Engine::MapScene* field = run.game()->mapScene.get();
    ASSERT_TRUE(field && field->GetHero() && !field->isLoading);
    Common::GameData::Party& party = *run.game()->data->party;
    party.AddItem(kHerb, 2); // what the chest gives
    Common::GameData::Hero& aldo = *party.members[0];
    aldo.hitpoint = 5;

    // Cancel opens the menu; Items is its first entry, the herb the only stack, Aldo the first
    // target.
    press(run, "X");
    ASSERT_EQ(MenuController::state, State::MAIN);
    press(run, "Z");
    ASSERT_EQ(MenuController::state, State::ITEM);
    press(run, "Z");
    ASSERT_EQ(MenuController::state, State::ITEMTARGET);
    press(run, "Z");
    run.frames(30);
    EXPECT_EQ(aldo.hitpoint, 35);
    EXPECT_EQ(party.GetItemNum(kHerb), 1);

    // Back to the main menu, and down to Settings (the seventh entry).
    for (int i = 0; i < 4 && MenuController::state != State::MAIN; ++i)
        press(run, "X");
    ASSERT_EQ(MenuController::state, State::MAIN);
    press(run, "Down", 6);
    press(run, "Z");
    EXPECT_EQ(MenuController::state, State::CONFIG);
    Platform::InputDevices::reset();
}

} // namespace
} // namespace Morva::Host::Testing
