// The test-play arguments as the game main object's start state applies them to the demo game.
#include "GameHarness.h"

#include "battle/BattleTestScene.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "field/MapScene.h"

#include <gtest/gtest.h>

namespace Morva::Host::Testing {
namespace {

using Engine::GameMain;
using Scenes = GameMain::Scenes;

// The demo's record ids ("de3a0000-0000-4000-8000-" and the number in twelve digits).
std::string demoGuid(int n) {
    // The fixed start has 24 characters and the padded number 12, so 36 and the closing zero fit.
    // For example, 31 becomes an id that ends in 000000000031.
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    return text;
}
constexpr int HERO = 10, ITEM_SWORD = 31, MONSTER_SLIME = 50, MONSTER_HORNET = 51, MAP_START = 200,
              MAP_CELLAR = 201;

// What the game should show once the start state has acted: its scene, and whether test play mode
// is on.
struct Start {
    std::vector<std::string> arguments;
    Scenes scene;
    bool testPlay;
};

TEST(TestPlayStartTest, SkipArgumentsActInTurn) {
    // Test play mode is on exactly in the rows that hold "/SkipLogo", wherever it stands.
    // "/SkipTitle" or "/BattleTest" alone changes the scene and leaves the mode off.
    const Start cases[] = {
        {{}, Scenes::LOGO, false},
        {{"/SkipLogo"}, Scenes::TITLE, true},
        {{"/SkipTitle"}, Scenes::MAP, false},
        // The later argument decides where the game is after the start state.
        {{"/SkipLogo", "/SkipTitle"}, Scenes::MAP, true},
        {{"/SkipTitle", "/SkipLogo"}, Scenes::TITLE, true},
        {{"/BattleTest"}, Scenes::BATTLE_TEST, false},
    };
    for (const Start& c : cases) {
        std::string name;
        for (const auto& a : c.arguments) name += a + " ";
        // Each case runs a game of its own, so the scene and mode left by one set of arguments
        // can't reach the next.
        GameHarness run(c.arguments);
        // A few frames let the start state handle the arguments; with none given, the game is
        // still at the logo after them.
        run.frames(4);
        ASSERT_NE(run.game(), nullptr) << name;
        EXPECT_EQ(run.game()->getScenes(), c.scene) << name;
        EXPECT_EQ(run.game()->IsTestPlayMode, c.testPlay) << name;
        if (c.scene == Scenes::BATTLE_TEST) {
            // Both pointers are tested before the map's id is read through them.
            ASSERT_TRUE(run.game()->mapScene && run.game()->mapScene->map) << name;
            EXPECT_EQ(run.game()->mapScene->map->guId, run.game()->catalog->getGameSettings()->startMap)
                << "a bare battle test moves the field to the start map";
        }
    }
}

TEST(TestPlayStartTest, BattleTestSetsThePartyMonstersAndBattleMap) {
    // A full argument: the cellar map in quotes, one hero at level 5 with the sword, two monsters
    // in one entry, and a last part that is neither a layout nor a background. That part is
    // skipped, and the battle is set up all the same.
    const std::string argument = "/BattleTest \"" + demoGuid(MAP_CELLAR) + "\",GUID:" + demoGuid(HERO) +
                                 " Level:5 Weapon:" + demoGuid(ITEM_SWORD) + ",GUID:" + demoGuid(MONSTER_SLIME) +
                                 " GUID:" + demoGuid(MONSTER_HORNET) + ",Level:x";
    GameHarness run({argument});
    run.frames(4);
    GameMain& game = *run.game();
    ASSERT_EQ(game.getScenes(), Scenes::BATTLE_TEST);
    ASSERT_TRUE(game.mapScene->map);
    EXPECT_EQ(game.mapScene->map->guId.ToString(), demoGuid(MAP_CELLAR));

    // The named hero replaces the party that a new game starts with; nobody is left over from it.
    ASSERT_EQ(game.data->party->members.size(), 1u);
    const Common::GameData::Hero& hero = *game.data->party->members[0];
    EXPECT_EQ(hero.level, 5);
    ASSERT_NE(hero.equipments[0], nullptr);
    EXPECT_EQ(hero.equipments[0]->guId.ToString(), demoGuid(ITEM_SWORD));

    ASSERT_EQ(game.battleTestScene->BattleMonsters.size(), 2u);
    EXPECT_EQ(game.battleTestScene->BattleMonsters[0].ToString(), demoGuid(MONSTER_SLIME));
    EXPECT_EQ(game.battleTestScene->BattleMonsters[1].ToString(), demoGuid(MONSTER_HORNET));
    // Compares addresses, not contents: the battle scene has to point at the settings inside the
    // loaded map, so these are valid only as long as that map is.
    EXPECT_EQ(game.battleTestScene->BattleSetting, &game.mapScene->map->mapBattleSetting);
}

} // namespace
} // namespace Morva::Host::Testing
