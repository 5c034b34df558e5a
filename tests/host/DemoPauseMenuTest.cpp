// The demo's pause menu by keys, as a player reaches each screen: a herb from the chest used on
// the hurt first hero, then the options screen.
#include "support/KeyEvents.h"
#include "GameHarness.h"

#include "data/Guid.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "ui/MenuController.h"

#include <gtest/gtest.h>

#include <string>

namespace Morva::Host::Testing {
namespace {

using Engine::GameMain;
using Engine::MenuController;
using State = MenuController::State;

// The demo's herb (…-000000000030): 30 HP.
const Common::Guid kHerb = *Common::Guid::Parse("de3a0000-0000-4000-8000-000000000030");

// Presses and releases the key `times` times, then lets the windows' animations end.
void press(GameHarness& run, const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) {
        ::Morva::Test::applyKey(name, true);
        run.frame();
        ::Morva::Test::applyKey(name, false);
        run.frame();
    }
    run.frames(12);
}

TEST(DemoPauseMenu, AHerbHealsTheHurtHeroAndTheOptionsOpenFromTheMainMenu) {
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
