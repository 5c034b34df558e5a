#include "field/WalkWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Morva::Test {
namespace {

using Engine::MapCharacter;
using Engine::MapEngine;

std::pair<int, int> cellOf(const MapCharacter& chr) {
    return {static_cast<int>(chr.x), static_cast<int>(chr.z)};
}

// The path length along the log from the newest place to the place nearest to the character.
float pathBehind(const MapEngine& engine, const MapCharacter& chr) {
    float best = 1e9f, length = 0, at = 0;
    for (const MapEngine::PosLog& place : engine.posLogList) {
        const float d = std::hypot(place.x - (chr.x + chr.offsetX), place.z - (chr.z + chr.offsetZ));
        if (d < best) {
            best = d;
            at = length;
        }
        length += place.diff;
    }
    return at;
}

TEST(Followers, ANewGameMakesFourSlotsOfWhichThePartyFillsThreeAndTheFirstStandsInForTheHero) {
    WalkWorld w;
    MapEngine& e = w.engine();
    ASSERT_EQ(e.followers.size(), 4u);
    EXPECT_EQ(w.game.data->start->followers.list.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(e.followers[i].entry.partyIndex, i);
    EXPECT_EQ(e.followers[3].mapChr, nullptr) << "a slot beyond the party shows nothing";
    EXPECT_EQ(e.followers[1].mapChr->getGraphic(), w.sheets[1]);

    e.setFollowersVisible(true, true, false);
    EXPECT_TRUE(e.visibility());
    w.frames(1);
    EXPECT_FALSE(w.hero().isVisible()) << "the first follower is drawn in the hero's place";
    EXPECT_TRUE(e.followers[0].mapChr->isVisible());
    EXPECT_FALSE(e.followers[1].mapChr->isVisible()) << "the others stand hidden on the hero";
    EXPECT_FALSE(e.followers[2].mapChr->isVisible());
}

// Around a corner, the second follower keeps one unit and the third two units of path behind.
TEST(Followers, EachFollowerTrailsItsNumberOfUnitsOfPathBehindTheHero) {
    WalkWorld w;
    MapEngine& e = w.engine();
    e.setFollowersVisible(true, true, false);
    for (const char* key : {"Right", "Right", "Right", "Down", "Down"}) {
        w.frames(1, {key});
        w.frames(20);
    }
    w.frames(30);
    ASSERT_EQ(cellOf(w.hero()), std::make_pair(9, 8));
    EXPECT_NEAR(pathBehind(e, *e.followers[0].mapChr), 0, 0.02);
    EXPECT_NEAR(pathBehind(e, *e.followers[1].mapChr), 1, 0.02);
    EXPECT_NEAR(pathBehind(e, *e.followers[2].mapChr), 2, 0.02);
    EXPECT_EQ(cellOf(*e.followers[2].mapChr), std::make_pair(9, 6)) << "around the corner";
    EXPECT_TRUE(e.followers[1].mapChr->isVisible());
    EXPECT_TRUE(e.followers[2].mapChr->isVisible());

    // Switched off, they walk back into the hero and vanish as they arrive.
    e.setFollowersVisible(false, true, false);
    w.frames(1);
    EXPECT_TRUE(e.followers[2].mapChr->isVisible()) << "still on its way";
    w.frames(60);
    EXPECT_TRUE(w.hero().isVisible());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(e.followers[i].mapChr->isVisible()) << i;
}

TEST(Followers, TheLogHoldsTwoHundredPlacesAUnitAndIsTrimmedPastItsBound) {
    WalkWorld w;
    MapEngine& e = w.engine();
    e.clearPosLogList();
    w.frames(1);
    ASSERT_EQ(e.posLogList.size(), 1u);
    EXPECT_EQ(e.posLogList.front().diff, 0);

    // A jump of 3 units is logged in 600 places, newest first, oldest next to the old place.
    w.hero().x += 3;
    e.moveFollowersForFreeMove();
    ASSERT_EQ(e.posLogList.size(), 601u);
    EXPECT_EQ(e.posLogList.front().x, w.hero().x);
    EXPECT_NEAR(e.posLogList[599].x, w.hero().x - 3 + 3.0f / 600, 1e-4);
    EXPECT_NEAR(e.posLogList[5].diff, 3.0f / 600, 1e-6);

    // Never trimmed below the last follower's place and the margin behind it.
    e.followers.back().prevIndex = 1500;
    w.hero().z -= 4;
    e.moveFollowersForFreeMove();
    EXPECT_EQ(e.posLogList.size(), 1401u);
    e.followers.back().prevIndex = 0;
    w.hero().z += 1;
    e.moveFollowersForFreeMove();
    EXPECT_EQ(e.posLogList.size(), static_cast<std::size_t>(MapEngine::MAX_POSLOG));

    // A position that is no number is logged as the origin, and a huge jump in a bounded
    // number of places.
    w.hero().x = 1e30f;
    e.moveFollowersForFreeMove();
    EXPECT_LE(e.posLogList.size(), static_cast<std::size_t>(MapEngine::MAX_POSLOG) * 17);
}

TEST(Followers, AFollowerAdvancesAtMostItsStepAlongThePath) {
    WalkWorld w;
    MapEngine& e = w.engine();
    e.posLogList.clear();
    for (int i = 0; i < 100; ++i)
        e.posLogList.push_back({{0, 0, 1}, 0, 0, 0.25f, 0});
    // Five units of path lie at index 19.
    const struct {
        float step;
        int prev;
        float moveStep;
        int expected;
    } cases[] = {{5, 0, 1, 4},   {5, 40, 1, 36},  {5, 17, 1, 19},   {5, 19, 1, 19},
                 {5, 40, 0, 40}, {5, 200, 1, 99}, {100, 0, 100, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(e.getIndexByTotalStep(c.step, c.prev, c.moveStep), c.expected) << c.step << " " << c.prev;
}

TEST(Followers, SortingTwoThenZeroPutsTheThirdMemberFirstAndDropsTheRest) {
    WalkWorld w;
    MapEngine& e = w.engine();
    MapCharacter* third = e.followers[2].mapChr;
    MapCharacter* leader = e.followers[0].mapChr;
    const std::size_t characters = w.scene->mapCharList.size();
    e.startFollowerSort();
    e.pushFollower(2);
    e.pushFollower(0);
    e.pushFollower(w.sheets[1]->guId);
    e.endFollowerSort();
    ASSERT_EQ(e.followers.size(), 3u);
    EXPECT_EQ(e.followers[0].mapChr, third);
    EXPECT_EQ(e.followers[1].mapChr, leader);
    EXPECT_EQ(e.followers[2].entry.type, Common::Followers::Entry::FollowerType::GRAPHIC);
    EXPECT_EQ(e.followers[2].mapChr->getGraphic(), w.sheets[1]) << "a guest shown by a graphic";
    // The second member's character left the scene; the guest's came in.
    EXPECT_EQ(w.scene->mapCharList.size(), characters);
    const auto& saved = w.game.data->start->followers.list;
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].partyIndex, 2);
    EXPECT_EQ(saved[1].partyIndex, 0);
    EXPECT_EQ(saved[2].graphic, w.sheets[1]->guId);

    // A new map makes their characters again, in the saved order, without dangling ones.
    Engine::MapScene::ChangeMapParams p = Engine::MapScene::ChangeMapParams::defaultParams;
    p.guid = w.map->guId;
    p.x = 2;
    p.y = 2;
    w.scene->ChangeMap(p);
    Platform::Scheduler::main().tickFrame(1.0f / 60);
    ASSERT_EQ(e.followers.size(), 3u);
    for (const auto& f : e.followers) {
        ASSERT_NE(f.mapChr, nullptr);
        EXPECT_TRUE(std::any_of(w.scene->mapCharList.begin(), w.scene->mapCharList.end(),
                                [&](const auto& c) { return c.get() == f.mapChr; }));
    }
    EXPECT_EQ(e.followers[0].mapChr->getGraphic(), w.sheets[2]);
    EXPECT_TRUE(e.posLogList.empty()) << "the map change cleared the path";
    w.frames(1);
    EXPECT_EQ(cellOf(*e.followers[1].mapChr), std::make_pair(2, 2)) << "sent straight to the hero's spot";
}

} // namespace
} // namespace Morva::Test
