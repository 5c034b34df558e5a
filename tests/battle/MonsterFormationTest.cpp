// The formation the battle screens stand their monsters in: the spots by number of monsters, the
// spot centres, and the given positions that are left alone.
#include "battle/MonsterFormation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Morva::Engine {
namespace {

using Spot = MonsterFormation::Spot;

std::vector<std::unique_ptr<BattleEnemyData>> monsters(std::size_t n) {
    std::vector<std::unique_ptr<BattleEnemyData>> out;
    for (std::size_t k = 0; k < n; ++k)
        out.push_back(std::make_unique<BattleEnemyData>());
    return out;
}

// arrange works on borrowed pointers. The list of unique_ptr stays the owner and has to outlive
// them.
std::vector<BattleEnemyData*> raw(const std::vector<std::unique_ptr<BattleEnemyData>>& list) {
    std::vector<BattleEnemyData*> out;
    for (const auto& m : list)
        out.push_back(m.get());
    return out;
}

TEST(MonsterFormation, EachCountHasItsRowAndEachSpotItsCentre) {
    struct Case {
        std::vector<Spot> spots;
        std::vector<std::pair<float, float>> centres;
    };
    // The columns mirror around x 480, as 240 does with 720 and 312 with 648, and the rows lie 81
    // apart at 216, 297 and 378. The order within a case matters, since monster k gets spot k.
    const Case cases[] = {
        {{Spot::MiddleCenter}, {{480, 297}}},
        {{Spot::ForwardLeft, Spot::MiddleLeft, Spot::MiddleRight, Spot::ForwardRight},
         {{240, 378}, {312, 297}, {648, 297}, {720, 378}}},
        {{Spot::ForwardLeft, Spot::MiddleLeft, Spot::BackLeft, Spot::BackCenter, Spot::MiddleCenter,
          Spot::ForwardCenter, Spot::ForwardRight, Spot::MiddleRight, Spot::BackRight},
         {{240, 378},
          {312, 297},
          {384, 216},
          {480, 216},
          {480, 297},
          {480, 378},
          {720, 378},
          {648, 297},
          {576, 216}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spots.size());
        auto list = monsters(c.spots.size());
        MonsterFormation::arrange(raw(list));
        for (std::size_t k = 0; k < list.size(); ++k) {
            EXPECT_EQ(list[k]->arrangmentType, c.spots[k]);
            EXPECT_EQ(list[k]->DamageTextPosition.x, c.centres[k].first);
            EXPECT_EQ(list[k]->DamageTextPosition.y, c.centres[k].second);
        }
    }
    EXPECT_TRUE(MonsterFormation::spotsFor(0).empty());
    EXPECT_TRUE(MonsterFormation::spotsFor(10).empty()) << "ten monsters have no formation";
}

TEST(MonsterFormation, AGivenPositionStopsTheHandingOutOfSpots) {
    auto list = monsters(3);
    // The manual monster at index 1 ends the handing out: the first one already has its
    // ForwardLeft, and the one after it is not touched.
    list[1]->arrangmentType = Spot::Manual;
    list[1]->DamageTextPosition = BrisalMath::Vector2(5, 6);
    // Set in advance to a spot whose centre would be 576, 216, so the x of 0 checked below shows
    // that no centre was written either.
    list[2]->arrangmentType = Spot::BackRight;
    MonsterFormation::arrange(raw(list));
    EXPECT_EQ(list[0]->arrangmentType, Spot::ForwardLeft);
    EXPECT_EQ(list[1]->arrangmentType, Spot::Manual);
    EXPECT_EQ(list[1]->DamageTextPosition.x, 5);
    EXPECT_EQ(list[2]->arrangmentType, Spot::BackRight) << "the monsters after it keep theirs";
    EXPECT_EQ(list[2]->DamageTextPosition.x, 0);
    // The draw position of a manual monster is 0, 0 and does not follow its text position of 5, 6.
    EXPECT_EQ(MonsterFormation::GetMonsterDrawPosition(*list[1]).x, 0);
    EXPECT_EQ(MonsterFormation::GetMonsterDrawPosition(*list[1]).y, 0);
}

} // namespace
} // namespace Morva::Engine
