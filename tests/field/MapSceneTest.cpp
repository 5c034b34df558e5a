/*
 * Drives field scenes by hand: each test fills a world with map records, builds a MapScene on that
 * world's game, then starts map changes and plays the frames itself. A change begins inside
 * ChangeMap, or inside Update when it was reserved, and its later steps run as a routine on the
 * shared main scheduler. A test therefore has to call tickFrame before it looks at the hero, the
 * restored camera or the pictures. Update takes up the reservations and steps the pictures, and
 * Draw queues the calls that the picture test reads back.
 */
#include "field/MapScene.h"
#include "field/MapCharacter.h"
#include "host/Graphics.h"
#include "host/SpriteManager.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "support/PictureWorld.h"
#include "support/SceneWorld.h"

#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <variant>

namespace Morva::Test {
namespace {

using Engine::GameMain;
using Engine::MapCharacter;
using Engine::MapScene;
using Params = MapScene::ChangeMapParams;

// The other tests copy this shared record and change single fields, so a new default here would
// alter their map changes too.
TEST(MapScene, DefaultChangeParamsCreateTheHeroAndKeepHeightAndFacing) {
    const Params& p = Params::defaultParams;
    EXPECT_TRUE(p.guid.isEmpty());
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_TRUE(p.createHero);
    EXPECT_EQ(p.height, -1);
    EXPECT_EQ(p.dir, -1);
    EXPECT_FALSE(p.eventStates || p.camera || p.spriteStates);
    EXPECT_FALSE(p.playerLock || p.cameraLockByEvent || p.cameraLock || p.cameraModeLock);
}

TEST(MapScene, PlayerIsLockedByAnEventOnlyThroughTheEventFlag) {
    SceneWorld w;
    MapScene scene(&w.game);
    struct Case {
        bool byEvent;
        int locks;
        bool expected;
    };
    const Case cases[] = {{false, 0, false}, {false, 3, false}, {true, 0, true}, {true, 2, true}};
    for (const Case& c : cases) {
        // One scene serves all four cases, so each starts with no lock; otherwise the three locks
        // of the second case would still be held in the third.
        scene.playerLocked = {};
        scene.playerLocked.setLockedByEvent(c.byEvent);
        for (int i = 0; i < c.locks; ++i)
            scene.LockControl();
        EXPECT_EQ(scene.isPlayerLockedByEvent(), c.expected) << c.byEvent << " " << c.locks;
    }
}

// The first step of a map change runs inside the call: it picks the map, takes its battle
// setting and camera locks, and leaves the scene loading; the hero arrives in a later frame.
TEST(MapScene, ChangeMapPicksTheMapInItsFirstStep) {
    SceneWorld w;
    Common::Rom::Map* readOnly = w.addMap("system");
    // The read-only map is added ahead of the others, so a fallback that simply took the first map
    // in the catalog would enter this one and fail the last two cases.
    readOnly->setToReadOnly();
    Common::Rom::Map* first = w.addMap("first");
    Common::Rom::Map* named = w.addMap("named", 6, 5);
    named->fixCamera = true;

    struct Case {
        const char* name;
        Common::Guid guid;
        Common::Rom::Map* expected;
    };
    const Case cases[] = {
        {"named map", named->guId, named},
        {"unknown GUID enters the first map that is not read-only", Common::Guid::NewGuid(), first},
        {"no GUID", Common::Guid{}, first},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapScene scene(&w.game);
        // Left in place, this reservation would let a later Update start a second change, to the
        // named map at 1, 1.
        scene.ReservationChangeMap(named->guId, 1, 1);
        Params p = Params::defaultParams;
        p.guid = c.guid;
        p.x = 3;
        p.y = 2;
        p.dir = MapCharacter::DIR_LEFT;
        p.playerLock = true;
        scene.ChangeMap(p);

        EXPECT_EQ(scene.map, c.expected);
        EXPECT_EQ(scene.battleSetting, &c.expected->mapBattleSetting);
        EXPECT_EQ(scene.mapFixCamera, c.expected->fixCamera);
        EXPECT_TRUE(scene.isLoading);
        EXPECT_TRUE(scene.IsMapChangedFrame);
        EXPECT_FALSE(scene.isMapChangeReserved()) << "the change clears a reservation";
        EXPECT_EQ(scene.playerLocked.value(), MapScene::PLAYER_LOCK_BY_EVENT);
        EXPECT_EQ(scene.GetHero(), nullptr);

        // One tick runs the rest of the change, which is where the hero is created.
        Platform::Scheduler::main().tickFrame(1.0f / 60);
        EXPECT_FALSE(scene.isLoading);
        ASSERT_NE(scene.GetHero(), nullptr);
        // The hero stands in the middle of the tile: 3 becomes 3.5, and the y parameter 2 becomes
        // 2.5 on the z axis. World y is the height, taken from the terrain because the height
        // parameter stays -1.
        EXPECT_EQ(scene.hero->x, 3.5f);
        EXPECT_EQ(scene.hero->z, 2.5f);
        EXPECT_EQ(scene.hero->y, c.expected->getTerrainHeight(3, 2));
        EXPECT_EQ(scene.hero->mDirection, MapCharacter::DIR_LEFT);
    }
}

// A game without maps has no field to stay in: the change logs it and goes back to the title.
TEST(MapScene, ChangeMapWithoutAnyMapReturnsToTheTitle) {
    SceneWorld w;
    MapScene scene(&w.game);
    Platform::LogCapture log;
    scene.ChangeMap(Params::defaultParams);
    EXPECT_EQ(scene.map, nullptr);
    EXPECT_FALSE(scene.isLoading);
    // The title is only reserved at this point; the switch itself is made by a later Update.
    EXPECT_EQ(scene.reservedScene, GameMain::Scenes::TITLE);
    EXPECT_TRUE(log.contains("no map"));
}

// The saved camera holds every camera field, and a change that resumes it puts it back over the
// map's own camera.
TEST(MapScene, SavedCameraIsAFilledRecordThatAChangeRestores) {
    SceneWorld w;
    // This must come before the scene is built, because the scene copies its starting camera from
    // these settings.
    w.settings->tpCamera = Common::Rom::ThirdPersonCameraSettings(-40, 30, 0, 55, 6, 0, 0, 0);
    Common::Rom::Map* map = w.addMap("m");
    MapScene scene(&w.game);
    EXPECT_EQ(scene.xangle, -40) << "the camera starts from the game's third-person settings";
    EXPECT_EQ(scene.dist, 55);

    scene.xangle = -50;
    scene.yangle = 120;
    scene.fovy = 8;
    scene.dist = 42;
    scene.eyeHeight = 1.25f;
    scene.lookAtTarget = BrisalMath::Vector3(1, 2, 3);
    scene.useLookAtTargetPos = true;
    const Common::CameraSettings saved = scene.saveCameraSettings();
    EXPECT_EQ(saved.cameraControlMode, Common::CameraSettings::NORMAL);
    EXPECT_EQ(saved.xangle, -50);
    EXPECT_EQ(saved.yangle, 120);
    EXPECT_EQ(saved.fovy, 8);
    EXPECT_EQ(saved.dist, 42);
    EXPECT_EQ(saved.eyeHeight, 1.25f);
    EXPECT_EQ(saved.lookAtTarget, (std::array<float, 3>{1, 2, 3}));
    EXPECT_TRUE(saved.useLookAtTargetPos);

    // The second scene starts at angle -40 and distance 55 like the first, so -50 and 42 can only
    // come from the saved record.
    MapScene resumed(&w.game);
    Params p = Params::defaultParams;
    p.guid = map->guId;
    p.camera = saved;
    resumed.ChangeMap(p);
    Platform::Scheduler::main().tickFrame(1.0f / 60);
    const Common::CameraSettings again = resumed.saveCameraSettings();
    EXPECT_EQ(again.xangle, -50);
    EXPECT_EQ(again.dist, 42);
    EXPECT_EQ(again.lookAtTarget, saved.lookAtTarget);
    EXPECT_TRUE(again.useLookAtTargetPos);
}

TEST(MapScene, ReservedSceneChangeWaitsForAFrameThatDoesNotChangeTheMap) {
    SceneWorld w;
    Common::Rom::Map* map = w.addMap("m");
    auto scene = std::make_shared<MapScene>(&w.game);
    w.game.mapScene = scene;
    scene->ReservationChangeMap(map->guId, 0, 0);
    // Both reservations stand before the first Update. That call takes the map, the second finds
    // it still loading, and the third, after the tick, switches the scene.
    scene->ReservationChangeScene(GameMain::Scenes::TITLE);

    scene->Update();
    EXPECT_EQ(scene->map, map) << "the reserved map change started";
    EXPECT_EQ(w.game.getScenes(), GameMain::Scenes::NONE);
    scene->Update();
    EXPECT_EQ(w.game.getScenes(), GameMain::Scenes::NONE) << "nothing while the map loads";

    Platform::Scheduler::main().tickFrame(1.0f / 60);
    scene->Update();
    EXPECT_EQ(w.game.getScenes(), GameMain::Scenes::TITLE);
    EXPECT_EQ(scene->reservedScene, GameMain::Scenes::NONE);
}

// A field scene dropped while its map change waits for the next frame stops that change.
TEST(MapScene, DroppingTheSceneStopsItsMapChange) {
    SceneWorld w;
    w.addMap("m");
    {
        MapScene scene(&w.game);
        scene.ChangeMap(Params::defaultParams);
        // The scheduler outlives the scene, so the waiting routine has to be removed when the
        // inner block ends; the last tick would otherwise resume it on a destroyed scene.
        EXPECT_EQ(Platform::Scheduler::main().runningCount(), 1u);
    }
    EXPECT_EQ(Platform::Scheduler::main().runningCount(), 0u);
    Platform::Scheduler::main().tickFrame(1.0f / 60);
}

// The field steps its pictures each update, draws the script slots under the screen colour and
// the system slots over it, saves the script slots, restores them with a resumed map and empties
// them on any other map change.
TEST(MapScene, PicturesAreSteppedDrawnAroundTheScreenColourSavedAndRestoredOnlyByAResume) {
    PictureWorld w;
    Common::Rom::Map* map = w.addMap("m");
    MapScene scene(&w.game);
    Params p = Params::defaultParams;
    p.guid = map->guId;
    scene.ChangeMap(p);
    Platform::Scheduler::main().tickFrame(1.0f / 60);
    ASSERT_FALSE(scene.isLoading);

    const BrisalGfx::ColorValue white{255, 255, 255, 255};
    Engine::SpriteManager& pictures = *scene.spManager;
    pictures.ShowPicture(3, w.picture->guId, 100, white, 0, 100, 100, true);
    pictures.ShowPicture(Engine::SpriteManager::TELOP_SPRITE_TEXT, w.small->guId, 100, white, 0, 20, 15,
                         true);
    pictures.Move(3, 100, 10, white, 200, 100);
    // Update reads this shared value. A sixtieth of a second is one of the move's ten frames, so x
    // goes from 100 towards 200 by 10, to 110.
    GameMain::setElapsedTime(1.0f / 60);
    scene.Update();
    EXPECT_EQ(pictures.get(3)->nowX, 110);

    scene.screenColor = {0, 0, 0, 128};
    scene.Draw();
    const auto calls = Morva::Test::queuedCalls();
    ASSERT_GE(calls.size(), 3u);
    // Counts from the end, since the map queues its own calls first and their number does not
    // matter here.
    auto destination = [&](std::size_t fromEnd) {
        return std::get<Platform::QuadCall>(calls[calls.size() - fromEnd]).destination;
    };
    // The picture is 200 by 100 and centred on 110, 100, which puts its corner at 10, 50. The
    // caption, 40 by 30 around 20, 15, starts at 0, 0 in the same way.
    EXPECT_EQ(destination(3), (Platform::RectF{10, 50, 200, 100})) << "picture 3 over the map";
    EXPECT_EQ(destination(2), (Platform::RectF{0, 0, 960, 540})) << "the screen colour";
    EXPECT_EQ(std::get<Platform::QuadCall>(calls[calls.size() - 2]).color.a, 128 / 255.0f);
    EXPECT_EQ(destination(1), (Platform::RectF{0, 0, 40, 30})) << "the caption slot on top";

    const std::vector<Common::GameData::Sprite> saved = scene.saveSpriteState();
    // Two pictures are showing, but the caption sits in a system slot and is not saved.
    ASSERT_EQ(saved.size(), 1u);
    // The record holds the end of the move, 200, and not the 110 reached so far, so a resumed
    // picture appears at its goal.
    EXPECT_EQ(saved[0].x, 200);

    MapScene resumed(&w.game);
    p.spriteStates = saved;
    resumed.ChangeMap(p);
    Platform::Scheduler::main().tickFrame(1.0f / 60);
    EXPECT_EQ(resumed.spManager->GetImageGuid(3), w.picture->guId);
    EXPECT_EQ(resumed.spManager->get(3)->nowX, 200);

    // The image id is read now because the slot is empty after the next change.
    const int image = static_cast<Engine::SpriteManager::PictureSprite*>(pictures.get(3))->imgId;
    // A reserved change carries no sprite states, so it empties the script and system slots alike
    // and gives back this scene's hold on the image.
    scene.ReservationChangeMap(map->guId, 0, 0);
    scene.Update();
    Platform::Scheduler::main().tickFrame(1.0f / 60);
    EXPECT_FALSE(pictures.isVisible(3) || pictures.isVisible(Engine::SpriteManager::TELOP_SPRITE_TEXT));
    EXPECT_EQ(Engine::Graphics::GetRefCount(image), 1) << "only the resumed scene holds the picture now";
}

} // namespace
} // namespace Morva::Test
