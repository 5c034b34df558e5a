#include "battle/BattleTestScene.h"
#include "data/gamedata/Party.h"
#include "data/rom/Hero.h"
#include "field/MapScene.h"
#include "platform/Log.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Engine::BattleTestScene;
using Ailments = Common::GameData::Hero::StatusAilments;

// Before each battle the whole party is restored; the battle that would start is logged once.
TEST(BattleTestScene, RestoresThePartyBeforeEachBattle) {
    SceneWorld w;
    auto rom = std::make_unique<Common::Rom::Hero>();
    Common::Rom::Hero* heroRom = rom.get();
    w.catalog.addItem(std::move(rom), Common::Catalog::ALWAYS);
    w.game.DoReset(false, false);
    Common::GameData::Hero* hero = w.game.data->party->AddMember(heroRom);
    ASSERT_NE(hero, nullptr);
    hero->maxHitpoint = 30;
    hero->maxMagicpoint = 12;
    hero->hitpoint = 1;
    hero->magicpoint = 0;
    hero->statusAilments = Ailments::POISON;

    BattleTestScene& scene = *w.game.battleTestScene;
    EXPECT_EQ(scene.mapScene, w.game.mapScene.get());
    EXPECT_EQ(scene.battleSequenceManager, w.game.mapScene->battleSequenceManager.get());
    const Common::Guid monster = Common::Guid::NewGuid();
    scene.BattleMonsters = {monster};
    w.game.mapScene->isBattle = true;

    Platform::LogCapture log;
    scene.Update();
    EXPECT_EQ(hero->hitpoint, 30);
    EXPECT_EQ(hero->magicpoint, 12);
    EXPECT_EQ(hero->statusAilments, Ailments::NONE);
    EXPECT_FALSE(w.game.mapScene->isBattle);
    EXPECT_TRUE(log.contains(monster.ToString()));

    hero->hitpoint = 5;
    scene.Update();
    EXPECT_EQ(hero->hitpoint, 30);
    EXPECT_EQ(log.messages().size(), 1u) << "the battle is announced once";
}

} // namespace
} // namespace Morva::Test
