/*
 * Checks the scene tree and the SceneManager that owns it: lookups, activity, component updates,
 * transforms, and loading and unloading of scenes. A frame is update(), which walks the active
 * objects and runs their components, followed by endFrame(), which releases what was destroyed in
 * between. Destroyed objects therefore drop out of lookups at once but stay readable until
 * endFrame(), and several tests rely on that gap. Counter records component calls and LoadLog
 * scene notices, so that order can be compared as lists of strings.
 */
#include "platform/GameTime.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Morva::Platform;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Builds the path from the object upwards, putting each parent's name in front: "Chunk0",
// "Terrain/Chunk0", "MapScene/Terrain/Chunk0". A null object becomes "(none)", so that failed
// lookups can stand in the same tables as found ones.
std::string pathOf(const SceneObject* o) {
    if (!o) return "(none)";
    std::string p = o->name();
    for (const SceneObject* q = o->parent(); q; q = q->parent())
        p = q->name() + "/" + p;
    return p;
}

// Entry
//   MapScene
//     Terrain
//       Chunk0
//     Hidden (inactive)
//       Marker
//   BattleScene (inactive)
//     Stage
//   Sound
class SceneGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        entry = scenes.createScene("Entry");
        map = entry->createObject("MapScene");
        map->createChild("Terrain")->createChild("Chunk0");
        SceneObject* hidden = map->createChild("Hidden");
        hidden->createChild("Marker");
        // Only Hidden itself is switched off; Marker keeps its own active flag and is inactive
        // through its parent. The same goes for BattleScene and Stage.
        hidden->setActive(false);
        battle = entry->createObject("BattleScene");
        battle->createChild("Stage");
        battle->setActive(false);
        entry->createObject("Sound");
    }

    SceneManager scenes;
    Scene* entry = nullptr;
    SceneObject* map = nullptr;
    SceneObject* battle = nullptr;
};

TEST_F(SceneGraphTest, LookupsByNameAndPath) {
    struct Case {
        const char* query;
        bool includeInactive;
        const char* expected;
    };
    // A bare name is searched for at any depth, while a query with a slash is followed from a root
    // object, with or without a slash in front. In both forms an inactive object or ancestor hides
    // the match unless inactive ones are asked for.
    const Case findCases[] = {
        {"Chunk0", false, "MapScene/Terrain/Chunk0"},
        {"MapScene/Terrain/Chunk0", false, "MapScene/Terrain/Chunk0"},
        {"/MapScene/Terrain", false, "MapScene/Terrain"},
        {"Sound", false, "Sound"},
        {"Marker", false, "(none)"},
        {"Marker", true, "MapScene/Hidden/Marker"},
        {"MapScene/Hidden/Marker", false, "(none)"},
        {"MapScene/Hidden/Marker", true, "MapScene/Hidden/Marker"},
        {"Stage", false, "(none)"},
        {"Stage", true, "BattleScene/Stage"},
        {"BattleScene", false, "(none)"},
        {"BattleScene", true, "BattleScene"},
        {"Terrain/Chunk0", false, "(none)"}, // a path starts at a root object
        {"Nothing", true, "(none)"},
    };
    for (const Case& c : findCases)
        EXPECT_EQ(pathOf(scenes.find(c.query, c.includeInactive)), c.expected)
            << c.query << (c.includeInactive ? " (with inactive)" : "");

    // A child by name or path finds inactive objects too.
    EXPECT_EQ(pathOf(map->findChild("Terrain")), "MapScene/Terrain");
    EXPECT_EQ(pathOf(map->findChild("Terrain/Chunk0")), "MapScene/Terrain/Chunk0");
    EXPECT_EQ(pathOf(map->findChild("Hidden/Marker")), "MapScene/Hidden/Marker");
    EXPECT_EQ(pathOf(map->findChild("Chunk0")), "(none)"); // not a direct child
    EXPECT_EQ(pathOf(map->findChild("")), "(none)");

    // The manager's search skips inactive roots unless told otherwise, while the scene's own
    // search, two lines down, returns them.
    EXPECT_EQ(pathOf(scenes.findRoot("BattleScene")), "(none)");
    EXPECT_EQ(pathOf(scenes.findRoot("BattleScene", true)), "BattleScene");
    EXPECT_EQ(pathOf(entry->findRoot("BattleScene")), "BattleScene");

    // Depth-first from the object itself.
    EXPECT_EQ(map->findInHierarchy("MapScene", false), map);
    EXPECT_EQ(pathOf(map->findInHierarchy("Marker", true)), "MapScene/Hidden/Marker");
    EXPECT_EQ(map->findInHierarchy("Marker", false), nullptr);
}

TEST_F(SceneGraphTest, DescendantsLeaveOutInactiveSubtreesUnlessAsked) {
    auto names = [](const std::vector<SceneObject*>& list) {
        std::vector<std::string> out;
        for (auto* o : list)
            out.push_back(o->name());
        return out;
    };
    // Parents come before their children, and the object itself is not in the list.
    EXPECT_EQ(names(map->descendants(false)), (std::vector<std::string>{"Terrain", "Chunk0"}));
    EXPECT_EQ(names(map->descendants(true)),
              (std::vector<std::string>{"Terrain", "Chunk0", "Hidden", "Marker"}));
    // Stage's own flag is on, but its parent is inactive, and that rules out the whole subtree
    // even when the search starts at that parent.
    EXPECT_TRUE(battle->descendants(false).empty());
    EXPECT_EQ(names(battle->descendants(true)), (std::vector<std::string>{"Stage"}));
}

TEST_F(SceneGraphTest, ActiveInHierarchyFollowsTheAncestors) {
    // findChild reaches into inactive subtrees; scenes.find() would return null here until the
    // parent is switched on.
    SceneObject* stage = battle->findChild("Stage");
    EXPECT_TRUE(stage->activeSelf());
    EXPECT_FALSE(stage->activeInHierarchy());
    battle->setActive(true);
    EXPECT_TRUE(stage->activeInHierarchy());
    EXPECT_EQ(scenes.find("Stage"), stage);
}

// A component that records its calls and can run a test's own code at the end of an update.
struct Counter : Component {
    // Not owned: the list has to outlive the last start or update of the component.
    std::vector<std::string>* log;
    std::string name;
    int starts = 0, updates = 0;
    // No real elapsed time is negative, so -1 means that no update has come yet.
    float lastElapsed = -1;
    std::function<void(Counter&)> onUpdate;
    Counter(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void start() override {
        ++starts;
        log->push_back(name + " start");
    }
    void update(float elapsed) override {
        ++updates;
        lastElapsed = elapsed;
        log->push_back(name);
        // Runs last, so the hook sees its own update already counted, and the log entry is there
        // even if the hook throws or destroys the object.
        if (onUpdate) onUpdate(*this);
    }
};

TEST_F(SceneGraphTest, ComponentsRunOncePerFrameOnActiveObjectsOnly) {
    std::vector<std::string> log;
    auto* terrain = map->findChild("Terrain")->addComponent<Counter>(&log, "terrain");
    auto* marker = map->findChild("Hidden/Marker")->addComponent<Counter>(&log, "marker");
    auto* stage = battle->findChild("Stage")->addComponent<Counter>(&log, "stage");
    // Added last but run first: the order follows the tree, parents before children, and not the
    // order in which components were added.
    auto* mapC = map->addComponent<Counter>(&log, "map");

    scenes.update(0.25f);
    scenes.endFrame();
    // start() comes right before a component's first update, not in a separate pass over all of
    // them. The marker and the stage are not started at all while an ancestor is inactive.
    EXPECT_EQ(log, (std::vector<std::string>{"map start", "map", "terrain start", "terrain"}));
    EXPECT_EQ(terrain->lastElapsed, 0.25f);
    EXPECT_EQ(marker->updates, 0);
    EXPECT_EQ(stage->updates, 0);

    log.clear();
    battle->setActive(true);
    scenes.update(0.25f);
    // The stage gets its delayed start in the first frame in which it is active; the others are
    // not started again.
    EXPECT_EQ(log, (std::vector<std::string>{"map", "terrain", "stage start", "stage"}));
    EXPECT_EQ(mapC->starts, 1);
    EXPECT_EQ(mapC->updates, 2);

    // Elapsed time is game time.
    GameTime::setTimeScale(0);
    scenes.update(0.25f);
    // Restored at once, because the scale is global and this fixture has no teardown for it.
    GameTime::setTimeScale(1);
    // At scale zero components still run, so the count rises to 3, but the time they are given is
    // zero.
    EXPECT_EQ(terrain->lastElapsed, 0.0f);
    EXPECT_EQ(terrain->updates, 3);
}

TEST_F(SceneGraphTest, ComponentsAddedDuringTheRunWaitForTheNextFrame) {
    std::vector<std::string> log;
    auto* spawner = map->addComponent<Counter>(&log, "spawner");
    spawner->onUpdate = [&](Counter& self) {
        // The count limits this to the first update; without it each frame would add another
        // child.
        if (self.updates == 1) self.object()->createChild("late")->addComponent<Counter>(&log, "late");
    };
    scenes.update(kFrame);
    // The new child lies further along the walk that is under way, yet it must not be picked up
    // until the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"spawner start", "spawner"}));
    scenes.update(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"spawner start", "spawner", "spawner", "late start", "late"}));
}

TEST_F(SceneGraphTest, AFailingComponentIsLoggedAndTheOthersStillRun) {
    std::vector<std::string> log;
    auto* broken = map->addComponent<Counter>(&log, "broken");
    // Throws in each update. The error must stop neither the walk of this frame nor the next one,
    // so the component after it reaches two updates.
    broken->onUpdate = [](Counter&) { throw std::runtime_error("bad state"); };
    auto* after = map->findChild("Terrain")->addComponent<Counter>(&log, "after");
    LogCapture capture;
    scenes.update(kFrame);
    scenes.update(kFrame);
    EXPECT_TRUE(capture.contains("component on \"MapScene\" failed: bad state"));
    EXPECT_EQ(after->updates, 2);
    // A failed update does not make the component start again.
    EXPECT_EQ(broken->starts, 1);
}

TEST_F(SceneGraphTest, DestroyDuringUpdateIsDeferredToTheEndOfTheFrame) {
    std::vector<std::string> log;
    SceneObject* terrain = map->findChild("Terrain");
    SceneObject* chunk = terrain->findChild("Chunk0");
    SceneObject* sound = entry->findRoot("Sound");
    // The tokens are weak pointers to a flag that is true while the object is alive. They can be
    // asked about an object after its memory is gone, when the plain pointer can't.
    auto lifeTerrain = terrain->lifeToken();
    auto lifeChunk = chunk->lifeToken();

    auto* killer = map->addComponent<Counter>(&log, "killer");
    auto* chunkC = chunk->addComponent<Counter>(&log, "chunk");
    auto* soundC = sound->addComponent<Counter>(&log, "sound");
    // Destroys a child, then its parent, then the grandparent that runs this very code, and that
    // one twice. Each object must be released once, and the killer's own component must survive
    // until its update has returned.
    killer->onUpdate = [&](Counter&) {
        chunk->destroy();
        terrain->destroy(); // its parent too: both listed, released once
        // A removed component is dropped from lookups and updates right away, but it too is
        // released at the end of the frame.
        sound->removeComponent(soundC);
        killer->object()->destroy();
        killer->object()->destroy();
    };
    scenes.update(kFrame);
    // Neither the destroyed chunk nor the removed component ran after the killer.
    EXPECT_EQ(log, (std::vector<std::string>{"killer start", "killer"}));
    // Still readable until the end of the frame, but gone from lookups.
    EXPECT_TRUE(chunk->isDestroyed());
    EXPECT_EQ(chunkC->updates, 0);
    EXPECT_EQ(chunkC->object(), chunk);
    EXPECT_EQ(scenes.find("Chunk0", true), nullptr);
    EXPECT_EQ(entry->findRoot("MapScene"), nullptr);
    EXPECT_FALSE(lifeTerrain.expired());
    // The token still exists but already reads false: destroyed, though not yet released.
    EXPECT_FALSE(*lifeTerrain.lock());
    EXPECT_EQ(sound->getComponent<Counter>(), nullptr);

    scenes.endFrame();
    EXPECT_TRUE(lifeTerrain.expired());
    EXPECT_TRUE(lifeChunk.expired());
    // BattleScene and Sound remain of the three roots.
    EXPECT_EQ(entry->rootObjects().size(), 2u);
    EXPECT_TRUE(sound->components().empty());
    // One more full frame would bring out a reference to a released object or component left in
    // the manager's lists.
    scenes.update(kFrame);
    scenes.endFrame();
}

TEST_F(SceneGraphTest, ChildrenMadeUnderADestroyedObjectGoWithIt) {
    SceneObject* terrain = map->findChild("Terrain");
    terrain->destroy();
    // A child made under a destroyed parent is born destroyed, and moving it elsewhere can't
    // rescue it; otherwise it would outlive the release of its parent or be freed while in use.
    SceneObject* late = terrain->createChild("late");
    EXPECT_TRUE(late->isDestroyed());
    EXPECT_FALSE(late->setParent(map));
    scenes.endFrame();
    // Hidden is the one child left.
    EXPECT_EQ(map->childCount(), 1u);
}

TEST_F(SceneGraphTest, WorldTransformsAndReparenting) {
    SceneObject* parent = entry->createObject("parent");
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalEulerAngles({0, 90, 0});
    parent->setLocalScale({2, 2, 2});
    SceneObject* child = parent->createChild("child");
    child->setLocalPosition({1, 0, 0});
    // Scaled by 2, turned a quarter about y (+x goes to -z), moved by 10 along x.
    Vec3 p = child->position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 0, 1e-5);
    EXPECT_NEAR(p.z, -2, 1e-5);

    // Sets a world position: the local one is worked out backwards through the parent's scale,
    // turn and offset, so reading the position again gives 5.
    child->setPosition({0, 5, 0});
    EXPECT_NEAR(child->position().y, 5, 1e-5);

    // Moving to the top level keeps the world placement.
    Quat before = child->rotation();
    // With no parent left, local and world values are the same. The child takes over the inherited
    // placement: y 5, the quarter turn, and the parent's scale of 2.
    ASSERT_TRUE(child->setParent(nullptr));
    EXPECT_NEAR(child->localPosition().y, 5, 1e-5);
    EXPECT_NEAR(child->localPosition().x, 0, 1e-5);
    EXPECT_NEAR(child->eulerAngles().y, before.eulerAngles().y, 1e-3);
    EXPECT_NEAR(child->localScale().x, 2, 1e-5);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(entry->findRoot("child"), child);

    // Without keepWorld the local values stay.
    ASSERT_TRUE(child->setParent(parent, false));
    EXPECT_NEAR(child->localPosition().y, 5, 1e-5);
    // The local y of 5 is doubled by the parent's scale; the turn about y and the offset along x
    // leave it alone.
    EXPECT_NEAR(child->position().y, 10, 1e-5);
}

TEST_F(SceneGraphTest, CyclesAreRefused) {
    LogCapture capture;
    SceneObject* terrain = map->findChild("Terrain");
    // Both a grandchild and the object itself are refused as a new parent. A loop would cut the
    // branch off from its root and make walks up the parents endless.
    EXPECT_FALSE(map->setParent(terrain->findChild("Chunk0")));
    EXPECT_FALSE(map->setParent(map));
    EXPECT_EQ(map->parent(), nullptr);
    EXPECT_TRUE(capture.contains("under itself"));
}

struct LoadLog {
    std::vector<std::string> events;
    // The callbacks hold this, so the log must stay where it is while the manager sends notices.
    void attach(SceneManager& m) {
        m.onSceneLoaded([this](Scene* s, LoadSceneMode mode) {
            events.push_back("loaded " + s->name() +
                             (mode == LoadSceneMode::Single ? " single" : " additive"));
        });
        m.onSceneUnloaded([this](Scene* s) { events.push_back("unloaded " + s->name()); });
        m.onActiveSceneChanged([this](Scene* a, Scene* b) {
            // Either scene may be null, as for the first load, where nothing was active before; it
            // is written as "-".
            events.push_back("active " + (a ? a->name() : "-") + " > " + (b ? b->name() : "-"));
        });
    }
};

TEST(SceneManagerTest, BuildListLoadsByNamePathAndIndexWithNotices) {
    SceneManager m;
    // The index is the position in the build list. The function fills the scene when it is loaded,
    // not when it is added.
    int entryIndex = m.addToBuild("Assets/Entry.scene", [](Scene& s) { s.createObject("MapScene"); });
    int mapIndex = m.addToBuild("Assets/map/forest.scene", [](Scene& s) { s.createObject("lumo_static"); });
    EXPECT_EQ(entryIndex, 0);
    EXPECT_EQ(mapIndex, 1);
    // The short name is the file name without folder and extension; the full path works too, and
    // an unknown scene gives -1.
    EXPECT_EQ(m.buildIndexOf("forest"), 1);
    EXPECT_EQ(m.buildIndexOf("Assets/map/forest.scene"), 1);
    EXPECT_EQ(m.buildIndexOf("Assets/map/desert.scene"), -1);

    LoadLog log;
    log.attach(m);
    Scene* entry = m.loadScene("Entry");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->buildIndex(), 0);
    EXPECT_NE(entry->findRoot("MapScene"), nullptr);
    Scene* forest = m.loadScene(mapIndex, LoadSceneMode::Additive);
    ASSERT_NE(forest, nullptr);
    // An additive load leaves the active scene as it was.
    EXPECT_EQ(m.activeScene(), entry);
    EXPECT_EQ(m.sceneByPath("Assets/map/forest.scene"), forest);
    EXPECT_EQ(m.sceneByBuildIndex(1), forest);
    EXPECT_EQ(m.loadedScenes().size(), 2u);

    EXPECT_TRUE(m.setActiveScene(forest));
    EXPECT_TRUE(m.unloadScene(forest));
    // The scene can still be asked after its unloading, as its release waits for endFrame(). A
    // second unload is refused.
    EXPECT_FALSE(forest->isLoaded());
    EXPECT_FALSE(m.unloadScene(forest));
    // The unloaded scene was the active one, so the manager falls back to the scene that is still
    // loaded.
    EXPECT_EQ(m.activeScene(), entry);
    m.endFrame();

    // A full switch unloads the others first.
    m.loadScene("forest", LoadSceneMode::Additive);
    // Entry is loaded already, yet a single load replaces it by a new scene instead of keeping the
    // old one.
    Scene* again = m.loadScene("Entry", LoadSceneMode::Single);
    EXPECT_EQ(m.loadedScenes(), std::vector<Scene*>{again});
    EXPECT_EQ(m.activeScene(), again);

    // The active scene changes before the matching notice: before "loaded" on a single load, and
    // before "unloaded" when the active scene goes. On the full switch both old scenes are
    // unloaded first, and the old Entry can still give its name in "active Entry > Entry".
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"active - > Entry", "loaded Entry single", "loaded forest additive",
                                        "active Entry > forest", "active forest > Entry", "unloaded forest",
                                        "loaded forest additive", "unloaded Entry", "unloaded forest",
                                        "active Entry > Entry", "loaded Entry single"}));
    m.endFrame();
}

TEST(SceneManagerTest, UnknownScenesAndBadActivationAreLoggedNotFatal) {
    SceneManager m;
    LogCapture capture;
    // Unknown names and indices give null and a log entry instead of an exception, so callers have
    // to check the result.
    EXPECT_EQ(m.loadScene("missing"), nullptr);
    EXPECT_EQ(m.loadScene(7), nullptr);
    EXPECT_EQ(m.loadSceneAsync("missing", LoadSceneMode::Additive), nullptr);
    EXPECT_FALSE(m.setActiveScene(nullptr));
    EXPECT_TRUE(capture.contains("no scene \"missing\""));
    // Objects made with no scene loaded land in an empty one.
    SceneObject* o = m.createObject("loose");
    ASSERT_NE(o, nullptr);
    // The manager makes a scene on demand and makes it the active one, so the new object belongs
    // to a scene from the start.
    EXPECT_EQ(o->scene(), m.activeScene());
}

TEST(SceneManagerTest, AsyncLoadWithActivationHeldBack) {
    SceneManager m;
    m.addToBuild("Assets/Entry.scene", nullptr);
    int mapIndex = m.addToBuild("Assets/map/forest.scene", [](Scene& s) { s.createObject("tree"); });
    m.loadScene("Entry");
    auto op = m.loadSceneAsync(mapIndex, LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    // Has to be set before the next update, which could otherwise finish the load.
    op->setAllowSceneActivation(false);
    EXPECT_EQ(op->progress(), 0.0f);
    for (int i = 0; i < 3; ++i)
        m.update(0.0f);
    // A held load stops at 0.9 however many updates follow, and the scene can't be found until it
    // is activated.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(m.sceneByBuildIndex(mapIndex), nullptr);
    // Asking again for a scene that is still loading returns the running request, so the scene is
    // not loaded twice.
    EXPECT_EQ(m.loadSceneAsync(mapIndex, LoadSceneMode::Additive), op); // the same request

    op->setAllowSceneActivation(true);
    // Releasing the hold does nothing by itself; the scene is activated in the next update.
    m.update(0.0f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(op->progress(), 1.0f);
    ASSERT_NE(op->scene(), nullptr);
    EXPECT_EQ(op->scene(), m.sceneByBuildIndex(mapIndex));
    EXPECT_NE(m.find("tree"), nullptr);

    // An already loaded scene is done at once.
    auto again = m.loadSceneAsync("forest", LoadSceneMode::Additive);
    // No update is needed in between, and the request points to the scene loaded before, not to a
    // second copy.
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(again->scene(), op->scene());
}

TEST(SceneManagerTest, MovingObjectsBetweenScenesAndUnloadingDuringUpdate) {
    SceneManager m;
    m.addToBuild("Assets/Entry.scene", [](Scene& s) { s.createObject("MapScene")->createChild("model"); });
    m.addToBuild("Assets/map/forest.scene", nullptr);
    Scene* entry = m.loadScene("Entry");
    Scene* forest = m.loadScene("forest", LoadSceneMode::Additive);
    SceneObject* root = entry->findRoot("MapScene");
    // The whole subtree changes scene with its root, and the root moves from one scene's root list
    // to the other's. The pointers stay valid.
    ASSERT_TRUE(m.moveToScene(root, forest));
    EXPECT_EQ(root->scene(), forest);
    EXPECT_EQ(root->findChild("model")->scene(), forest);
    EXPECT_EQ(entry->findRoot("MapScene"), nullptr);
    EXPECT_EQ(forest->findRoot("MapScene"), root);

    // A component that unloads its own scene mid-update: the rest of that scene does not run.
    std::vector<std::string> log;
    auto* unloader = root->addComponent<Counter>(&log, "unloader");
    auto* model = root->findChild("model")->addComponent<Counter>(&log, "model");
    // Unloads the scene whose objects are being walked. The model comes after its parent in that
    // walk, so it must be skipped although it was active when the frame began.
    unloader->onUpdate = [&](Counter& self) { m.unloadScene(self.object()->scene()); };
    m.update(kFrame);
    EXPECT_EQ(model->updates, 0);
    // The unloaded objects count as destroyed but stay readable until endFrame(), so this check
    // has to come before it. A destroyed object can't be moved to another scene either.
    EXPECT_TRUE(root->isDestroyed());
    EXPECT_FALSE(m.moveToScene(root, entry));
    m.endFrame();
    EXPECT_EQ(m.loadedScenes(), std::vector<Scene*>{entry});
}

} // namespace
