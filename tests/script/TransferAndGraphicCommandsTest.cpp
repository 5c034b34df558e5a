// The player's transfers and the graphic commands on the fake field: a transfer on the map the
// hero stands on places it at once, one to another map reserves the change with the interface
// held; GRAPHIC changes this event's figure, PLGRAPHIC a hero's and rebuilds the hero's line
// only when the shown graphic changes.
#include "script/FakeScriptContext.h"

#include "data/rom/Hero.h"
#include "data/rom/Map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;
using CameraMode = Engine::FieldSeam::CameraMode;

// Fixture with two maps, the hero standing on the first. Tests start a runner and then drive it
// themselves, with Update() for that runner alone or with field.frame() where several runners have
// to take their turns.
class Transfer : public testing::Test {
protected:
    Transfer() {
        here = addMap();
        there = addMap();
        field.mapGuid = here;
    }
    // The locks are static members of ScriptRunner and some tests set them by hand, so they are
    // cleared before the next test.
    void TearDown() override { ScriptRunner::resetStatics(); }

    // With an event given, the new map also lists it as placed there, which is how a transfer can
    // find a map from the event that runs it.
    Common::Guid addMap(const Common::Guid& placedEvent = {}) {
        auto& m = field.addRecord<Common::Rom::Map>();
        if (!placedEvent.isEmpty()) {
            Common::Rom::Map::EventRef e;
            e.guId = placedEvent;
            m.addEvent(e);
        }
        return m.guId;
    }
    // Starts the runner without running a line, so the test can still arrange what the first pass
    // will meet.
    ScriptRunner& start(const std::vector<Line>& lines, Engine::MapCharacter* chr = nullptr) {
        ScriptRunner& r = field.add(Trigger::NONE, lines, chr);
        r.Run();
        return r;
    }
    FakeScriptContext::Character& hero() { return FakeScriptContext::of(field.heroChr); }

    FakeScriptContext field;
    Common::Guid here, there;
};

TEST_F(Transfer, OnItsOwnMapTheHeroIsPlacedAtOnceWithoutTheLockOrAMapChange) {
    struct Case {
        std::string name;
        std::vector<AttrValue> attrs;
        CameraMode mode;
        int dir;
        int viewResets;
    };
    // The attributes are map, two cell coordinates and an optional facing. Cells 3 and 4 put the
    // hero in the middle, at 3.5 and 4.5. The facing is one higher than the direction: 3 gives 2,
    // 4 gives 3 and 1 gives 0. The view camera is reset in first person alone.
    const std::vector<Case> cases{
        {"own map, facing left", {here, 3, 4, 3}, CameraMode::NORMAL, 2, 0},
        {"own map, no facing", {here, 3, 4}, CameraMode::NORMAL, 1, 0},
        {"own map in first person", {here, 3, 4, 1}, CameraMode::VIEW, 0, 1},
        {"a GUID naming no map, from the hero", {Common::Guid::NewGuid(), 3, 4, 4}, CameraMode::NORMAL, 3, 0},
    };
    for (const Case& c : cases) {
        // The cases share one field, so what the case before left on the hero, the camera and the
        // followers is put back first.
        hero() = FakeScriptContext::Character{};
        field.cameraMode = c.mode;
        field.viewCameraResets = 0;
        field.followerCalls.clear();
        // The WAIT keeps the runner from ending, so that its current line can show how far the one
        // pass came.
        ScriptRunner& r = start({{F::PLMOVE, 0, c.attrs}, {F::WAIT, 0, {5, 0}}});
        r.Update();
        EXPECT_EQ(r.curLine, 1) << c.name << ": goes on in the same pass";
        EXPECT_FALSE(field.isMapChangeReserved()) << c.name;
        EXPECT_EQ(ScriptRunner::excludedScript, nullptr) << c.name;
        EXPECT_EQ(hero().x, 3.5f) << c.name;
        EXPECT_EQ(hero().z, 4.5f) << c.name;
        EXPECT_EQ(hero().dir, c.dir) << c.name;
        EXPECT_EQ(field.viewCameraResets, c.viewResets) << c.name;
        EXPECT_EQ(field.followerCalls, (std::vector<std::string>{"clearPosLogList"})) << c.name;
    }
}

TEST_F(Transfer, ToAnotherMapItReservesTheChangeWithTheInterfaceHeldAndFacesTheHeroAfterIt) {
    field.cameraMode = CameraMode::VIEW;
    // This runner is added first, and its message has the interface when the transfer is tried in
    // the same frame.
    ScriptRunner& holder = start({{F::MESSAGE, 0, {"busy", 0}}});
    ScriptRunner& r = start({{F::PLMOVE, 0, {there, 7, 8, 2}}, {F::WAIT, 0, {5, 0}}});
    field.frame();
    EXPECT_FALSE(field.isMapChangeReserved()) << "retries while the interface is held";
    field.CloseMessageWindow();
    // One frame is enough: the holder ends after its window was closed, and the waiting transfer
    // gets the lock and reserves the change.
    field.frame();
    ASSERT_TRUE(field.isMapChangeReserved());
    EXPECT_EQ(field.reservedMap, there);
    EXPECT_EQ(field.reservedX, 7);
    EXPECT_EQ(field.reservedY, 8);
    EXPECT_EQ(ScriptRunner::excludedScript, &r);
    EXPECT_EQ(field.exclusiveRunner, &r);
    EXPECT_TRUE(field.exclusiveInverse) << "the other runners keep running";
    EXPECT_EQ(hero().x, 0.5f) << "not placed on this map";
    EXPECT_EQ(holder.state, State::Stopped);

    // The change (as the field makes it) frees the lock; the runner's next poll faces the hero.
    ScriptRunner::excludedScript = nullptr;
    r.Update();
    // Facing 2 gives direction 1. The camera reset also comes now, after the change, because the
    // mode is VIEW.
    EXPECT_EQ(hero().dir, 1);
    EXPECT_EQ(field.viewCameraResets, 1);
    EXPECT_EQ(r.curLine, 1);
}

TEST_F(Transfer, AGuidNamingNoMapGoesToTheMapThatPlacesTheEvent) {
    const Common::Guid event = Common::Guid::NewGuid();
    const Common::Guid home = addMap(event);
    Engine::MapCharacter* chr = field.addCharacter(FakeScriptContext::event(event));
    // The GUID is unknown, so the map is looked up by the event of chr. That is home and not the
    // map the hero stands on, which makes it a reserved change.
    start({{F::PLMOVE, 0, {Common::Guid::NewGuid(), 1, 2}}}, chr);
    field.frame();
    EXPECT_EQ(field.reservedMap, home);
    ScriptRunner& few = start({{F::PLMOVE, 0, {there, 1}}});
    // Both leftovers of the first transfer must go. The old reservation would make the check below
    // fail, and a held lock could stop the second transfer for a reason other than its two
    // attributes.
    field.reservedMap = {};
    ScriptRunner::excludedScript = nullptr;
    few.Update();
    EXPECT_FALSE(field.isMapChangeReserved()) << "fewer than three attributes do nothing";
}

// ---- Graphics ----

class Graphic : public testing::Test {
protected:
    void TearDown() override { ScriptRunner::resetStatics(); }
    // Starts a runner and gives it a single pass, which is enough for commands that finish at
    // once.
    ScriptRunner& run(const std::vector<Line>& lines, Engine::MapCharacter* chr = nullptr) {
        ScriptRunner& r = field.add(Trigger::NONE, lines, chr);
        r.Run();
        r.Update();
        return r;
    }
    FakeScriptContext field;
    // Its initializer uses field, so it has to stay declared after it: members are initialized in
    // the order of their declaration.
    Engine::MapCharacter* npc = field.addCharacter(FakeScriptContext::at(2, 2));
};

TEST_F(Graphic, GraphicChangesThisEventsFigureAndPlaysTheMotion) {
    const Common::Guid figure = Common::Guid::NewGuid();
    run({{F::GRAPHIC, 0, {figure, std::string("bow")}}}, npc);
    EXPECT_EQ(FakeScriptContext::of(npc).graphic, figure);
    EXPECT_EQ(FakeScriptContext::of(npc).motions, (std::vector<std::string>{"bow"}));
    // The same figure again and no motion: neither the change counter nor the list of motions may
    // grow.
    run({{F::GRAPHIC, 0, {figure}}}, npc);
    EXPECT_EQ(field.graphicChanges, 1) << "the figure it shows already stays";
    EXPECT_EQ(FakeScriptContext::of(npc).motions.size(), 1u) << "no motion without a second attribute";
    run({{F::GRAPHIC, 0, {}}}, npc);
    EXPECT_EQ(FakeScriptContext::of(npc).graphic, figure) << "nothing without an attribute";
}

TEST_F(Graphic, PlGraphicRecordsTheHerosLooksAndRebuildsTheLineOnlyForANewGraphic) {
    Common::Rom::Hero* hero = &field.addRecord<Common::Rom::Hero>();
    const Common::Guid face = Common::Guid::NewGuid(), figure = Common::Guid::NewGuid();
    // The attributes are the hero, the face, the figure and the motion. The looks are recorded in
    // the party under the hero's GUID, apart from what the figure on the map shows.
    run({{F::PLGRAPHIC, 0, {hero->guId, face, figure, std::string("cheer")}}});
    const auto* changed = field.party().changedHeroGraphic.find(hero->guId);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->face, face);
    EXPECT_EQ(changed->model, figure);
    EXPECT_EQ(field.heroRefreshes, 1) << "the hero showed no graphic";
    EXPECT_EQ(field.partyFaceRefreshes, 1);
    EXPECT_EQ(FakeScriptContext::of(field.heroChr).motions, (std::vector<std::string>{"cheer"}));

    // Set by hand, so that the next command finds its graphic already on the hero.
    FakeScriptContext::of(field.heroChr).graphic = figure;
    run({{F::PLGRAPHIC, 0, {hero->guId, face, figure, std::string("")}}});
    EXPECT_EQ(field.heroRefreshes, 1) << "the hero shows that graphic already";
    // The faces are refreshed even when the line is not rebuilt, as a face can change while the
    // figure stays.
    EXPECT_EQ(field.partyFaceRefreshes, 2);

    // Both commands name a new figure, so either would raise the rebuild count if it were
    // accepted. The first names a hero without a record, the second leaves out the motion.
    run({{F::PLGRAPHIC, 0, {Common::Guid::NewGuid(), face, Common::Guid::NewGuid(), std::string("")}}});
    run({{F::PLGRAPHIC, 0, {hero->guId, face, Common::Guid::NewGuid()}}});
    EXPECT_EQ(field.heroRefreshes, 1) << "no hero record, or fewer than four attributes: nothing";
    EXPECT_EQ(field.partyFaceRefreshes, 2);
}

} // namespace
} // namespace Morva::Test
