// The field scene's answers to the character and effect commands: the hero's line rebuilt from
// the party after a graphic change, a character's graphic, the map a transfer goes to, and the
// effect players drawn in the frame's 2D pass.
#include "field/WalkWorld.h"

#include "data/rom/Effect.h"
#include "data/rom/Script.h"
#include "field/EffectDrawer.h"
#include "host/Graphics.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <memory>

namespace Morva::Test {
namespace {

TEST(MapSceneCharacters, ANewLeaderGraphicRebuildsTheHeroInPlaceAndItsFollowers) {
    WalkWorld w;
    // The old address is kept for comparison alone. Once the refresh has taken this character out
    // of mapCharList, it must not be read through again.
    Engine::MapCharacter* old = w.scene->hero;
    old->setDirection(2, true, false);
    old->setHide(Engine::MapCharacter::BY_EVENT);
    // The place is copied out before the refresh, because the new hero has to stand exactly where
    // the old one stood, and by then the old one can no longer be asked.
    const float x = old->x, z = old->z;
    // The change is recorded on the party under the hero's GUID, and the field follows only when
    // RefreshHeroMapChr is called.
    w.party().AddChangedGraphic(w.party().members[0]->rom->guId, {}, w.sheets[2]->guId);
    w.scene->RefreshHeroMapChr();
    Engine::MapCharacter& hero = w.hero();
    EXPECT_NE(&hero, old);
    EXPECT_EQ(hero.getGraphic(), w.sheets[2]);
    EXPECT_EQ(hero.x, x);
    EXPECT_EQ(hero.z, z);
    EXPECT_EQ(hero.getDirection(), 2);
    EXPECT_NE(hero.hide & Engine::MapCharacter::BY_EVENT, 0);
    EXPECT_EQ(std::count_if(w.scene->mapCharList.begin(), w.scene->mapCharList.end(),
                            [old](const auto& c) { return c.get() == old; }),
              0)
        << "the old hero is off the field";
    EXPECT_EQ(w.engine().followers[0].mapChr->getGraphic(), w.sheets[2]) << "the first follower too";
    // Nothing is checked after these frames; they only have to run through with the new hero and
    // followers in place.
    w.frames(2);
}

TEST(MapSceneCharacters, AScriptsGraphicChangeAndTheHerosMotionPlayOnTheField) {
    WalkWorld w;
    Engine::MapCharacter* chr = w.scene->hero;
    w.scene->ChangeGraphic(chr, w.sheets[1]->guId);
    EXPECT_EQ(w.scene->graphicGuidOf(chr), w.sheets[1]->guId);
    w.scene->ChangeGraphic(chr, Common::Guid::NewGuid());
    EXPECT_TRUE(w.scene->graphicGuidOf(chr).isEmpty()) << "a GUID naming no resource leaves no graphic";
    EXPECT_EQ(w.scene->transferMapGuid(w.map->guId, chr), w.map->guId);
    EXPECT_TRUE(w.scene->transferMapGuid(Common::Guid::NewGuid(), chr).isEmpty());
}

TEST(MapSceneCharacters, QueuedEffectsAreDrawnOnceInTheNextFrame) {
    WalkWorld w;
    auto effect = std::make_unique<Common::Rom::Effect>();
    effect->getFrameByTiming(0, true);
    effect->getFrameByTiming(30, true);
    auto drawer = std::make_shared<Engine::EffectDrawer>();
    drawer->load(effect.get(), &w.catalog);
    drawer->initialize();
    // The same player is queued twice at different places. Entries count per push and are not
    // merged per player, hence the size of 2 below.
    w.scene->PushEffectDrawEntry(drawer, 100, 80);
    w.scene->PushEffectDrawEntry(drawer, 200, 80);
    EXPECT_EQ(w.scene->effectDrawEntries.size(), 2u);
    w.scene->Draw();
    EXPECT_TRUE(w.scene->effectDrawEntries.empty());
    // The one reference left is the test's own, so both queued entries must have released theirs.
    EXPECT_EQ(drawer.use_count(), 1) << "the scene keeps no player after drawing it";
}

} // namespace
} // namespace Morva::Test
