#pragma once
// Where the combatants stand on the 3D battle stage: up to four party members in one row on the
// near side of the field centre, up to six monsters in one or two rows on the far side. Cells are
// (column, row) on the stage map; the party stands at larger rows than the monsters.
#include "battle/BattleEnemyData.h"
#include "host/adapter/BrisalMath.h"

#include <array>
#include <cstdint>

namespace Morva::Engine {

class BattleCharacterPosition {
public:
    enum class PosType : std::int32_t { FRIEND = 0, ENEMY = 1 };
    using ArrangementType = BattleEnemyData::MonsterArrangementType;

    static constexpr int MAX_FRIENDS = 4;
    static constexpr int MAX_ENEMIES = 6;
    static constexpr BrisalMath::Vector2 DEFAULT_BATTLE_FIELD_CENTER{14, 14};
    // The extent of the field around its centre, in cells.
    static constexpr BrisalMath::Vector2 DEFAULT_BATTLE_FIELD_SIZE{9, 9};

    // The tables, indexed [count - 1][place]; places at or beyond the count hold 0, 0 and
    // BackCenter.
    static constexpr std::array<std::array<int, MAX_FRIENDS>, MAX_FRIENDS> FRIEND_POS_X{{
        {0, 0, 0, 0},
        {-1, 1, 0, 0},
        {-2, 0, 2, 0},
        {-3, -1, 1, 3},
    }};
    static constexpr int FRIEND_POS_Y = 3;
    static constexpr std::array<std::array<int, MAX_ENEMIES>, MAX_ENEMIES> ENEMY_POS_X{{
        {0, 0, 0, 0, 0, 0},
        {-2, 2, 0, 0, 0, 0},
        {-3, 0, 3, 0, 0, 0},
        {-3, 0, 0, 3, 0, 0},
        {-3, -2, 0, 2, 3, 0},
        {-3, -3, 0, 0, 3, 3},
    }};
    static constexpr std::array<std::array<int, MAX_ENEMIES>, MAX_ENEMIES> ENEMY_POS_Y{{
        {-3, 0, 0, 0, 0, 0},
        {-3, -3, 0, 0, 0, 0},
        {-3, -3, -3, 0, 0, 0},
        {-3, -3, -1, -3, 0, 0},
        {-1, -3, -1, -3, -1, 0},
        {-3, -1, -3, -1, -3, -1},
    }};
    static const std::array<std::array<ArrangementType, MAX_ENEMIES>, MAX_ENEMIES> ENEMY_POS_TYPE;

    // The field centre cell the combatants stand around (x column, y row). The stage viewer's
    // CenterOfField is this very value (it refers to it), moved when a stage is loaded.
    static inline BrisalMath::Vector2 fieldCenter = DEFAULT_BATTLE_FIELD_CENTER;

    // The cell of combatant `num` of `max` on its side, around center. A count outside 1..4
    // (friends) or 1..6 (monsters) is held to that range and a place to 0..3 or 0..5, so the
    // tables are never read outside themselves.
    static BrisalMath::Vector2 getPosition(BrisalMath::Vector2 center, PosType type, int num, int max);
    // The slot kind of monster `num` of `max`, held to the table as getPosition holds it.
    static ArrangementType getPositionType(int num, int max);

    // Back to the start value (the run-state reset).
    static void reset() { fieldCenter = DEFAULT_BATTLE_FIELD_CENTER; }
};

} // namespace Morva::Engine
