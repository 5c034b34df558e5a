#pragma once
// Where the monsters of a battle stand on the battle screen: a fixed formation chosen by their
// number, each spot's centre on the canvas, and the battle start that hands the spots out. The
// 2D screen places its monsters with it, and the target cursor reads the spots it hands out.
#include "battle/BattleEnemyData.h"
#include "host/adapter/BrisalMath.h"

#include <span>
#include <vector>

namespace Morva::Engine {

struct MonsterFormation {
    using Spot = BattleEnemyData::MonsterArrangementType;

    // The spots of a battle of count monsters, the monster at index k taking entry k; empty for
    // no monster or more than nine (no formation has a row for them).
    static std::span<const Spot> spotsFor(std::size_t count);
    // The centre of the monster's image at its spot on the canvas; (0, 0) for a given position
    // or any value that is no spot.
    static BrisalMath::Vector2 GetMonsterDrawPosition(const BattleEnemyData& monster);
    // Gives the monsters, in list order, their spots and their damage-text points there. A
    // monster with a given position (Manual) keeps it, and so does every monster after it.
    static void arrange(const std::vector<BattleEnemyData*>& monsters);
};

} // namespace Morva::Engine
