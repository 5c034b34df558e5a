// The scene components beside the bridge: the per-map group switch and the camera aspect fits.
#include "host/CameraAspectComponents.h"
#include "host/LUMOActivator.h"

#include "data/rom/Map.h"
#include "platform/Camera.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Morva::Common {
namespace {

using Platform::Camera;
using Platform::SceneManager;
using Platform::SceneObject;

// Runs one pass of the shared scene manager with no time elapsed. The tests set their scene up
// first, call this once, and then look at what the components did.
void frame() {
    SceneManager::main().update(0);
    SceneManager::main().endFrame();
}

// By default the map name must equal a listed name. With forwardMatch a listed name may also be
// just the start of it, so "Town" matches "Town 2" but not "Old Town", and invertFlag then flips
// the result. "Town 2" with both flags therefore matches and is hidden.
TEST(LUMOActivatorTest, TheGroupShowsOnlyOnMatchingMaps) {
    struct Case {
        const char* mapName;
        bool forwardMatch, invertFlag, shown;
    };
    const Case cases[] = {
        {"Town", false, false, true},  {"Town 2", false, false, false},  {"Town 2", true, false, true},
        {"Town", true, false, true},   {"Old Town", true, false, false}, {"Town", false, true, false},
        {"Town 2", false, true, true}, {"Town 2", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mapName) + (c.forwardMatch ? " forward" : "") +
                     (c.invertFlag ? " invert" : ""));
        Rom::Map map;
        map.name = c.mapName;
        const Rom::Map* current = nullptr;
        SceneObject* group = SceneManager::main().createObject("group");
        SceneObject* lamp = group->createChild("lamp");
        SceneObject* flame = lamp->createChild("flame");
        // The callback holds current by reference, so the test can bring in the map later without
        // touching the component.
        auto* activator = group->addComponent<LUMOActivator>([&current] { return current; });
        activator->activeMapNameList = {"Town"};
        activator->forwardMatch = c.forwardMatch;
        activator->invertFlag = c.invertFlag;

        frame(); // no map yet: the group stays hidden
        EXPECT_FALSE(lamp->activeSelf());
        current = &map;
        frame();
        EXPECT_EQ(lamp->activeSelf(), c.shown);
        EXPECT_EQ(flame->activeSelf(), c.shown);
        // The scene manager outlives the loop, so each group is destroyed and a frame is run
        // before the next case builds its own.
        group->destroy();
        frame();
    }
}

// With no callback given, the group object itself goes inactive, not just its children.
TEST(LUMOActivatorTest, WithoutAnEntryItSwitchesItselfOff) {
    SceneObject* group = SceneManager::main().createObject("group");
    SceneObject* lamp = group->createChild("lamp");
    group->addComponent<LUMOActivator>();
    frame();
    EXPECT_FALSE(group->activeSelf());
    EXPECT_FALSE(lamp->activeSelf());
}

TEST(CameraAspectTest, TheViewportKeepsTheDesignAspectAndTheComponentGoes) {
    struct Case {
        int width, height;
        Platform::RectF rect;
    };
    // The expected rects are rounded to two decimals. For 1536x2048 the design aspect 640/1136 is
    // 0.5634 and the screen's is 0.75, so the width is 0.5634/0.75 = 0.751, rounded to 0.75, and
    // the left edge is (1 - 0.751)/2 = 0.124, rounded to 0.12.
    const Case cases[] = {
        {1080, 1920, {0, 0, 1, 1}},         // 9:16: the design is a hair narrower, rounded away
        {1536, 2048, {0.12f, 0, 0.75f, 1}}, // 3:4: bars left and right
        {1080, 2400, {0, 0.1f, 1, 0.8f}},   // 9:20: bars top and bottom
        {640, 1136, {0, 0, 1, 1}},          // the design size itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SceneObject* object = SceneManager::main().createObject("camera");
        auto* camera = object->addComponent<Camera>();
        object->addComponent<CameraAspectComponents>(ScreenSize{c.width, c.height});
        frame();
        EXPECT_EQ(camera->rect(), c.rect);
        EXPECT_EQ(object->getComponent<CameraAspectComponents>(), nullptr);
        object->destroy();
    }
}

TEST(CameraAspectTest, NarrowScreensWidenTheOrthographicView) {
    struct Case {
        int width, height;
        float size, alpha;
    };
    // An orthographic size is half the visible height. At 1080x2400 it becomes 2400/1080 * 640 / 2
    // = 711.1, which keeps the visible width at 640 units, while 1080x1920 gets the fixed size 5.
    const Case cases[] = {{1080, 1920, 5, 1}, {1080, 2400, 2400.0f / 1080.0f * 640 * 0.5f, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        SceneObject* object = SceneManager::main().createObject("camera");
        auto* camera = object->addComponent<Camera>();
        // Starts from a size that neither case expects, so a component that did nothing would
        // fail.
        camera->setOrthographicSize(1);
        object->addComponent<CameraAspectComponents2>(ScreenSize{c.width, c.height});
        frame();
        EXPECT_FLOAT_EQ(camera->orthographicSize(), c.size);
        EXPECT_FLOAT_EQ(camera->backgroundColor().a, c.alpha);
        object->destroy();
    }
}

} // namespace
} // namespace Morva::Common
