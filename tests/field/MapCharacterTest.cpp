// Map characters: speed levels, directions, the step rule over heights and stairs, grid steps
// with their rise and drop, free movement in sub-steps, turning, and the 2D sheet's frames, rows
// and motion sets.
#include "field/MapCharacter.h"
#include "MapWorld.h"
#include "data/resource/Character.h"
#include "field/EventHeightMap.h"
#include "host/FrameStep.h"
#include "host/adapter/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::FrameStep;
using Engine::MapCharacter;
using Engine::MapData;
using CheckResult = MapCharacter::CheckResult;
using S = MapData::STAIR_STAT;

// Passed as the stair state of a cell without a stair; real stair states go through st() because
// doCheckWalkable takes plain integers.
constexpr int NONE = -1;
int st(S s) {
    return static_cast<int>(s);
}

// Levels run from -4 to 3. Anything beyond takes the nearest end, so -9 gives the 0.0125 of level
// -4, and 7 gives the 0.3 of level 3.
TEST(MapCharacterSpeed, LevelsAreClampedToTheTable) {
    const std::pair<int, float> cases[] = {{-9, 0.0125f},   {-4, 0.0125f}, {-3, 0.025f}, {-2, 0.05f},
                                           {-1, 1.0f / 15}, {0, 0.1f},     {1, 0.15f},   {2, 0.2f},
                                           {3, 0.3f},       {7, 0.3f}};
    MapCharacter c;
    // A new character already moves at level 0's step, before any call to ChangeSpeed.
    EXPECT_FLOAT_EQ(c.mMoveStep, 0.1f);
    for (auto [level, step] : cases) {
        // The same character goes through all the levels, so each step must follow from the level
        // alone and not build on the previous step.
        c.ChangeSpeed(level);
        EXPECT_NEAR(c.mMoveStep, step, 1e-7) << level;
    }
}

// The two conversions are not inverses. Angle 0 (+Z) becomes code 1, but code 1 becomes pi:
// convertDirectionToRadian is half a turn away from the angle that convertDirectionToDigital
// reads. Feeding one into the other gives the opposite direction.
TEST(MapCharacterDirection, AnglesAndCodes) {
    const float deg = 3.1415927f / 180;
    // The cases sit on both sides of each diagonal. Exactly 45 degrees belongs to code 3, -45 to
    // code 2, and both 135 and -135 to code 0; a tenth of a degree nearer to zero gives the
    // neighbouring code.
    const std::pair<float, int> toCode[] = {{135, 0},   {-135, 0}, {180, 0}, {134.9f, 3}, {45, 3},
                                            {44.9f, 1}, {0, 1},    {-45, 2}, {-44.9f, 1}, {-134.9f, 2}};
    for (auto [a, code] : toCode)
        EXPECT_EQ(MapCharacter::convertDirectionToDigital(a * deg), code) << a;
    EXPECT_FLOAT_EQ(MapCharacter::convertDirectionToRadian(1), 3.1415927f);
    EXPECT_FLOAT_EQ(MapCharacter::convertDirectionToRadian(3), -3.1415927f / 2);
    // A code outside the table falls back to angle 0 instead of reading past the table.
    EXPECT_FLOAT_EQ(MapCharacter::convertDirectionToRadian(9), 0);
    // The longer axis decides: 0.5 along x beats 0.2 along z, so the result is +X, code 3. On a
    // tie, as in the next call, z wins and +Z gives code 1. No movement at all gives 0.
    EXPECT_EQ(MapCharacter::calcDirection(0.5f, -0.2f), 3);
    EXPECT_EQ(MapCharacter::calcDirection(-0.5f, 0.5f), 1);
    EXPECT_EQ(MapCharacter::calcDirection(0, 0), 0);

    MapCharacter c;
    EXPECT_EQ(c.getDirection(), 1);
    // With fixDirection set, a turn is ignored unless the last argument forces it. The second
    // argument makes the current vector follow at once, which is why getCurDir is already +X after
    // the forced call.
    c.fixDirection = true;
    c.setDirection(3, true, false);
    EXPECT_EQ(c.getDirection(), 1);
    c.setDirection(3, true, true);
    EXPECT_EQ(c.getDirection(), 3);
    EXPECT_FLOAT_EQ(c.getCurDir().x, 1);
    // A code outside the table changes the code and angle, not the vectors.
    c.setDirection(7, true, true);
    EXPECT_EQ(c.getDirection(), 7);
    EXPECT_FLOAT_EQ(c.getTgtDir().x, 1);
}

TEST(MapCharacterStepRule, HeightsAndStairs) {
    // css and ch are the stair state and height of the cell being left, dss and dh those of the
    // cell being entered; dx and dz are the step between them.
    struct Case {
        const char* what;
        int css, dss;
        float ch, dh;
        int dx, dz;
        CheckResult expected;
    };
    // Without a stair, even a drop of 0.05 is refused. With one on either side the height limit
    // loosens, unevenly: 1.8 up passes and 1.9 does not, while 1.9 down passes and 2 does not. The
    // direction must fit as well: POS_Z is entered from flat ground at its low edge going +Z, and
    // left going +Z onto ground one higher. A permitted step between two stairs has a result of
    // its own, so callers must accept both valid values.
    const Case cases[] = {
        {"flat, equal", NONE, NONE, 1, 1, 1, 0, CheckResult::VALID},
        {"flat, one up", NONE, NONE, 1, 2, 1, 0, CheckResult::INVALID},
        {"flat, a small step down", NONE, NONE, 1, 0.95f, 1, 0, CheckResult::INVALID},
        {"flat, one down", NONE, NONE, 2, 1, 0, 1, CheckResult::INVALID},
        {"stair, 1.9 up", st(S::POS_Z), NONE, 0, 1.9f, 0, 1, CheckResult::INVALID},
        {"stair, 1.8 up", st(S::POS_Z), NONE, 0, 1.8f, 0, 1, CheckResult::VALID},
        {"onto a stair, 2 down", NONE, st(S::NEG_Z), 2, 0, 0, 1, CheckResult::INVALID},
        {"onto a stair, 1.9 down", NONE, st(S::NEG_Z), 1.9f, 0, 0, 1, CheckResult::VALID},
        {"POS_Z +Z onto flat one up", st(S::POS_Z), NONE, 1, 2, 0, 1, CheckResult::VALID},
        {"POS_Z -Z onto flat one up", st(S::POS_Z), NONE, 1, 2, 0, -1, CheckResult::INVALID},
        {"flat +Z into POS_Z", NONE, st(S::POS_Z), 1, 1, 0, 1, CheckResult::VALID},
        {"flat -Z into POS_Z", NONE, st(S::POS_Z), 1, 1, 0, -1, CheckResult::INVALID},
        {"POS_Z -Z onto flat, equal", st(S::POS_Z), NONE, 1, 1, 0, -1, CheckResult::VALID},
        {"POS_Z over POS_Z +Z", st(S::POS_Z), st(S::POS_Z), 1, 2, 0, 1, CheckResult::VALID_SLOPE_TO_SLOPE},
        {"POS_Z over POS_Z -Z up", st(S::POS_Z), st(S::POS_Z), 1, 2, 0, -1, CheckResult::INVALID},
        {"POS_Z down POS_Z -Z", st(S::POS_Z), st(S::POS_Z), 2, 1, 0, -1, CheckResult::VALID_SLOPE_TO_SLOPE},
        {"ridge down to POS_Z", st(S::RIDGE_POSZ_POSX), st(S::POS_Z), 2, 1, 1, 0,
         CheckResult::VALID_SLOPE_TO_SLOPE},
        {"valley up to ridge", st(S::VALLEY_NEGZ_POSX), st(S::RIDGE_NEGZ_POSX), 1, 2, 0, 1,
         CheckResult::VALID_SLOPE_TO_SLOPE},
        {"diagonal, one axis enters a stair's low edge", NONE, st(S::POS_X), 1, 1, 1, 1, CheckResult::VALID},
        {"diagonal, neither axis", NONE, st(S::POS_X), 1, 1, -1, -1, CheckResult::INVALID},
        {"no move, flat to stair", NONE, st(S::POS_X), 1, 1, 0, 0, CheckResult::INVALID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapCharacter::doCheckWalkable(c.css, c.dss, c.ch, c.dh, c.dx, c.dz), c.expected) << c.what;
}

// Gives each test a mounted world with an 8 x 8 map, but does not load it: a test first shapes the
// terrain and then calls load, so that the drawer knows the changed heights.
class MapCharacterWalk : public testing::Test {
protected:
    void SetUp() override {
        map = w.addMap(8, 8);
        w.mount();
    }
    MapWorld w;
    MapWorld::Map* map = nullptr;
};

TEST_F(MapCharacterWalk, GridStepsRefuseBlockedCellsAndOtherCharacters) {
    map->setTerrainHeight(3, 2, 2);
    w.load(*map);
    MapCharacter c;
    c.setPosition(2, 2);
    // setPosition is given just the cell, so y is set by hand to the ground height of 1. The step
    // rule compares heights, and a wrong y would refuse steps for another reason than the one
    // tested.
    c.y = 1;
    // A cell one level up, and one outside the map.
    EXPECT_FALSE(c.Walk(1, 0, true, &w.drawer, nullptr, false, false));
    // The refused step has still turned the character toward +X, while x stays at the centre of
    // cell 2.
    EXPECT_EQ(c.getDirection(), 3);
    EXPECT_FLOAT_EQ(c.x, 2.5f);
    c.setPosition(0, 2);
    EXPECT_FALSE(c.Walk(-1, 0, true, &w.drawer, nullptr, false, false));

    // A collidable character standing in the way raises that cell's collision height.
    MapCharacter other;
    other.setPosition(1, 2);
    other.y = 1;
    Engine::EventHeightMap objects(8, 8);
    // The entry gives the cell a collision height of 2.5. Seen from y = 1 that is a rise of 1.5,
    // which flat ground refuses.
    objects.add(1, 2, {2.5f, true, &other});
    // checkWalkable takes the step by reference and zeroes a blocked axis, so it needs variables,
    // and dx must be set again before the next call.
    int dx = 1, dz = 0;
    c.setPosition(0, 2);
    EXPECT_EQ(MapCharacter::checkWalkable(&c, dx, dz, &w.drawer, &objects, false, true),
              CheckResult::INVALID);
    EXPECT_EQ(dx, 0);
    dx = 1;
    // With the last argument false, the same entry no longer blocks the cell.
    EXPECT_EQ(MapCharacter::checkWalkable(&c, dx, dz, &w.drawer, &objects, false, false), CheckResult::VALID);
    EXPECT_TRUE(c.Walk(1, 0, false, &w.drawer, &objects, false, false));
    // The logical position jumps to the target cell at once. offsetX holds the distance still to
    // be played, here a full cell back, and runs to zero during the step.
    EXPECT_FLOAT_EQ(c.x, 1.5f);
    EXPECT_FLOAT_EQ(c.offsetX, -1);
    // A new step waits for the one playing.
    EXPECT_FALSE(c.Walk(1, 0, false, &w.drawer, &objects, false, false));
}

TEST_F(MapCharacterWalk, AWholeLevelUpRisesFirstAndALevelDownDropsLast) {
    map->setTerrainHeight(3, 2, 2);
    w.load(*map);
    // A fixed frame time keeps the number of frames a step takes independent of the machine.
    FrameStep::setElapsed(1.0f / 60);
    MapCharacter c;
    c.setPosition(2, 2);
    // One update without movement sets y to the height of the terrain under the character.
    c.Update(&w.drawer, 0, false);
    EXPECT_FLOAT_EQ(c.y, 1);
    // Forced, as a script's move through heights is.
    ASSERT_TRUE(c.Walk(1, 0, false, &w.drawer, nullptr, true, false));
    // As with x, y takes the target height immediately, and the offset of -1 keeps the shown
    // height at 1 until the rise has played.
    EXPECT_FLOAT_EQ(c.y, 2);
    EXPECT_FLOAT_EQ(c.offsetY, -1);
    // The phases the step plays through, frame by frame: rise, walk, drop (or remainder).
    auto phases = [&] {
        std::string seen;
        // The limit of 40 frames turns a step that never ends into a failed check below instead of
        // a hanging test.
        for (int frame = 0; frame < 40 && c.IsMoving(); ++frame) {
            const char phase = c.offsetY < 0 ? 'r' : (c.offsetX != 0 ? 'w' : 'd');
            // Equal neighbouring phases are merged, so "rrrwwd" is kept as "rwd" and the result
            // does not depend on how many frames each phase takes.
            if (seen.empty() || seen.back() != phase) seen.push_back(phase);
            c.Update(&w.drawer, 0, false);
        }
        return seen;
    };
    EXPECT_EQ(phases(), "rwd");
    EXPECT_FALSE(c.IsMoving());

    // Going down, offsetY is +1 and stays so during the walk: the character keeps its old height
    // until it has left the edge, then drops.
    ASSERT_TRUE(c.Walk(-1, 0, false, &w.drawer, nullptr, true, false));
    EXPECT_FLOAT_EQ(c.y, 1);
    EXPECT_FLOAT_EQ(c.offsetY, 1);
    EXPECT_EQ(phases(), "wd");
}

TEST_F(MapCharacterWalk, FreeMovementRunsInSubStepsAndDropsBlockedAxes) {
    // Cell (1, 2) becomes a wall two levels above the ground the character stands on.
    map->setTerrainHeight(1, 2, 3);
    w.load(*map);
    MapCharacter c;
    c.setPosition(0, 2);
    c.x = 0.3f;
    c.y = 1;
    // Three sub-steps of 0.2333: the first fits before the wall at x = 1, the others do not (one
    // step of 0.7, or two of 0.35, would give 0 or 0.35).
    BrisalMath::Vector2 moved = c.Walk(0.7f, 0.0f, true, &w.drawer, nullptr, false, false, nullptr);
    // The first sub-step ends at x = 0.5333. The second would end at 0.7667, which is still short
    // of the wall, so a margin around the character counts, not just its centre.
    EXPECT_NEAR(moved.x, 0.7f / 3, 1e-5);
    EXPECT_EQ(c.getDirection(), 3);

    // Along the wall the blocked axis is dropped; a move that is no number is none.
    c.setPosition(0, 2);
    // From the cell's centre the move would reach x = 0.78, too close to the wall, so x gives
    // nothing while z takes its full 0.2. The returned vector's y is the movement along z.
    moved = c.Walk(0.28f, 0.2f, false, &w.drawer, nullptr, false, false, nullptr);
    EXPECT_FLOAT_EQ(moved.x, 0);
    EXPECT_FLOAT_EQ(moved.y, 0.2f);
    // Compared exactly afterwards, since a single NaN or infinity added to the position would
    // spoil every later calculation with it.
    const float x = c.x, z = c.z;
    moved = c.Walk(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), false,
                   &w.drawer, nullptr, false, false, nullptr);
    EXPECT_EQ(moved.x, 0);
    EXPECT_EQ(moved.y, 0);
    EXPECT_EQ(c.x, x);
    EXPECT_EQ(c.z, z);

    // Held 0.3 inside the map's edge.
    c.setPosition(0, 0);
    // From the centre at 0.5 the move would end at 0.25 on both axes, so each is held at 0.3.
    c.Walk(-0.25f, -0.25f, false, &w.drawer, nullptr, false, false, nullptr);
    EXPECT_FLOAT_EQ(c.x, 0.3f);
    EXPECT_FLOAT_EQ(c.z, 0.3f);
}

TEST(MapCharacterTurn, AnOppositeTargetTurnsEighteenDegreesAFrameUntilReached) {
    FrameStep::setElapsed(1.0f / 60);
    MapCharacter c;
    c.setDirection(0, true, true);
    // With the second argument false the call sets just the target; the current vector stays at -Z
    // and update() turns it.
    c.setDirection(1, false, false);
    c.update();
    // atan2 with x first measures the angle about y from +Z, so +Z is 0 and -Z is pi.
    const float turned = std::atan2(c.getCurDir().x, c.getCurDir().z);
    // From -Z (angle pi) by -0.31415927 about y.
    EXPECT_NEAR(std::remainder(turned - 3.1415927f, 2 * 3.1415927f), -0.31415927f, 1e-5);
    int frames = 0;
    while (c.IsRotating() && frames < 100) {
        c.update();
        ++frames;
    }
    // Fewer than 100 means the loop ended because the turn did, not because of its limit.
    EXPECT_LT(frames, 100);
    EXPECT_NEAR(c.getCurDir().z, 1, 1e-3);
}

TEST(MapCharacterSheet, FramesRowsAndMotionSets) {
    using Set = Common::Resource::Character2DAnimSet;
    Set reverse;
    reverse.animationFrame = 3;
    reverse.animationType = Set::AnimationType::ANIMTYPE_REVERSE;
    MapCharacter c;
    // The character keeps a pointer to the set, so the set must outlive its use here.
    c.now2dMotion = &reverse;
    std::vector<int> seen{c.iX};
    for (int i = 0; i < 6; ++i) {
        c.advance2dFrame();
        seen.push_back(c.iX);
    }
    // Reversing does not show the end frames twice: three frames give a cycle of four, 0, 1, 2, 1.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 1, 0, 1, 2}));

    Set single = reverse;
    single.animationType = Set::AnimationType::ANIMTYPE_SINGLE;
    c.now2dMotion = &single;
    // The previous run left iX on the last frame, so it is reset. Five advances are more than the
    // two needed, which shows that a single run stops on frame 2.
    c.iX = 0;
    for (int i = 0; i < 5; ++i)
        c.advance2dFrame();
    EXPECT_EQ(c.iX, 2);

    // The row follows the camera's yaw: turned once per quarter, halves to even.
    EXPECT_EQ(MapCharacter::billboardRow(0, 90), 3);
    EXPECT_EQ(MapCharacter::billboardRow(0, 0), 0);
    EXPECT_EQ(MapCharacter::billboardRow(1, 180), 0);
    EXPECT_EQ(MapCharacter::billboardRow(2, -90), 1);
    // 45 degrees is half a quarter and rounds to 0, leaving row 2; 135 degrees is one and a half
    // and rounds to 2, which turns row 2 into the opposite row 3.
    EXPECT_EQ(MapCharacter::billboardRow(2, 45), 2);
    EXPECT_EQ(MapCharacter::billboardRow(2, 135), 3);
    // A yaw this large gives a count of quarters that no integer can hold; it must act as no turn
    // at all and not give a row outside the sheet.
    EXPECT_EQ(MapCharacter::billboardRow(3, 1e30f), MapCharacter::billboardRow(3, 0));

    Common::Resource::Character sheet;
    Set walk;
    walk.name = "Walk";
    sheet.subItemList.push_back(walk);
    c.character = &sheet;
    EXPECT_TRUE(c.contains2dMotion("Walk"));
    EXPECT_FALSE(c.contains2dMotion("walk"));
    EXPECT_TRUE(c.contains2dMotion(""));

    // Asking for "walk" finds the set "Walk" by its lower-cased name; "Walk" does not find "walk".
    MapCharacter walker;
    walker.ChangeGraphic(&sheet, nullptr);
    ASSERT_TRUE(walker.isBillboard());
    // After ChangeGraphic the sheet itself is the current motion, until playMotion finds a set of
    // the requested name.
    EXPECT_EQ(walker.now2dMotion, &sheet);
    walker.playMotion("walk", 0);
    ASSERT_NE(walker.now2dMotion, nullptr);
    EXPECT_EQ(walker.now2dMotion->name, "Walk");
    sheet.subItemList[0].name = "walk";
    walker.ChangeGraphic(&sheet, nullptr);
    walker.playMotion("Walk", 0);
    // A name that is not found leaves the sheet itself playing, yet currentMotion still records
    // what was asked for.
    EXPECT_EQ(walker.now2dMotion, &sheet);
    EXPECT_EQ(walker.currentMotion, "Walk");
}

TEST(MapCharacterGraphic, ModelsAndParticlesThatDoNotLoadShowTheBoxAndPathsStayInTheResources) {
    MapWorld w;
    w.mount();
    // A real model on the disk, outside the game: reached by an absolute path or by climbing out
    // of the resource folder, it is not opened.
    const std::string outside = std::string(MORVA_TEST_OUTPUT_DIR) + "/outside_model.fbx";
    // The source is a model that exists, so a null instance below comes from refusing the path and
    // not from an absent file. Overwriting lets the test run repeatedly.
    std::filesystem::copy_file(std::string(MORVA_TEST_BINARY_DIR) + "/demo/res/character/3d/hero/hero.fbx",
                               outside, std::filesystem::copy_options::overwrite_existing);
    // Twenty levels up are meant to pass the root of the disk, where further ".." stay put, so the
    // absolute path appended later is reached from any usual working folder.
    std::string climb = "assets/resources/";
    for (int i = 0; i < 20; ++i)
        climb += "../";
    const std::string paths[] = {"assets/resources/res/character/3d/none/none.fbx", outside, climb + outside,
                                 "assets/resources/res/../../../outside.ptcl", "/etc/hosts.ptcl"};
    for (const std::string& path : paths) {
        Common::Resource::Character graphic;
        graphic.path = path;
        MapCharacter c;
        c.ChangeGraphic(&graphic, &w.drawer);
        EXPECT_EQ(c.getModelInstance(), nullptr) << path;
        EXPECT_EQ(c.ptcl, nullptr) << path;
        // With neither model nor particle loaded, the character falls back to the box, which is
        // also why draw returns true below.
        EXPECT_NE(c.mTentativeBox, nullptr) << path;
        BrisalGfx::Render render;
        bool drawn = false;
        EXPECT_NO_THROW(drawn = c.draw(render)) << path;
        EXPECT_TRUE(drawn) << path;
        // Hiding wins over the box: draw then reports that nothing was drawn.
        c.setHide(MapCharacter::BY_EVENT);
        EXPECT_FALSE(c.draw(render));
    }
}

TEST(MapCharacterMotionFiles, NameAndLoopingComeFromTheFileName) {
    // The name is what follows the last underscore, without folder and extension. The "o" part
    // before it marks a motion that plays once; without that part the motion loops.
    EXPECT_EQ(MapCharacter::motionNameOf("res/hero/motion/hero_o_attack.fbx"), "attack");
    EXPECT_FALSE(MapCharacter::motionLoops("res/hero/motion/hero_o_attack.fbx"));
    EXPECT_EQ(MapCharacter::motionNameOf("hero_walk.fbx"), "walk");
    EXPECT_TRUE(MapCharacter::motionLoops("hero_walk.fbx"));
}

} // namespace
} // namespace Morva::Test
