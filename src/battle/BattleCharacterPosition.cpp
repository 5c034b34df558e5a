/*
 * Turns a combatant's place number and the size of its side into a stage cell and, for monsters, a
 * slot kind. The lookups go through one clamping helper, so position and kind are read from the
 * same row and column for the same arguments. Nothing is stored here, and the caller passes the
 * centre in.
 */
#include "battle/BattleCharacterPosition.h"

#include <algorithm>

namespace Morva::Engine {

using BrisalMath::Vector2;
using A = BattleCharacterPosition::ArrangementType;

// Must stay in step with ENEMY_POS_X and ENEMY_POS_Y: a used place with y -1 is a Forward kind and
// one with y -3 a Back kind, while the sign of x gives Left, Center or Right.
const std::array<std::array<A, BattleCharacterPosition::MAX_ENEMIES>, BattleCharacterPosition::MAX_ENEMIES>
    BattleCharacterPosition::ENEMY_POS_TYPE{{
        {A::BackCenter, A::BackCenter, A::BackCenter, A::BackCenter, A::BackCenter, A::BackCenter},
        {A::BackLeft, A::BackRight, A::BackCenter, A::BackCenter, A::BackCenter, A::BackCenter},
        {A::BackLeft, A::BackCenter, A::BackRight, A::BackCenter, A::BackCenter, A::BackCenter},
        {A::BackLeft, A::BackCenter, A::ForwardCenter, A::BackRight, A::BackCenter, A::BackCenter},
        {A::ForwardLeft, A::BackLeft, A::ForwardCenter, A::BackRight, A::ForwardRight, A::BackCenter},
        {A::BackLeft, A::ForwardLeft, A::BackCenter, A::ForwardCenter, A::BackRight, A::ForwardRight},
    }};

namespace {

// The table row and column of place num of max on a side of `size` places.
struct Cell {
    int row, column;
};
Cell tableCell(int num, int max, int size) {
    // Place 7 of 9 monsters reads row 5, column 5. Place 3 of 2 stays at row 1, column 3, a filler
    // entry.
    return {std::clamp(max, 1, size) - 1, std::clamp(num, 0, size - 1)};
}

} // namespace

Vector2 BattleCharacterPosition::getPosition(Vector2 center, PosType type, int num, int max) {
    if (type == PosType::ENEMY) {
        const Cell c = tableCell(num, max, MAX_ENEMIES);
        // With the centre at 14, 14, place 2 of 4 monsters adds 0, -1 and gives 14, 13.
        return {center.x + static_cast<float>(ENEMY_POS_X[c.row][c.column]),
                center.y + static_cast<float>(ENEMY_POS_Y[c.row][c.column])};
    }
    const Cell c = tableCell(num, max, MAX_FRIENDS);
    return {center.x + static_cast<float>(FRIEND_POS_X[c.row][c.column]),
            center.y + static_cast<float>(FRIEND_POS_Y)};
}

BattleCharacterPosition::ArrangementType BattleCharacterPosition::getPositionType(int num, int max) {
    const Cell c = tableCell(num, max, MAX_ENEMIES);
    return ENEMY_POS_TYPE[c.row][c.column];
}

} // namespace Morva::Engine
