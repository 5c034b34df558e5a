#pragma once
// The cursor over the fighters of a battle screen: a 9 x 9 grid of candidates, heroes placed by
// their screen place, monsters by their formation spot, moved by the cursor keys (with the
// fallbacks that let it jump over empty rows and columns) and, on the 3D stage, by taps that
// pick a fighter's figure with a ray from the camera through the pointer. The player's command
// menu and the monsters' choice both keep their single target here. Main thread only.
//
// Sections: the figures of the 3D stage; life; the grid; the cursor; input; touch picking.
#include "battle/BattleSequenceManager.h"
#include "host/adapter/BrisalMath.h"

#include <array>
#include <functional>
#include <optional>

namespace Morva::Engine {

class GameMain;

// ---- The figures of the 3D stage ----

// How a fighter stands on the 3D stage, for touch picking.
struct BattleFigure {
    // A model: its placement in the world (points are row vectors: model space * modelWorld).
    // The pick box sits in its space.
    std::optional<BrisalMath::Matrix4> modelWorld;
    // A 2D billboard: whether a canvas point lies inside its screen quad, its extent held to at
    // most (2, 2).
    std::function<bool(BrisalMath::Vector2 canvasPoint)> billboardHit;
};

// What the 3D stage tells the selector; the 2D screen has none, and then taps pick nothing.
class BattleFigureSource {
public:
    virtual ~BattleFigureSource() = default;
    // The main camera's projection times its view: a world point (x, y, z, 1) gives clip
    // coordinates through `viewProjection * point`.
    virtual BrisalMath::Matrix4 viewProjection() const = 0;
    // The fighter's figure; none when it has no figure on the stage.
    virtual std::optional<BattleFigure> figureOf(const BattleCharacterBase* character) const = 0;
};

class CommandTargetSelecter : public BattleTargetSelector {
public:
    static constexpr int TableSize = 9;
    // The pick box of a model, in the model's space.
    static constexpr BrisalMath::Vector3 PickBoxCenter{0, 0.01f, 0};
    static constexpr BrisalMath::Vector3 PickBoxSize{0.01f, 0.02f, 0.01f};

    // ---- Life ----

    // An empty grid, the cursor at (0, 0), bound to no game and no stage.
    CommandTargetSelecter() = default;
    // owner: the system sounds and the battle type (null: no sounds, the 2D layout); stage: the
    // 3D stage's figures (null: no touch picking). Neither is owned.
    void bind(GameMain* owner, BattleFigureSource* stage);

    GameMain* owner = nullptr;
    BattleFigureSource* battleViewer = nullptr;
    // Heroes are laid out as on the 2D screen (two columns, two rows) rather than in one row.
    bool isBattle2D = true;

    // ---- The grid ----

    // Empties every cell; the cursor stays.
    void Clear() override;
    // A hero by its place on the screen: 2D 0 .. 3 at (0, 0), (2, 0), (0, 2), (2, 2); 3D at
    // (0 .. 3, 0). Other places are not placed.
    void AddPlayer(BattlePlayerData* player);
    // A monster by its formation spot; a given (Manual) position p at p + (4, 4), held inside the
    // grid. A later fighter on a taken cell replaces the earlier one.
    void AddMonster(BattleEnemyData* monster);
    // A hero or a monster by its kind; anything else is not placed.
    void AddBattleCharacter(BattleCharacterBase* character) override;
    // The fighters of the taken cells, row by row.
    std::vector<BattleCharacterBase*> All() const;
    int Count() const;
    // The fighter of a cell; null for an empty cell or one outside the grid.
    BattleCharacterBase* GetCharacter(int column, int row) const;
    // The cell of a fighter (columns from 0 up, rows from 8 down); false when it is not held.
    bool GetTableIndex(const BattleCharacterBase* character, int& column, int& row) const;

    // ---- The cursor ----

    // Cursor to the first taken cell: columns from 0 up, within a column rows from 8 down;
    // (0, 0) when the grid is empty.
    void ResetSelect() override;
    // Cursor to the cell of that fighter; unchanged when it is not held.
    void SetSelect(BattleCharacterBase* character) override;
    // The fighter under the cursor; null on an empty cell.
    BattleCharacterBase* CurrentSelectCharacter() const override;

    int horizontalIndex = 0;
    int verticalIndex = 0;

    // ---- Input ----

    // The cursor keys (repeating, in the order left, right, up, down) and, on the 3D stage, a tap
    // in this frame; the select sound when the cursor moved. True when the tap hit the fighter
    // already under the cursor.
    bool InputUpdate() override;

    // ---- Touch picking ----

    // The fighter whose figure is under a canvas point: the grid scanned row by row, a model hit
    // when its pick box is the first thing the camera's ray meets, a billboard when the point is
    // in its quad. Null without a stage or when nothing is hit.
    BattleCharacterBase* pickAt(BrisalMath::Vector2 canvasPoint) const;
    // A tap at that point: true when it hit the fighter under the cursor, else the cursor moves
    // to the fighter hit (if any).
    bool touchSelect(BrisalMath::Vector2 canvasPoint);

private:
    BattleCharacterBase*& cell(int column, int row) { return Table[TableSize * row + column]; }
    void place(BattleCharacterBase* character, int column, int row);
    // The first cell, columns from 0 up and rows from 8 down, whose fighter is wanted.
    bool findCell(const std::function<bool(const BattleCharacterBase*)>& wanted, int& column, int& row) const;
    // The key moves of one frame; true when a key moved the cursor.
    bool moveByKeys();
    void playSelect() const;

    // Row by row: cell index = 9 * row + column.
    std::array<BattleCharacterBase*, TableSize * TableSize> Table{};
};

} // namespace Morva::Engine
