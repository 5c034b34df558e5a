// The cursor over the fighters: where heroes and monsters are placed (given positions held inside
// the grid), where the cursor starts, how the keys move it over gaps, and touch picking by the
// camera's ray against the figures a test places.
#include "BattleTestSupport.h"

#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/CommandTargetSelecter.h"
#include "host/Graphics.h"
#include "host/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace Morva::Test {
namespace {

using BrisalMath::Matrix4;
using BrisalMath::Vector2;
using BrisalMath::Vector3;
using Arrangement = BattleEnemyData::MonsterArrangementType;
using K = Input::KeyStates;

struct Cell {
    int column, row;
    friend bool operator==(const Cell&, const Cell&) = default;
};

Cell cellOf(const CommandTargetSelecter& s, const BattleCharacterBase* c) {
    Cell cell{-1, -1};
    s.GetTableIndex(c, cell.column, cell.row);
    return cell;
}
Cell cursor(const CommandTargetSelecter& s) {
    return {s.horizontalIndex, s.verticalIndex};
}

TEST(CommandTargetSelecter, HeroesAndMonstersTakeTheirCellsAndGivenPositionsStayInsideTheGrid) {
    CommandTargetSelecter s;
    BattlePlayerData heroes[5];
    for (int i = 0; i < 5; ++i)
        heroes[i].viewIndex = i;
    for (bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "2D" : "3D");
        s.Clear();
        s.isBattle2D = flat;
        for (auto& h : heroes)
            s.AddPlayer(&h);
        const Cell expected2D[] = {{0, 0}, {2, 0}, {0, 2}, {2, 2}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(cellOf(s, &heroes[i]), (flat ? expected2D[i] : Cell{i, 0})) << i;
        EXPECT_EQ(s.Count(), 4) << "a fifth place is not placed";
    }

    const struct {
        Arrangement spot;
        BattleEnemyData::Point pos;
        Cell cell;
    } monsters[] = {
        {Arrangement::BackLeft, {}, {0, 0}},
        {Arrangement::BackCenter, {}, {1, 0}},
        {Arrangement::BackRight, {}, {2, 0}},
        {Arrangement::MiddleLeft, {}, {0, 1}},
        {Arrangement::MiddleCenter, {}, {1, 1}},
        {Arrangement::MiddleRight, {}, {2, 1}},
        {Arrangement::ForwardLeft, {}, {0, 2}},
        {Arrangement::ForwardCenter, {}, {1, 2}},
        {Arrangement::ForwardRight, {}, {2, 2}},
        {Arrangement::Manual, {0, 0}, {4, 4}},
        {Arrangement::Manual, {-4, 4}, {0, 8}},
        {Arrangement::Manual, {3, -2}, {7, 2}},
        // Positions from scripts and test arguments are not bounded.
        {Arrangement::Manual, {10, -7}, {8, 0}},
        {Arrangement::Manual, {-100000, 2000000}, {0, 8}},
    };
    for (const auto& row : monsters) {
        BattleEnemyData m;
        m.arrangmentType = row.spot;
        m.pos = row.pos;
        s.Clear();
        s.AddMonster(&m);
        EXPECT_EQ(cellOf(s, &m), row.cell) << int(row.spot) << " " << row.pos.x << "," << row.pos.y;
        EXPECT_EQ(s.All(), std::vector<BattleCharacterBase*>{&m});
    }

    // A later fighter on a taken cell replaces the earlier one.
    BattleEnemyData a, b;
    a.arrangmentType = b.arrangmentType = Arrangement::MiddleCenter;
    s.Clear();
    s.AddBattleCharacter(&a);
    s.AddBattleCharacter(&b);
    EXPECT_EQ(s.All(), std::vector<BattleCharacterBase*>{&b});
}

TEST(CommandTargetSelecter, TheCursorStartsInTheFirstColumnFromItsLowestRow) {
    CommandTargetSelecter s;
    BattlePlayerData heroes[4];
    for (int i = 0; i < 4; ++i) {
        heroes[i].viewIndex = i;
        s.AddPlayer(&heroes[i]);
    }
    s.ResetSelect();
    EXPECT_EQ(s.CurrentSelectCharacter(), &heroes[2]);
    s.SetSelect(&heroes[1]);
    EXPECT_EQ(cursor(s), (Cell{2, 0}));
    BattlePlayerData stranger;
    s.SetSelect(&stranger);
    EXPECT_EQ(cursor(s), (Cell{2, 0})) << "a fighter not held leaves the cursor";

    s.Clear();
    EXPECT_EQ(cursor(s), (Cell{2, 0})) << "clearing keeps the cursor";
    EXPECT_EQ(s.CurrentSelectCharacter(), nullptr);
    s.ResetSelect();
    EXPECT_EQ(cursor(s), (Cell{0, 0}));
}

class CursorKeys : public ::testing::Test {
protected:
    void SetUp() override { Input::Initialize(nullptr); }
    void TearDown() override { Input::reset(); }
    // Monsters at the given cells (as given positions), cursor on the first.
    void place(std::initializer_list<Cell> cells) {
        for (const Cell& c : cells) {
            auto& m = monsters.emplace_back(std::make_unique<BattleEnemyData>());
            m->arrangmentType = Arrangement::Manual;
            m->pos = {c.column - 4, c.row - 4};
            selector.AddMonster(m.get());
        }
        selector.SetSelect(monsters.front().get());
    }
    Cell press(K keys) {
        Input::ChangeInput(keys);
        EXPECT_FALSE(selector.InputUpdate()) << "keys never confirm";
        Input::ChangeInput(K::NONE);
        return cursor(selector);
    }
    CommandTargetSelecter selector;
    std::vector<std::unique_ptr<BattleEnemyData>> monsters;
};

TEST_F(CursorKeys, KeysMoveToTheNearestFighterOrJumpToTheNextRowOrColumnHoldingOne) {
    const struct {
        const char* what;
        std::initializer_list<Cell> fighters; // the cursor starts on the first
        K keys;
        Cell end;
    } rows[] = {
        {"right skips an empty cell of the row", {{0, 1}, {3, 1}}, K::RIGHT, {3, 1}},
        {"right with none in the row: the next column's top fighter",
         {{0, 1}, {2, 3}, {2, 0}},
         K::RIGHT,
         {2, 0}},
        {"left with none in the row: the column's top fighter", {{4, 4}, {1, 6}, {1, 2}}, K::LEFT, {1, 2}},
        {"left at column 0 stays", {{0, 4}, {0, 0}}, K::LEFT, {0, 4}},
        {"up in the column", {{2, 5}, {2, 1}}, K::UP, {2, 1}},
        {"up with none in the column: the row's leftmost", {{2, 5}, {6, 3}, {4, 3}}, K::UP, {4, 3}},
        {"down with none in the column: the row's leftmost", {{2, 1}, {7, 6}, {5, 6}}, K::DOWN, {5, 6}},
        {"nothing further down stays", {{2, 8}, {0, 0}}, K::DOWN, {2, 8}},
        // Each key goes on from where the one before it left the cursor; once a key has moved
        // it, the later keys do not jump to other rows or columns.
        {"left then up in one frame", {{3, 3}, {1, 3}, {1, 0}}, K::LEFT | K::UP, {1, 0}},
        {"left then right comes back along the row", {{3, 3}, {1, 3}, {5, 0}}, K::LEFT | K::RIGHT, {3, 3}},
        {"right moved it: down stays in its column", {{0, 0}, {1, 0}, {4, 5}}, K::RIGHT | K::DOWN, {1, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        selector.Clear();
        monsters.clear();
        place(row.fighters);
        EXPECT_EQ(press(row.keys), row.end);
    }
}

// A stage of the test's own: a camera looking down -z from z = 10 and figures at given places.
struct TestStage : BattleFigureSource {
    Matrix4 viewProjection() const override {
        // lookat's z axis points at its target and the projection looks down -z: aim it away.
        const Matrix4 view = Matrix4::inverse(Matrix4::lookat({0, 0, 10}, {0, 0, 20}, {0, 1, 0}));
        const Matrix4 projection = Matrix4::perspectiveFOV(0.8f, 960.0f / 540.0f, 0.1f, 100.0f);
        return projection * view;
    }
    std::optional<BattleFigure> figureOf(const BattleCharacterBase* c) const override {
        auto it = figures.find(c);
        if (it == figures.end()) return std::nullopt;
        return it->second;
    }
    // A model whose pick box (0.01 x 0.02 x 0.01 about (0, 0.01, 0)) is scaled by s and moved.
    void model(const BattleCharacterBase* c, Vector3 at, float s = 100) {
        Matrix4 m = Matrix4::translate(at.x, at.y, at.z);
        Matrix4 scale;
        scale.m[0] = scale.m[5] = scale.m[10] = s;
        figures[c] = BattleFigure{m * scale, {}};
    }
    // Where a world point shows on the canvas.
    Vector2 canvasOf(Vector3 p) const {
        const auto clip = viewProjection() * p;
        return {(clip.x / clip.w + 1) / 2 * 960, (1 - clip.y / clip.w) / 2 * 540};
    }
    std::map<const BattleCharacterBase*, BattleFigure> figures;
};

TEST(CommandTargetSelecter, ATapPicksTheFigureTheCameraRayMeetsFirstAndASecondTapConfirms) {
    TestStage stage;
    CommandTargetSelecter s;
    s.bind(nullptr, &stage);
    EXPECT_FALSE(s.isBattle2D);
    BattleEnemyData left, right, behind, flat;
    left.arrangmentType = Arrangement::BackLeft;
    right.arrangmentType = Arrangement::BackRight;
    behind.arrangmentType = Arrangement::BackCenter; // scanned before the right one
    flat.arrangmentType = Arrangement::MiddleCenter;
    for (auto* m : {&left, &right, &behind, &flat})
        s.AddMonster(m);
    stage.model(&left, {-3, 0, 0});
    stage.model(&right, {3, 0, 0});
    // Behind the right one as the camera sees it: the right one hides most of it.
    stage.model(&behind, {4.2f, 0, -4}, 200);
    // A billboard whose quad covers the screen's left third.
    stage.figures[&flat] = BattleFigure{std::nullopt, [](Vector2 p) { return p.x < 320; }};
    s.ResetSelect();
    ASSERT_EQ(s.CurrentSelectCharacter(), &left);

    const Vector2 onRight = stage.canvasOf({3, 1, 0});
    EXPECT_EQ(s.pickAt(onRight), &right);
    EXPECT_FALSE(s.touchSelect(onRight)) << "the first tap moves the cursor";
    EXPECT_EQ(s.CurrentSelectCharacter(), &right);
    EXPECT_TRUE(s.touchSelect(onRight)) << "a second tap on it confirms";

    // The left model's box is also inside the billboard's quad: the grid is scanned row by row
    // and the model's row comes first.
    EXPECT_EQ(s.pickAt(stage.canvasOf({-3, 1, 0})), &left);
    EXPECT_EQ(s.pickAt(Vector2(100, 500)), &flat) << "the billboard";
    EXPECT_EQ(s.pickAt(Vector2(480, 500)), nullptr) << "nothing there";
    EXPECT_EQ(s.pickAt(stage.canvasOf({5, 3.5f, -4})), &behind) << "where the nearer box does not hide it";
    EXPECT_FALSE(s.touchSelect(Vector2(480, 500)));
    EXPECT_EQ(s.CurrentSelectCharacter(), &right) << "a tap on nothing leaves the cursor";

    CommandTargetSelecter flatScreen;
    flatScreen.AddMonster(&left);
    EXPECT_EQ(flatScreen.pickAt(onRight), nullptr) << "no stage, no picking";
}

} // namespace
} // namespace Morva::Test
