/*
 * Keeps the fighters that can be targeted in a square grid and moves a cursor over them by
 * direction keys or touch. A caller binds the game and stage, clears the grid, adds the fighters
 * and sets the cursor with ResetSelect or SetSelect; InputUpdate then runs for each frame of the
 * choice. Keys only move the cursor, while a touch on the fighter already selected confirms it.
 * Touch picking casts a ray from the stage's camera, so it works only with a stage bound.
 */
#include "battle/CommandTargetSelecter.h"

#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Morva::Engine {

namespace {

using BrisalMath::Matrix4;
using BrisalMath::Vector3;
using BrisalMath::Vector4;
using Arrangement = BattleEnemyData::MonsterArrangementType;

// The highest valid index for columns and rows alike.
constexpr int Last = CommandTargetSelecter::TableSize - 1;

bool repeated(Input::KeyStates key) {
    return Input::KeyTest(Input::StateType::REPEAT, key);
}

// A clip-space point back in the world, w divided out.
Vector3 unproject(const Matrix4& inverseViewProjection, float x, float y, float z) {
    const Vector4 p = inverseViewProjection * Vector4(x, y, z, 1);
    // A w of 0 cannot be divided by, so the point is then returned undivided.
    return p.w != 0 ? Vector3(p.x / p.w, p.y / p.w, p.z / p.w) : Vector3(p.x, p.y, p.z);
}

// Where a ray (origin + t * direction, t >= 0) enters an axis-aligned box; none when it misses.
std::optional<float> rayBoxEntry(Vector3 origin, Vector3 direction, Vector3 lo, Vector3 hi) {
    // Narrows the stretch of the ray that lies inside the box, one axis at a time. Starting tMin
    // at 0 rejects boxes behind the origin and gives 0 for an origin inside the box. From x = 0
    // with direction 10, a box from 2 to 4 is entered at t = 0.2.
    float tMin = 0, tMax = std::numeric_limits<float>::infinity();
    const float o[3] = {origin.x, origin.y, origin.z}, d[3] = {direction.x, direction.y, direction.z};
    const float l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces never crosses them: it is either between them all
        // along or misses. This also avoids dividing by almost 0.
        if (std::fabs(d[axis]) < 1e-12f) {
            if (o[axis] < l[axis] || o[axis] > h[axis]) return std::nullopt;
            continue;
        }
        float t0 = (l[axis] - o[axis]) / d[axis], t1 = (h[axis] - o[axis]) / d[axis];
        // A ray running in the negative direction meets the high face first.
        if (t0 > t1) std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        // The ray leaves one pair of faces before it enters another, so it misses the box.
        if (tMin > tMax) return std::nullopt;
    }
    return tMin;
}

float distance(Vector3 a, Vector3 b) {
    return (a - b).length();
}

} // namespace

// ---- Life ----

void CommandTargetSelecter::bind(GameMain* game, BattleFigureSource* stage) {
    owner = game;
    battleViewer = stage;
    // The game decides between 2D and 3D. Without a game, having no stage means 2D.
    isBattle2D = game ? game->IsBattle2D() : stage == nullptr;
}

// ---- The grid ----

void CommandTargetSelecter::Clear() {
    // The cursor stays where it was, so it should be set again once the grid is refilled.
    Table.fill(nullptr);
}

void CommandTargetSelecter::place(BattleCharacterBase* character, int column, int row) {
    // The last fighter placed in a cell takes it over from an earlier one.
    cell(std::clamp(column, 0, Last), std::clamp(row, 0, Last)) = character;
}

void CommandTargetSelecter::AddPlayer(BattlePlayerData* player) {
    if (!player) return;
    const int i = player->viewIndex;
    if (i < 0 || i > 3) return;
    // In 2D the four heroes stand two cells apart in a square: index 3 goes to column 2, row 2. In
    // 3D they stand side by side in row 0.
    if (isBattle2D)
        place(player, (i % 2) * 2, (i / 2) * 2);
    else
        place(player, i, 0);
}

void CommandTargetSelecter::AddMonster(BattleEnemyData* monster) {
    if (!monster) return;
    // Given positions come from scripts and test arguments and are not bounded: they are held
    // inside the grid (place clamps), so a far position shares an edge cell.
    if (monster->arrangmentType == Arrangement::Manual) {
        // Adding 4 moves the origin into the grid, so position (0, 0) lands on column 4, row 4 and
        // negative positions down to -4 fit.
        place(monster, monster->pos.x + 4, monster->pos.y + 4);
        return;
    }
    // The formation's spots by their value: forward, middle and back rows of centre, left, right.
    const int spot = static_cast<int>(monster->arrangmentType);
    if (spot < 0 || spot > 8) return;
    constexpr int columnOfSpot[] = {1, 0, 2};
    // Spot 7, back row left, gives column 0 (7 % 3 = 1) and row 2 - 2 = 0. The forward row is row
    // 2.
    place(monster, columnOfSpot[spot % 3], 2 - spot / 3);
}

void CommandTargetSelecter::AddBattleCharacter(BattleCharacterBase* character) {
    // A null pointer fails both casts and adds nothing.
    if (auto* player = dynamic_cast<BattlePlayerData*>(character))
        AddPlayer(player);
    else if (auto* monster = dynamic_cast<BattleEnemyData*>(character))
        AddMonster(monster);
}

// Lists the fighters row by row from row 0, unlike findCell, which goes by column.
std::vector<BattleCharacterBase*> CommandTargetSelecter::All() const {
    std::vector<BattleCharacterBase*> out;
    for (BattleCharacterBase* c : Table)
        if (c) out.push_back(c);
    return out;
}

int CommandTargetSelecter::Count() const {
    return static_cast<int>(std::count_if(Table.begin(), Table.end(), [](auto* c) { return c != nullptr; }));
}

BattleCharacterBase* CommandTargetSelecter::GetCharacter(int column, int row) const {
    // A cell outside the grid reads as empty.
    if (column < 0 || column > Last || row < 0 || row > Last) return nullptr;
    return Table[TableSize * row + column];
}

bool CommandTargetSelecter::GetTableIndex(const BattleCharacterBase* character, int& column, int& row) const {
    return character &&
           findCell([character](const BattleCharacterBase* c) { return c == character; }, column, row);
}

bool CommandTargetSelecter::findCell(const std::function<bool(const BattleCharacterBase*)>& wanted,
                                     int& column, int& row) const {
    // Goes through the columns from the left, and in each from the highest row to row 0, so a
    // forward monster is found before those behind it. The outputs are written only on a match.
    for (int c = 0; c <= Last; ++c)
        for (int r = Last; r >= 0; --r)
            if (const BattleCharacterBase* fighter = GetCharacter(c, r); fighter && wanted(fighter)) {
                column = c;
                row = r;
                return true;
            }
    return false;
}

// ---- The cursor ----

void CommandTargetSelecter::ResetSelect() {
    // In an empty grid the cursor stays at (0, 0) and CurrentSelectCharacter gives null.
    horizontalIndex = verticalIndex = 0;
    findCell([](const BattleCharacterBase*) { return true; }, horizontalIndex, verticalIndex);
}

void CommandTargetSelecter::SetSelect(BattleCharacterBase* character) {
    int c = 0, r = 0;
    // A fighter that is not in the grid leaves the cursor where it is.
    if (!GetTableIndex(character, c, r)) return;
    horizontalIndex = c;
    verticalIndex = r;
}

BattleCharacterBase* CommandTargetSelecter::CurrentSelectCharacter() const {
    return GetCharacter(horizontalIndex, verticalIndex);
}

// ---- Input ----

bool CommandTargetSelecter::moveByKeys() {
    bool moved = false;
    auto columnHasAny = [this](int c) {
        for (int r = 0; r <= Last; ++r)
            if (GetCharacter(c, r)) return true;
        return false;
    };
    auto rowHasAny = [this](int r) {
        for (int c = 0; c <= Last; ++c)
            if (GetCharacter(c, r)) return true;
        return false;
    };
    // The closing 0 is not reached from sideways, which first checks that the column holds
    // someone.
    auto topmost = [this](int c) {
        for (int r = 0; r <= Last; ++r)
            if (GetCharacter(c, r)) return r;
        return 0;
    };
    auto leftmost = [this](int r) {
        for (int c = 0; c <= Last; ++c)
            if (GetCharacter(c, r)) return c;
        return 0;
    };
    // The nearest cell in a row (step ±1 across columns) or a column (across rows) that holds a
    // fighter, then, where the fallback is allowed, the nearest column or row holding any.
    auto sideways = [&](int step, bool fallback) {
        // Looks along the cursor's own row first, passing over empty cells.
        for (int c = horizontalIndex + step; c >= 0 && c <= Last; c += step)
            if (GetCharacter(c, verticalIndex)) {
                horizontalIndex = c;
                return true;
            }
        if (!fallback) return false;
        // With nobody left in the row, goes to the nearest occupied column and its topmost
        // fighter. From (0, 0), with the only other fighter at column 2, row 1, RIGHT lands there.
        for (int c = horizontalIndex + step; c >= 0 && c <= Last; c += step)
            if (columnHasAny(c)) {
                horizontalIndex = c;
                verticalIndex = topmost(c);
                return true;
            }
        return false;
    };
    // The same search turned by a quarter: first the cursor's column, then the nearest occupied
    // row and its leftmost fighter.
    auto upDown = [&](int step, bool fallback) {
        for (int r = verticalIndex + step; r >= 0 && r <= Last; r += step)
            if (GetCharacter(horizontalIndex, r)) {
                verticalIndex = r;
                return true;
            }
        if (!fallback) return false;
        for (int r = verticalIndex + step; r >= 0 && r <= Last; r += step)
            if (rowHasAny(r)) {
                verticalIndex = r;
                horizontalIndex = leftmost(r);
                return true;
            }
        return false;
    };
    // Once one key has moved the cursor, later keys in the same frame may not use the fallback.
    // LEFT with DOWN thus steps down only within the new column and does not jump to another.
    if (repeated(Input::KeyStates::LEFT) && horizontalIndex > 0) moved |= sideways(-1, true);
    if (repeated(Input::KeyStates::RIGHT)) moved |= sideways(+1, !moved);
    if (repeated(Input::KeyStates::UP) && verticalIndex > 0) moved |= upDown(-1, !moved);
    if (repeated(Input::KeyStates::DOWN)) moved |= upDown(+1, !moved);
    return moved;
}

bool CommandTargetSelecter::InputUpdate() {
    // A touch changes the cursor without setting moved, so the starting cell is kept for the
    // comparison below.
    const int startColumn = horizontalIndex, startRow = verticalIndex;
    const bool moved = moveByKeys();
    bool confirmed = false;
    InputCore* input = Input::instance();
    // Runs after the keys, so the touch is compared with the cursor they have just moved.
    if (battleViewer && input && input->isTouchDown(0)) confirmed = touchSelect(input->getTouchPos(0));
    if (moved || horizontalIndex != startColumn || verticalIndex != startRow) playSelect();
    return confirmed;
}

void CommandTargetSelecter::playSelect() const {
    // Without a bound game there is no sound setting to play from, so the move is silent.
    if (owner) Audio::PlaySound(owner->se.select, 0, 1, 1);
}

// ---- Touch picking ----

BattleCharacterBase* CommandTargetSelecter::pickAt(BrisalMath::Vector2 canvasPoint) const {
    if (!battleViewer) return nullptr;
    // The camera's ray through the point: the point on the near and the far plane.
    const float ndcX = canvasPoint.x / static_cast<float>(Graphics::ScreenWidth()) * 2 - 1;
    // Canvas y runs downward and clip y upward: the top edge gives 1, the bottom edge -1.
    const float ndcY = 1 - canvasPoint.y / static_cast<float>(Graphics::ScreenHeight()) * 2;
    const Matrix4 inverseViewProjection = Matrix4::inverse(battleViewer->viewProjection());
    const Vector3 nearPoint = unproject(inverseViewProjection, ndcX, ndcY, -1);
    const Vector3 farPoint = unproject(inverseViewProjection, ndcX, ndcY, 1);

    // The model the ray meets first, over every model in the grid.
    const BattleCharacterBase* firstModel = nullptr;
    float firstDistance = std::numeric_limits<float>::infinity();
    // One box in model space serves every model; each model's own matrix gives it place and size
    // in the world.
    const Vector3 lo = PickBoxCenter - PickBoxSize * 0.5f, hi = PickBoxCenter + PickBoxSize * 0.5f;
    for (const BattleCharacterBase* c : Table) {
        if (!c) continue;
        const auto figure = battleViewer->figureOf(c);
        // Figures without a model matrix are left to the second pass.
        if (!figure || !figure->modelWorld) continue;
        // The ray in the model's space; the hit measured back in the world.
        const Matrix4 toModel = Matrix4::inverse(*figure->modelWorld);
        // The direction is not normalised, so t is the share of the way from the near to the far
        // point.
        const Vector3 o = (toModel * nearPoint).getXYZ(), f = (toModel * farPoint).getXYZ();
        const auto t = rayBoxEntry(o, f - o, lo, hi);
        if (!t) continue;
        // Models may be scaled differently, so distances in their own spaces cannot be compared;
        // the hit goes back to the world first.
        const Vector3 hitInWorld = (*figure->modelWorld * (o + (f - o) * *t)).getXYZ();
        const float d = distance(hitInWorld, nearPoint);
        if (d < firstDistance) {
            firstDistance = d;
            firstModel = c;
        }
    }

    // Goes in grid order and returns the first match, either the nearest model found above or a
    // billboard under the point. Billboards are not compared by distance.
    for (BattleCharacterBase* c : Table) {
        if (!c) continue;
        const auto figure = battleViewer->figureOf(c);
        if (!figure) continue;
        if (figure->modelWorld) {
            if (c == firstModel) return c;
        } else if (figure->billboardHit && figure->billboardHit(canvasPoint)) {
            return c;
        }
    }
    return nullptr;
}

// The first touch on a fighter selects it and the next one confirms. A touch that hits nobody
// changes nothing.
bool CommandTargetSelecter::touchSelect(BrisalMath::Vector2 canvasPoint) {
    BattleCharacterBase* hit = pickAt(canvasPoint);
    if (!hit) return false;
    if (hit == CurrentSelectCharacter()) return true;
    SetSelect(hit);
    return false;
}

} // namespace Morva::Engine
