// The field's scheduling of script runners, the choice of event pages, the triggers and the map
// change's treatment of runners, on small maps of a scene world.
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"
#include "field/MapCharacter.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "platform/Routine.h"
#include "script/ScriptRunner.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace Morva::Test {
namespace {

using Common::Rom::Event;
using Common::Rom::Script;
using Engine::MapCharacter;
using Engine::MapScene;
using Engine::ScriptRunner;
using Trigger = Script::Trigger;
using FuncType = Script::Command::FuncType;
using State = ScriptRunner::ScriptState;

// A scene world whose scripts wait a number of frames, on one map with placed events.
struct ScriptWorld : SceneWorld {
    Common::Rom::Map* map = addMap("field", 8, 8);

    // A script of WAIT lines, each of `frames` frames.
    Script* script(Trigger trigger, int waits, int frames = 10) {
        auto s = std::make_unique<Script>();
        s->trigger = trigger;
        for (int i = 0; i < waits; ++i) {
            auto c = s->commands.add(FuncType::WAIT, 0);
            c.pushAttr(frames);
            c.pushAttr(0);
        }
        Script* raw = s.get();
        catalog.addItem(std::move(s), Common::Catalog::ALWAYS);
        return raw;
    }
    // An event with one page per script (a page's switch -1: no condition), placed at (x, z).
    Event* event(std::vector<std::pair<Script*, int>> pages, int x = 1, int z = 1, bool collidable = false) {
        auto ev = std::make_unique<Event>();
        for (auto [s, sw] : pages) {
            Event::Sheet sheet;
            sheet.script = s ? s->guId : Common::Guid{};
            sheet.collidable = collidable;
            if (sw >= 0) {
                Event::Condition c;
                c.index = sw;
                sheet.condList.push_back(c);
            }
            ev->sheetList.push_back(std::move(sheet));
        }
        Event* raw = ev.get();
        catalog.addItem(std::move(ev), Common::Catalog::ALWAYS);
        map->addEvent({{x, z}, raw->guId});
        return raw;
    }
    // A common event whose one page runs s.
    Event* commonEvent(Script* s) {
        auto ev = std::make_unique<Event>();
        Event::Sheet sheet;
        sheet.script = s->guId;
        ev->sheetList.push_back(std::move(sheet));
        Event* raw = ev.get();
        settings->commonEvents.push_back(raw->guId);
        catalog.addItem(std::move(ev), Common::Catalog::ALWAYS);
        return raw;
    }
    // Two events on (1, 1) and (2, 1), each with one page running a script of that trigger.
    std::pair<Script*, Script*> twoEvents(Trigger a, Trigger b, int waits, int frames) {
        Script* first = script(a, waits, frames);
        Script* second = script(b, waits, frames);
        event({{first, -1}}, 1, 1);
        event({{second, -1}}, 2, 1);
        return {first, second};
    }
    // The scene, entered into the map (the hero on (4, 4)) with the change run to its end.
    std::shared_ptr<MapScene> enter() {
        scene = std::make_shared<MapScene>(&game);
        changeTo(map, 4, 4);
        return scene;
    }
    // A change of the entered scene to m with the hero on (x, z), run to its end.
    void changeTo(Common::Rom::Map* m, int x = 0, int z = 0) {
        MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
        p.guid = m->guId;
        p.x = x;
        p.y = z;
        scene->ChangeMap(p);
        for (int i = 0; i < 10 && scene->isLoading; ++i)
            Platform::Scheduler::main().tickFrame(1.0f / 60);
    }
    ScriptRunner* runnerOf(const Script* s) const { return scene->runnerDic[s->guId]; }
    std::shared_ptr<MapScene> scene;
    ~ScriptWorld() {
        if (scene) scene->Reset();
        Platform::Scheduler::resetMain();
    }
};

TEST(MapSceneScripts, OfTwoAutoEventsOnlyTheFirstAdvancesUntilItEnds) {
    ScriptWorld w;
    Script* first = w.script(Trigger::AUTO, 2);
    Script* second = w.script(Trigger::AUTO, 1);
    w.event({{first, -1}}, 1, 1);
    w.event({{second, -1}}, 2, 1);
    auto scene = w.enter();
    ASSERT_FALSE(scene->isLoading);
    ScriptRunner* a = w.runnerOf(first);
    ScriptRunner* b = w.runnerOf(second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->cur, -1) << "the second runner waits while the first runs";
    for (int i = 0; i < 15; ++i)
        scene->Update();
    EXPECT_EQ(a->state, State::Running);
    EXPECT_EQ(b->cur, -1);
    for (int i = 0; i < 40 && a->state == State::Running; ++i)
        scene->Update();
    EXPECT_EQ(a->state, State::Stopped);
    scene->Update();
    EXPECT_GE(b->cur, 0) << "the second starts once the first has stopped";
}

TEST(MapSceneScripts, ParallelMovementRunnersFreezeWhileThePlayerIsLocked) {
    ScriptWorld w;
    auto [mv, bg] = w.twoEvents(Trigger::PARALLEL_MV, Trigger::PARALLEL, 3, 1);
    auto scene = w.enter();
    ScriptRunner* m = w.runnerOf(mv);
    ScriptRunner* p = w.runnerOf(bg);
    ASSERT_TRUE(m && p);
    scene->LockControl();
    const int mAt = m->cur, pAt = p->cur;
    for (int i = 0; i < 4; ++i)
        scene->Update();
    EXPECT_EQ(m->cur, mAt) << "a message or any other lock holds the movement runner";
    EXPECT_NE(p->cur, pAt) << "a background runner goes on";
    scene->UnlockControl();
    for (int i = 0; i < 4; ++i)
        scene->Update();
    EXPECT_NE(m->cur, mAt);
}

TEST(MapSceneScripts, TheLaterOfTwoMatchingPagesIsActiveAndFollowsTheSwitch) {
    ScriptWorld w;
    Script* always = w.script(Trigger::TALK, 1);
    Script* switched = w.script(Trigger::TALK, 1);
    Event* ev = w.event({{always, -1}, {switched, 7}});
    auto scene = w.enter();
    MapCharacter* chr = scene->GetMapChr(ev->guId);
    ASSERT_NE(chr, nullptr);
    EXPECT_EQ(chr->currentPage, 0) << "switch 7 is off";
    w.game.data->system->SetSwitch(7, true);
    scene->Update();
    EXPECT_EQ(chr->currentPage, 1);
    EXPECT_EQ(w.runnerOf(always), nullptr) << "a stopped runner of the old page is dropped";
    EXPECT_NE(w.runnerOf(switched), nullptr);
}

TEST(MapSceneScripts, ARunningParallelRunnerOfAChangedPageEndsWithItsLine) {
    ScriptWorld w;
    Script* loop = w.script(Trigger::PARALLEL, 2, 30);
    Event* ev = w.event({{loop, -1}, {nullptr, 3}});
    auto scene = w.enter();
    ScriptRunner* r = w.runnerOf(loop);
    ASSERT_NE(r, nullptr);
    w.game.data->system->SetSwitch(3, true);
    scene->Update();
    EXPECT_EQ(scene->GetMapChr(ev->guId)->currentPage, 1);
    EXPECT_EQ(w.runnerOf(loop), r) << "it finishes the line it is on first";
    for (int i = 0; i < 40; ++i)
        scene->Update();
    EXPECT_EQ(w.runnerOf(loop), nullptr) << "removed once its current line has completed";
}

// A touch event on the hero's path: a one-cell step starts it, a jump of two cells does not.
TEST(MapSceneScripts, OnlyAOneCellStepOfTheHeroIsATouch) {
    struct Case {
        const char* what;
        float fromX, fromZ;
        bool touched;
    };
    const Case cases[] = {{"a step", 4.5f, 3.5f, true},
                          {"a diagonal step", 3.5f, 3.5f, true},
                          {"a jump of two cells", 4.5f, 2.5f, false}};
    for (const Case& c : cases) {
        ScriptWorld w;
        Script* hit = w.script(Trigger::HIT, 1);
        w.event({{hit, -1}}, 4, 4);
        auto scene = w.enter();
        // One frame stands every character on its cell's height.
        scene->Update();
        Engine::MapEngine& engine = *scene->mapEngine;
        engine.lastPlayerX = c.fromX;
        engine.lastPlayerZ = c.fromZ;
        bool encount = false, touched = false;
        engine.checkEncountAndRunNotCollidableEvent(encount, touched);
        EXPECT_EQ(touched, c.touched) << c.what;
        EXPECT_EQ(w.runnerOf(hit)->state == State::Running, c.touched) << c.what;
    }
}

// A transfer asked for by an ordinary event keeps that event's runner on the new map; the map
// change drops the other runners and frees the interface and camera locks.
TEST(MapSceneScripts, AMapChangeKeepsTheRequestingRunnerAndFreesTheLocks) {
    ScriptWorld w;
    auto [asking, other] = w.twoEvents(Trigger::AUTO, Trigger::PARALLEL, 3, 30);
    Common::Rom::Map* next = w.addMap("next", 6, 6);
    auto scene = w.enter();
    ScriptRunner* keep = w.runnerOf(asking);
    ASSERT_NE(keep, nullptr);
    scene->ExclusionAllEvents(keep, false);
    ScriptRunner::excludedScript = keep;
    ScriptRunner::cameraControlledScript = keep;

    w.changeTo(next);
    ASSERT_FALSE(scene->isLoading);
    EXPECT_EQ(scene->map, next);
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
    EXPECT_EQ(ScriptRunner::cameraControlledScript, nullptr);
    EXPECT_EQ(scene->exclusiveRunner, nullptr);
    EXPECT_EQ(w.runnerOf(other), nullptr);
    ASSERT_EQ(w.runnerOf(asking), keep);
    EXPECT_EQ(keep->removeTrigger, ScriptRunner::RemoveTrigger::ON_EXIT);
}

// A transfer asked for by a common event keeps the runner of the event that called it, which
// finishes on the new map and is then removed; the common event's own runner stays as it is.
TEST(MapSceneScripts, ATransferFromACommonEventKeepsItsCallersRunner) {
    ScriptWorld w;
    auto [calling, other] = w.twoEvents(Trigger::AUTO, Trigger::PARALLEL, 2, 10);
    Script* common = w.script(Trigger::NONE, 3, 30);
    w.commonEvent(common);
    Common::Rom::Map* next = w.addMap("next", 6, 6);
    auto scene = w.enter();
    ScriptRunner* caller = w.runnerOf(calling);
    ScriptRunner* commonRunner = w.runnerOf(common);
    ASSERT_TRUE(caller && commonRunner);
    // The caller's EXEC hands the common event its character; the transfer holds the field.
    commonRunner->followChr = caller->mapChr;
    ASSERT_TRUE(commonRunner->Run());
    scene->ExclusionAllEvents(commonRunner, false);

    w.changeTo(next);
    ASSERT_FALSE(scene->isLoading);
    EXPECT_EQ(w.runnerOf(other), nullptr);
    ASSERT_EQ(w.runnerOf(calling), caller);
    EXPECT_EQ(caller->state, State::Running);
    EXPECT_EQ(caller->removeTrigger, ScriptRunner::RemoveTrigger::ON_EXIT);
    ASSERT_EQ(w.runnerOf(common), commonRunner);
    EXPECT_EQ(commonRunner->state, State::Running);
    EXPECT_EQ(commonRunner->removeTrigger, ScriptRunner::RemoveTrigger::NONE);

    for (int i = 0; i < 40 && w.runnerOf(calling); ++i)
        scene->Update();
    EXPECT_EQ(w.runnerOf(calling), nullptr) << "removed once it has finished on the new map";
    EXPECT_EQ(scene->playerLocked.value(), 0);
    EXPECT_EQ(w.runnerOf(common), commonRunner);
}

// Talking lists the events on the hero's cell, then those in front of it; only the first of them
// that has talk runners is talked to.
TEST(MapSceneScripts, TalkStartsTheRunnersOfTheFirstTalkableCharacterOnly) {
    struct Case {
        const char* what;
        bool talkOnCell, talkInFront;
        bool onCellRuns, inFrontRuns;
    };
    const Case cases[] = {{"both talkable", true, true, true, false},
                          {"only the one in front", false, true, false, true},
                          {"neither", false, false, false, false}};
    for (const Case& c : cases) {
        ScriptWorld w;
        // Each cell of the map stands one higher than the one before it: the event in front is
        // reached whatever the height.
        Script* onCell = w.script(c.talkOnCell ? Trigger::TALK : Trigger::HIT, 1);
        Script* inFront = w.script(c.talkInFront ? Trigger::TALK : Trigger::HIT, 1);
        onCell->ignoreHeight = inFront->ignoreHeight = true;
        w.event({{onCell, -1}}, 4, 4);
        w.event({{inFront, -1}}, 4, 5);
        auto scene = w.enter();
        scene->GetHero()->setDirection(MapCharacter::DIR_DOWN, true, false);
        scene->Update();
        EXPECT_EQ(scene->mapEngine->checkAndRunTalkableScript(), c.onCellRuns || c.inFrontRuns) << c.what;
        EXPECT_EQ(w.runnerOf(onCell)->state == State::Running, c.onCellRuns) << c.what;
        EXPECT_EQ(w.runnerOf(inFront)->state == State::Running, c.inFrontRuns) << c.what;
    }
}

// A page that starts the script its event's old page still runs: the running runner moves to a
// key of its own and ends by its removal trigger, while the new one takes the script's GUID.
TEST(MapSceneScripts, APageRestartingARunningScriptReKeysTheOldRunner) {
    using Remove = ScriptRunner::RemoveTrigger;
    struct Case {
        Trigger trigger;
        Remove removal;
        bool aliveAfterItsLine; // it goes on to the end of its script
    };
    for (const Case c : {Case{Trigger::PARALLEL, Remove::ON_COMPLETE_CURRENT_LINE, false},
                         Case{Trigger::PARALLEL_MV, Remove::ON_EXIT, true}}) {
        const int t = static_cast<int>(c.trigger);
        ScriptWorld w;
        Script* s = w.script(c.trigger, 2, 10);
        Event* ev = w.event({{s, -1}, {s, 4}});
        auto scene = w.enter();
        ScriptRunner* old = w.runnerOf(s);
        ASSERT_NE(old, nullptr) << t;
        const auto oldAlive = old->watch();
        for (int i = 0; i < 3; ++i)
            scene->Update();
        w.game.data->system->SetSwitch(4, true);
        scene->Update();
        ASSERT_EQ(scene->GetMapChr(ev->guId)->currentPage, 1) << t;
        ScriptRunner* fresh = w.runnerOf(s);
        ASSERT_TRUE(fresh && fresh != old) << t;
        EXPECT_EQ(fresh->state, State::Running) << t;
        ASSERT_TRUE(*oldAlive) << t;
        EXPECT_NE(old->key, s->guId) << t;
        EXPECT_EQ(scene->runnerDic[old->key], old) << t;
        EXPECT_EQ(old->state, State::Running) << t;
        EXPECT_EQ(old->removeTrigger, c.removal) << t;

        for (int i = 0; i < 10; ++i)
            scene->Update();
        EXPECT_EQ(*oldAlive != nullptr, c.aliveAfterItsLine) << t;
        for (int i = 0; i < 20; ++i)
            scene->Update();
        EXPECT_FALSE(*oldAlive) << t;
        EXPECT_EQ(w.runnerOf(s), fresh) << t;
    }
}

// A common event runs on every map but stands on none: it is not in the occupancy grid, not even
// at the cell (0, 0) that its position (-0.5, -0.5) truncates to.
TEST(MapSceneScripts, ACommonEventRunsButStandsOnNoCell) {
    ScriptWorld w;
    Script* tick = w.script(Trigger::PARALLEL, 1);
    w.commonEvent(tick);
    auto scene = w.enter();
    ScriptRunner* r = w.runnerOf(tick);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->state, State::Running);
    for (const auto& e : scene->mapEngine->eventHeightMap.get(0, 0))
        EXPECT_TRUE(!e.chr || !e.chr->isCommonEvent);
}

TEST(MapSceneScripts, SavedEventStatesGoBackToTheirOwnPlacements) {
    ScriptWorld w;
    Script* s = w.script(Trigger::TALK, 1);
    Event* ev = w.event({{s, -1}}, 1, 1);
    w.map->addEvent({{5, 6}, ev->guId});
    auto scene = w.enter();
    std::vector<Common::GameData::Event> saved = scene->saveEventState();
    ASSERT_EQ(saved.size(), 2u);
    saved[0].dir = MapCharacter::DIR_LEFT;
    saved[1].dir = MapCharacter::DIR_RIGHT;
    scene->loadEventState(saved);
    std::vector<MapCharacter*> placed;
    for (auto& chr : scene->mapCharList)
        if (chr->rom == ev) placed.push_back(chr.get());
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_EQ(placed[0]->getDirection(), MapCharacter::DIR_LEFT);
    EXPECT_EQ(placed[1]->getDirection(), MapCharacter::DIR_RIGHT);
    EXPECT_EQ(placed[1]->x, 5.5f);
}

} // namespace
} // namespace Morva::Test
