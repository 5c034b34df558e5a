#include "battle/MonsterFormation.h"

#include "host/Graphics.h"

#include <array>

namespace Morva::Engine {

namespace {

using Spot = MonsterFormation::Spot;

constexpr Spot FL = Spot::ForwardLeft, FC = Spot::ForwardCenter, FR = Spot::ForwardRight;
constexpr Spot ML = Spot::MiddleLeft, MC = Spot::MiddleCenter, MR = Spot::MiddleRight;
constexpr Spot BL = Spot::BackLeft, BC = Spot::BackCenter, BR = Spot::BackRight;

// Row n - 1 is the formation of n monsters; its first n entries are used.
constexpr std::array<std::array<Spot, 9>, 9> Formations{{
    {MC},
    {ML, MR},
    {FL, MC, FR},
    {FL, ML, MR, FR},
    {FL, ML, BC, MR, FR},
    {FL, ML, BL, BR, MR, FR},
    {FL, ML, BL, BC, BR, MR, FR},
    {FL, ML, BL, BC, MC, BR, MR, FR},
    {FL, ML, BL, BC, MC, FC, FR, MR, BR},
}};

} // namespace

std::span<const Spot> MonsterFormation::spotsFor(std::size_t count) {
    if (count == 0 || count > Formations.size()) return {};
    return std::span<const Spot>(Formations[count - 1].data(), count);
}

BrisalMath::Vector2 MonsterFormation::GetMonsterDrawPosition(const BattleEnemyData& monster) {
    const double w = Graphics::ScreenWidth(), h = Graphics::ScreenHeight();
    const int spot = static_cast<int>(monster.arrangmentType);
    if (spot < 0 || spot > 8) return BrisalMath::Vector2(0, 0);
    // Columns by spot value within a row: centre, left, right; the rows narrow towards the back.
    // Worked out in double so that the spots land on whole pixels (312, not 311.99998).
    constexpr double columns[3][3] = {{0.5, 0.25, 0.75}, {0.5, 0.325, 0.675}, {0.5, 0.4, 0.6}};
    constexpr double rows[3] = {0.7, 0.55, 0.4};
    return BrisalMath::Vector2(static_cast<float>(columns[spot / 3][spot % 3] * w),
                               static_cast<float>(rows[spot / 3] * h));
}

void MonsterFormation::arrange(const std::vector<BattleEnemyData*>& monsters) {
    const std::span<const Spot> spots = spotsFor(monsters.size());
    for (std::size_t k = 0; k < spots.size(); ++k) {
        BattleEnemyData* monster = monsters[k];
        if (!monster) continue;
        if (monster->arrangmentType == Spot::Manual) return;
        monster->arrangmentType = spots[k];
        monster->DamageTextPosition = GetMonsterDrawPosition(*monster);
    }
}

} // namespace Morva::Engine
