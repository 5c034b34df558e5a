// The 3D battle stage without a game: the centre cell kept inside the stage map, the stage map's
// load with its decoration, the party's actors kept between battles, the monsters' formation,
// the opening camera the battle waits for, the actors following the battle's state, and the
// choreography of attacks.
#include "BattleTestSupport.h"
#include "field/MapWorld.h"

#include "battle/BattleActor.h"
#include "battle/BattleCameraController.h"
#include "battle/BattleViewer3D.h"
#include "data/Catalog.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Character.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "host/FrameStep.h"
#include "platform/Routine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::BattleActor;
using Engine::BattleViewer3D;
using ActorStateType = BattleActor::ActorStateType;
using State = BattleSequenceManager::BattleState;
using Arrangement = BattleEnemyData::MonsterArrangementType;
using Map = Common::Rom::Map;

// Resumes the routine once a frame until it ends; false when it is still running after 500.
bool runToEnd(Platform::Routine routine) {
    Platform::Scheduler& scheduler = Platform::Scheduler::main();
    Platform::RoutineHandle h = scheduler.start(std::move(routine));
    for (int i = 0; i < 500 && h.isRunning(); ++i)
        scheduler.tickFrame(1.0f / 60);
    return !h.isRunning();
}

// A catalog with two hero looks, a sword and a plain item, a stage map and a viewer over it; the
// manager owns the fighters of each battle.
struct Stage {
    Stage() {
        w.mount();
        FrameStep::setElapsed(1.0f / 60);
        BattleViewer3D::CenterOfField = BattleViewer3D::DEFAULT_BATTLE_FIELD_CENTER;
        lookA = addCharacter(7001);
        lookB = addCharacter(7002);
        sword = addItem(7003, true);
        stone = addItem(7004, false);
        auto record = std::make_unique<Common::Rom::Hero>();
        record->guId = MapWorld::guid(7005);
        record->graphic = lookA->guId;
        heroRecord = record.get();
        w.catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        party = std::make_unique<Common::GameData::Party>(w.catalog);
        party->AddMember(heroRecord);
        manager = std::make_unique<BattleSequenceManager>(&w.catalog, party.get());
        viewer = std::make_unique<BattleViewer3D>(nullptr);
        viewer->catalog = &w.catalog;
        viewer->setOwner(manager.get());
    }
    ~Stage() {
        BattleViewer3D::CenterOfField = BattleViewer3D::DEFAULT_BATTLE_FIELD_CENTER;
        FrameStep::reset();
    }

    Common::Resource::Character* addCharacter(int n) {
        auto c = std::make_unique<Common::Resource::Character>();
        c->guId = MapWorld::guid(n);
        auto* raw = c.get();
        w.catalog.addItem(std::move(c), Common::Catalog::ALWAYS);
        return raw;
    }
    Common::Rom::Item* addItem(int n, bool weapon) {
        auto item = std::make_unique<Common::Rom::Item>();
        item->guId = MapWorld::guid(n);
        if (weapon) {
            item->weapon = std::make_unique<Common::Rom::Item::Weapon>();
            item->weapon->motion = "slash";
        }
        auto* raw = item.get();
        w.catalog.addItem(std::move(item), Common::Catalog::ALWAYS);
        return raw;
    }
    // A placed event showing lookB on the stage map.
    void placeEvent(Map& map, int n, int x, int z) {
        auto ev = std::make_unique<Common::Rom::Event>();
        ev->guId = MapWorld::guid(n);
        ev->sheetList.emplace_back();
        ev->sheetList.back().graphic = lookB->guId;
        w.catalog.addItem(std::move(ev), Common::Catalog::ALWAYS);
        Map::EventRef ref;
        ref.guId = MapWorld::guid(n);
        ref.x = x;
        ref.y = z;
        map.getEvents().push_back(ref);
    }
    void load(Map& map) { ASSERT_TRUE(runToEnd(viewer->prepare(map.guId))); }

    // A battle of the party against `count` monsters (placed where `layout` says, when given).
    void battle(int count, const std::vector<BattleEnemyData::Point>* layout = nullptr) {
        std::vector<std::unique_ptr<BattlePlayerData>> heroes;
        for (auto& member : party->members) {
            heroes.push_back(hero({}));
            heroes.back()->player = member.get();
        }
        std::vector<std::unique_ptr<BattleEnemyData>> monsters;
        for (int i = 0; i < count; ++i) {
            monsters.push_back(monster({}));
            if (layout) {
                monsters.back()->arrangmentType = Arrangement::Manual;
                monsters.back()->pos = (*layout)[static_cast<std::size_t>(i)];
            }
        }
        manager->setCombatants(std::move(heroes), std::move(monsters));
        viewer->BattleStart(manager->playerData, manager->enemyMonsterData);
    }
    void frame() {
        manager->battleStateFrameCount += 1;
        viewer->Update(manager->playerData, manager->enemyMonsterData);
    }
    BattleActor& friendActor(int n) { return *viewer->friends[static_cast<std::size_t>(n)]; }
    BattleActor& enemyActor(int n) { return *viewer->enemies[static_cast<std::size_t>(n)]; }

    MapWorld w;
    Common::Resource::Character* lookA = nullptr;
    Common::Resource::Character* lookB = nullptr;
    Common::Rom::Item* sword = nullptr;
    Common::Rom::Item* stone = nullptr;
    Common::Rom::Hero* heroRecord = nullptr;
    std::unique_ptr<Common::GameData::Party> party;
    std::unique_ptr<BattleSequenceManager> manager;
    std::unique_ptr<BattleViewer3D> viewer;
};

// ---- The field centre ----

TEST(BattleStageCentre, OnlyTheFarEdgeIsLimited) {
    struct Case {
        int centre, size, expected;
    } cases[] = {
        {14, 10, 5},  // 10 > 9: 10 - 4 - 1
        {14, 8, 4},   // 8 / 2
        {14, 9, 4},   // 9 is not above 9: 9 / 2
        {14, 20, 14}, // inside
        {16, 20, 16}, // 16 + 4 = 20 is not past the edge
        {17, 20, 15}, // 21 > 20
        {0, 5, 0},    // a centre near 0 stays
        {3, 0, 0},    // an empty map: 0 / 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleViewer3D::limitCenterAxis(c.centre, c.size), c.expected) << c.centre << " in " << c.size;
}

TEST(BattleStageCentre, AStageTenWideMovesTheCentreAndTheCameraFollows) {
    Stage s;
    Map* map = s.w.addMap(10, 30, 7100);
    s.load(*map);
    EXPECT_EQ(BattleViewer3D::CenterOfField.x, 5);
    EXPECT_EQ(BattleViewer3D::CenterOfField.y, 14);
    // The presets are built around the middle of the centre cell.
    const auto& settings = *s.w.catalog.getGameSettings();
    EXPECT_FLOAT_EQ(s.viewer->NORMAL_CAMERA.x, settings.battleCamera.normal.x + 5.5f);
    EXPECT_FLOAT_EQ(s.viewer->NORMAL_CAMERA.y, settings.battleCamera.normal.y + 14.5f);

    // At battle start the setting's centre counts only when its x is 1 or more.
    s.viewer->SetBackGroundCenter(3, 7);
    EXPECT_EQ(BattleViewer3D::CenterOfField.x, 3);
    EXPECT_EQ(BattleViewer3D::CenterOfField.y, 7);
    s.viewer->SetBackGroundCenter(0, 7);
    EXPECT_EQ(BattleViewer3D::CenterOfField.x, 5);
    EXPECT_EQ(BattleViewer3D::CenterOfField.y, 15);
}

TEST(BattleStageCentre, AReadOnlyStageStartsAtTheDefaultCentreWithoutExtras) {
    Stage s;
    Map* map = s.w.addMap(30, 30, 7101);
    map->category = Map::READ_ONLY_CATEGORY;
    s.placeEvent(*map, 7102, 3, 3);
    BattleViewer3D::CenterOfField = {2, 2};
    s.load(*map);
    EXPECT_EQ(BattleViewer3D::CenterOfField.x, 14);
    EXPECT_EQ(BattleViewer3D::CenterOfField.y, 14);
    EXPECT_TRUE(s.viewer->extras.empty());
    // And it keeps its centre at battle start.
    s.viewer->SetBackGroundCenter(3, 7);
    EXPECT_EQ(BattleViewer3D::CenterOfField.x, 14);
    EXPECT_EQ(BattleViewer3D::CenterOfField.y, 14);
}

// ---- The stage ----

TEST(BattleStage, LoadsACopyOfTheMapWithItsEventsAsStillDecoration) {
    Stage s;
    Map* map = s.w.addMap(20, 20, 7110);
    s.placeEvent(*map, 7111, 4, 6);
    s.w.addMap(20, 20, 7112);
    EXPECT_TRUE(s.viewer->isWrongFromCurrentBg(map->guId));
    s.load(*map);

    ASSERT_NE(s.viewer->drawer->mapRom, nullptr);
    EXPECT_NE(s.viewer->drawer->mapRom, map); // a copy: the stage takes the field's light
    EXPECT_EQ(s.viewer->drawer->mapRom->guId, map->guId);
    EXPECT_FALSE(s.viewer->isWrongFromCurrentBg(map->guId));
    EXPECT_TRUE(s.viewer->isWrongFromCurrentBg(MapWorld::guid(7112)));
    ASSERT_EQ(s.viewer->extras.size(), 1u);
    EXPECT_EQ(s.viewer->extras[0]->getGraphic(), s.lookB);
    EXPECT_FLOAT_EQ(s.viewer->extras[0]->x, 4.5f);
    EXPECT_FLOAT_EQ(s.viewer->extras[0]->z, 6.5f);
    // The party stands on the stage once it is prepared.
    ASSERT_NE(s.viewer->friends[0], nullptr);
    EXPECT_TRUE(s.viewer->friends[0]->sourceEqual(s.lookA->guId));
    ASSERT_NE(s.viewer->camera, nullptr);

    // The field's map drawer stays the current one.
    EXPECT_EQ(Engine::MapData::sInstance, &s.w.drawer);

    // A background that names no map gives the default battle map, or a fresh one.
    ASSERT_TRUE(runToEnd(s.viewer->prepare(MapWorld::guid(7199))));
    ASSERT_NE(s.viewer->drawer->mapRom, nullptr);
    EXPECT_TRUE(s.viewer->extras.empty());

    s.viewer->reset();
    EXPECT_EQ(s.viewer->drawer->mapRom, nullptr);
    EXPECT_EQ(s.viewer->friends[0], nullptr);
}

TEST(BattleStage, ASecondPreparationDuringALoadReplacesItAndTheFirstStops) {
    Stage s;
    Map* first = s.w.addMap(24, 24, 7120);
    Map* second = s.w.addMap(20, 20, 7121);
    s.placeEvent(*second, 7122, 3, 3);
    Platform::Scheduler& scheduler = Platform::Scheduler::main();
    Platform::RoutineHandle early = scheduler.start(s.viewer->prepare(first->guId));
    scheduler.tickFrame(1.0f / 60);
    scheduler.tickFrame(1.0f / 60);
    ASSERT_TRUE(early.isRunning()) << "the first load takes several frames";
    // The second load runs while the first still waits on its next step.
    s.load(*second);
    for (int i = 0; i < 500 && early.isRunning(); ++i)
        scheduler.tickFrame(1.0f / 60);
    EXPECT_FALSE(early.isRunning());
    ASSERT_NE(s.viewer->drawer->mapRom, nullptr);
    EXPECT_EQ(s.viewer->drawer->mapRom->guId, second->guId);
    EXPECT_EQ(s.viewer->extras.size(), 1u);
}

// ---- Battle start ----

TEST(BattleStageStart, AnUnchangedPartyKeepsItsActorsAndWeaponsAChangedLookIsRebuilt) {
    Stage s;
    s.party->members[0]->equipments[0] = s.sword;
    s.load(*s.w.addMap(30, 30, 7120));
    s.battle(1);
    BattleActor* first = &s.friendActor(0);
    EXPECT_EQ(first->weaponSource, s.sword);
    EXPECT_EQ(first->source, s.manager->playerData[0]);
    // Knocked down in the first battle, standing in the next.
    first->setActorState({ActorStateType::KO, {}, 0});
    s.battle(2);
    EXPECT_EQ(&s.friendActor(0), first);
    EXPECT_EQ(first->weaponSource, s.sword);
    EXPECT_EQ(first->getActorState(), ActorStateType::WAIT);
    EXPECT_EQ(first->source, s.manager->playerData[0]);

    s.party->AddChangedGraphic(s.heroRecord->guId, {}, s.lookB->guId);
    s.battle(1);
    EXPECT_TRUE(s.friendActor(0).sourceEqual(s.lookB->guId));
}

TEST(BattleStageStart, MonstersTakeTheFormationAndAManualOneItsOwnCell) {
    Stage s;
    s.load(*s.w.addMap(30, 30, 7130));
    s.battle(3);
    const Arrangement expected[] = {Arrangement::BackLeft, Arrangement::BackCenter, Arrangement::BackRight};
    const float dx[] = {-3, 0, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.manager->enemyMonsterData[static_cast<std::size_t>(i)]->arrangmentType, expected[i]);
        EXPECT_FLOAT_EQ(s.enemyActor(i).mapChr->x, 14 + dx[i] + 0.5f);
        EXPECT_FLOAT_EQ(s.enemyActor(i).mapChr->z, 14 - 3 + 0.5f);
        EXPECT_EQ(s.enemyActor(i).source, s.manager->enemyMonsterData[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(s.viewer->enemies[3], nullptr);

    const std::vector<BattleEnemyData::Point> layout = {{2, -4}};
    s.battle(1, &layout);
    EXPECT_EQ(s.manager->enemyMonsterData[0]->arrangmentType, Arrangement::Manual);
    EXPECT_FLOAT_EQ(s.enemyActor(0).mapChr->x, 16.5f);
    EXPECT_FLOAT_EQ(s.enemyActor(0).mapChr->z, 10.5f);
    EXPECT_EQ(s.viewer->enemies[1], nullptr);
}

TEST(BattleStageStart, MoreMonstersThanPlacesAreLaidOutByTheFirstSix) {
    Stage s;
    s.load(*s.w.addMap(30, 30, 7131));
    s.battle(8);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(s.viewer->enemies[static_cast<std::size_t>(i)], nullptr);
    // The ones without a place have no actor, and their actions are passed over.
    BattleEnemyData& seventh = *s.manager->enemyMonsterData[6];
    EXPECT_EQ(s.viewer->searchFromActors(&seventh), nullptr);
    seventh.selectedBattleCommandType = BattleCommandType::Attack;
    s.viewer->executeAction(&seventh, true, true);
}

TEST(BattleStageStart, TheBattleWaitsForTheCameraOnlyDuringTheSecondOpeningMove) {
    Stage s;
    s.load(*s.w.addMap(30, 30, 7132));
    const int startTime = s.w.catalog.getGameSettings()->battleCamera.startTime;
    s.battle(1);
    std::vector<int> waiting;
    for (int f = 0; f < 40 + startTime + 20; ++f) {
        if (!s.viewer->isReady3DCamera()) waiting.push_back(f);
        s.frame();
    }
    // The 40-frame move to the start pose, then the move to the resting pose the battle waits
    // for: it becomes the head when the first ends (give or take the frame clock's rounding).
    ASSERT_FALSE(waiting.empty());
    EXPECT_NEAR(waiting.front(), 40, 1);
    EXPECT_NEAR(waiting.back(), 40 + startTime, 2);
    EXPECT_EQ(waiting.back() - waiting.front() + 1, static_cast<int>(waiting.size())) << "one stretch";
}

// ---- The frame ----

TEST(BattleStageFrame, ActorsFollowTheBattlesState) {
    Stage s;
    s.load(*s.w.addMap(30, 30, 7140));
    s.battle(1);
    BattlePlayerData& hero = *s.manager->playerData[0];
    BattleActor& actor = s.friendActor(0);

    // The hero choosing steps forward, its marker glowing on the cell ahead.
    s.manager->battleState = State::SelectPlayerBattleCommand;
    s.manager->commandSelectPlayer = &hero;
    s.frame();
    EXPECT_TRUE(actor.isActorStateQueued(ActorStateType::START_COMMAND_SELECT) ||
                actor.getActorState() == ActorStateType::START_COMMAND_SELECT);
    EXPECT_EQ(s.viewer->turnChr[0]->hide & Engine::MapCharacter::BY_BATTLE, 0);
    EXPECT_FLOAT_EQ(s.viewer->turnChr[0]->z, 14 + 3 - 1 + 0.5f);
    for (int f = 0; f < 60; ++f)
        s.frame();
    EXPECT_EQ(actor.getActorState(), ActorStateType::COMMAND_SELECT);
    // When another hero chooses, it steps back.
    s.manager->commandSelectPlayer = nullptr;
    for (int f = 0; f < 60; ++f)
        s.frame();
    EXPECT_EQ(actor.getActorState(), ActorStateType::WAIT);
    EXPECT_NE(s.viewer->turnChr[0]->hide & Engine::MapCharacter::BY_BATTLE, 0);

    // Asleep it lies down, and gets up on the frame the sleep ends.
    s.manager->battleState = State::ExecuteBattleCommand;
    hero.Status = SA::SLEEP;
    for (int f = 0; f < 30; ++f)
        s.frame();
    EXPECT_EQ(actor.getActorState(), ActorStateType::KO);
    EXPECT_LE(actor.stateQueue.size(), 1u); // the repeated request does not pile up
    hero.Status = SA::NONE;
    for (int f = 0; f < 30; ++f)
        s.frame();
    EXPECT_EQ(actor.getActorState(), ActorStateType::WAIT);

    // The result: the camera cuts to its start pose and the party cheers.
    s.manager->battleState = State::Result;
    s.frame();
    s.frame(); // the cut shows from the camera's next step
    ASSERT_NE(s.viewer->camera, nullptr);
    EXPECT_FLOAT_EQ(s.viewer->camera->Now().xAngle, s.viewer->RESULT_START_CAMERA.xAngle);
    for (int f = 0; f < 30; ++f)
        s.frame();
    EXPECT_EQ(actor.getActorState(), ActorStateType::WIN);
}

// ---- Choreography ----

TEST(BattleStageAction, AnAttackPausesStrikesWithTheWeaponsMotionAndSwingsTheCamera) {
    struct Case {
        const char* name;
        bool sword;
        bool stone;
        const char* motion;
    } cases[] = {
        {"sword", true, false, "slash"},
        {"empty hand", false, false, ""},
        {"an item in the weapon slot that is no weapon", false, true, ""},
    };
    for (const Case& c : cases) {
        Stage s;
        if (c.sword) s.party->members[0]->equipments[0] = s.sword;
        if (c.stone) s.party->members[0]->equipments[0] = s.stone;
        s.load(*s.w.addMap(30, 30, 7150));
        s.battle(1);
        BattlePlayerData& hero = *s.manager->playerData[0];
        hero.selectedBattleCommandType = BattleCommandType::Attack;
        hero.targetCharacter = {s.manager->enemyMonsterData[0]};
        s.viewer->camera->clearQueue();
        s.viewer->executeAction(&hero, true, true);

        const auto& queue = s.friendActor(0).stateQueue;
        ASSERT_EQ(queue.size(), 2u) << c.name;
        EXPECT_EQ(queue[0].type, ActorStateType::ATTACK_WAIT);
        EXPECT_EQ(queue[0].wait, s.viewer->btc.attackTime - 20);
        EXPECT_EQ(queue[1].type, ActorStateType::ATTACK);
        EXPECT_EQ(queue[1].option, c.motion) << c.name;
        EXPECT_EQ(queue[1].wait, 40);
        const auto& moves = s.viewer->camera->cameraQueue;
        ASSERT_EQ(moves.size(), 3u);
        EXPECT_EQ(moves[1].tag, Engine::BattleCameraController::TAG_FORCE_WAIT);
        EXPECT_EQ(moves[2].endTime, 40);
        // The focus lies a third of the way from the monster to the hero.
        const BrisalMath::Vector3 a = s.friendActor(0).getPos(), b = s.enemyActor(0).getPos();
        EXPECT_NEAR(moves[1].endParam.y, (a.z + 2 * b.z) / 3, 1e-3) << c.name;
    }
}

TEST(BattleStageAction, AnAttackOnATargetWithoutActorAimsAtTheAttacker) {
    Stage s;
    s.load(*s.w.addMap(30, 30, 7151));
    s.battle(1);
    BattleEnemyData& m = *s.manager->enemyMonsterData[0];
    BattleEnemyData gone;
    m.selectedBattleCommandType = BattleCommandType::Attack;
    m.targetCharacter = {&gone};
    s.viewer->camera->clearQueue();
    s.viewer->executeAction(&m, true, true);
    const auto& moves = s.viewer->camera->cameraQueue;
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_NEAR(moves[1].endParam.x, s.enemyActor(0).getPos().x, 1e-3);
    EXPECT_NEAR(moves[1].endParam.y, s.enemyActor(0).getPos().z, 1e-3);
    // The end of the command returns the camera to rest over the attack's length.
    s.viewer->executeAction(&m, true, false);
    EXPECT_EQ(moves.back().endTime, s.viewer->btc.attackTime);
    EXPECT_EQ(s.enemyActor(0).stateQueue.back().type, ActorStateType::ATTACK_END);
}

TEST(BattleStageAction, OnlyThePartysSkillsMoveTheCameraAndLightTheGlow) {
    Stage s;
    s.load(*s.w.addMap(30, 30, 7152));
    s.battle(1);
    BattlePlayerData& hero = *s.manager->playerData[0];
    BattleEnemyData& m = *s.manager->enemyMonsterData[0];
    auto* cam = s.viewer->camera.get();

    cam->clearQueue();
    m.selectedBattleCommandType = BattleCommandType::Skill;
    s.viewer->executeAction(&m, true, true);
    EXPECT_TRUE(cam->cameraQueue.empty());
    EXPECT_EQ(s.enemyActor(0).stateQueue.back().type, ActorStateType::SKILL);

    hero.selectedBattleCommandType = BattleCommandType::Skill;
    s.viewer->executeAction(&hero, true, true);
    ASSERT_EQ(cam->cameraQueue.size(), 4u);
    EXPECT_EQ(cam->cameraQueue[2].tweenType, BattleViewer3D::BattleCamera::TweenType::LINEAR);
    EXPECT_EQ(cam->cameraQueue[3].endTime, 0);
    EXPECT_EQ(s.viewer->skillEffect->hide & Engine::MapCharacter::BY_BATTLE, 0);
    EXPECT_FLOAT_EQ(s.viewer->skillEffect->z, 14 + 3 - 1 + 0.5f);
    s.viewer->executeAction(&hero, true, false);
    EXPECT_NE(s.viewer->skillEffect->hide & Engine::MapCharacter::BY_BATTLE, 0);
    EXPECT_EQ(s.friendActor(0).stateQueue.back().type, ActorStateType::SKILL_END);

    // A hit lies the target down until the reaction ends, unless it is knocked out.
    m.CommandReactionType = ReactionType::Damage;
    s.viewer->executeAction(&m, false, true);
    EXPECT_EQ(s.enemyActor(0).stateQueue.back().type, ActorStateType::DAMAGE);
    m.Status = SA::DOWN;
    s.viewer->executeAction(&m, false, false);
    EXPECT_EQ(s.enemyActor(0).stateQueue.back().type, ActorStateType::DAMAGE);
}

} // namespace
} // namespace Morva::Test
