// The battle actors: the formation tables, the state queue with its waits and grid steps, the
// states that a guard or a knock-out keeps, the frozen knocked-out billboard, the escape fade of
// billboards and models, the hold of an actor that left the stage, the weapon carried at a hook
// node of the demo's rigged hero, and the models kept across battles.
#include "battle/BattleActor.h"
#include "battle/BattleCharacterPosition.h"
#include "battle/BattlePlayerData.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Character.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapWorld.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/ModifiedModel.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Render.h"
#include "platform/Log.h"
#include "support/BridgeRoots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace Morva::Test {
namespace {

using Engine::BattleActor;
using Engine::BattleCharacterPosition;
using Engine::FrameStep;
using Engine::MapCharacter;
using S = BattleActor::ActorStateType;
using A = Engine::BattleEnemyData::MonsterArrangementType;
using P = BattleCharacterPosition::PosType;
using Common::Resource::Character;
using Common::Resource::Character2DAnimSet;

constexpr int FROZEN = std::numeric_limits<int>::max();
const std::string kHeroModel = "res/character/3d/hero/hero.fbx";
const std::string kWeaponModel = "res/character/3d/sword/sword.fbx";

std::string demoFile(const std::string& name) {
    std::ifstream in(std::string(MORVA_TEST_BINARY_DIR) + "/demo/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A render target that keeps the draw states it was asked to draw.
class RecordingRender : public BrisalGfx::Render {
public:
    void draw(BrisalGfx::DrawInfo& di) override { drawn.push_back(&di); }
    bool drew(BrisalGfx::DrawInfo* di) const {
        return std::find(drawn.begin(), drawn.end(), di) != drawn.end();
    }
    std::vector<BrisalGfx::DrawInfo*> drawn;
};

// A 20 x 20 stage around the default centre (14, 14), billboard sheets and the demo's rigged
// hero as a model character, and a sword model.
class ActorWorld : public testing::Test {
protected:
    void SetUp() override {
        stage = w.addMap(20, 20);
        w.folder.add(kHeroModel, demoFile("res/character/3d/hero/hero.fbx"));
        // Any model serves as the sword.
        w.folder.add(kWeaponModel, demoFile("res/mapobject/tree/tree.fbx"));
        w.index += "D\tres/character\nD\tres/character/3d\nD\tres/character/3d/hero\n"
                   "D\tres/character/3d/sword\n"
                   "F\t" +
                   kHeroModel +
                   "\tres/character/3d/hero/\n"
                   "F\t" +
                   kWeaponModel + "\tres/character/3d/sword/\n";
        w.mount();
        ASSERT_TRUE(loadBridgeRoots());
        w.load(*stage);
        BattleActor::map = &w.drawer;
        FrameStep::setElapsed(1.0f / 60);
    }

    // A billboard sheet with these animation sets.
    Character* sheet(int number, std::vector<std::string> sets) {
        auto c = std::make_unique<Character>();
        c->guId = MapWorld::guid(number);
        c->name = "sheet" + std::to_string(number);
        c->path = "assets/resources/res/map/sheet.png";
        for (const std::string& s : sets) {
            Character2DAnimSet set;
            set.name = s;
            set.path = "assets/resources/res/map/sheet_" + s + ".png";
            set.animationSpeed = 200;
            c->subItemList.push_back(set);
        }
        return add(std::move(c));
    }
    Character* model(int number, const std::string& path) {
        auto c = std::make_unique<Character>();
        c->guId = MapWorld::guid(number);
        c->name = "model" + std::to_string(number);
        c->path = "assets/resources/" + path;
        return add(std::move(c));
    }
    Common::Rom::Item* item(int number, const Common::Guid& modelGuid) {
        auto i = std::make_unique<Common::Rom::Item>();
        i->guId = MapWorld::guid(number);
        i->model = modelGuid;
        return add(std::move(i));
    }
    template <class R> R* add(std::unique_ptr<R> r) {
        R* raw = r.get();
        w.catalog.addItem(std::move(r), Common::Catalog::ALWAYS);
        return raw;
    }
    // A saved-state hero of a record showing `graphic`.
    Common::GameData::Hero* hero(const Common::Guid& graphic) {
        auto record = std::make_unique<Common::Rom::Hero>();
        record->guId = MapWorld::guid(500 + static_cast<int>(heroes.size()));
        record->graphic = graphic;
        heroes.push_back(std::make_unique<Common::GameData::Hero>());
        heroes.back()->rom = add(std::move(record));
        return heroes.back().get();
    }

    // Runs frames until the actor enters `type`; the number of frames, or -1 after `limit`.
    static int framesUntil(BattleActor& a, S type, int limit = 200) {
        for (int i = 1; i <= limit; ++i) {
            a.Update(BattleActor::map, 0, false);
            if (a.getActorState() == type) return i;
        }
        return -1;
    }
    static void frames(BattleActor& a, int n) {
        for (int i = 0; i < n; ++i)
            a.Update(BattleActor::map, 0, false);
    }

    MapWorld w;
    MapWorld::Map* stage = nullptr;
    std::vector<std::unique_ptr<Common::GameData::Hero>> heroes;
};

// ---- Formation ----

TEST(BattleFormation, TablesByCountAndPlaceAndTheirClampedReads) {
    struct Case {
        P side;
        int num, max;
        float x, z;
        A kind;
    };
    const BrisalMath::Vector2 c{14, 14};
    const Case cases[] = {
        {P::ENEMY, 0, 3, 11, 11, A::BackLeft},
        {P::ENEMY, 1, 3, 14, 11, A::BackCenter},
        {P::ENEMY, 2, 3, 17, 11, A::BackRight},
        {P::ENEMY, 2, 4, 14, 13, A::ForwardCenter},
        {P::ENEMY, 0, 5, 11, 13, A::ForwardLeft},
        {P::ENEMY, 5, 6, 17, 13, A::ForwardRight},
        {P::ENEMY, 0, 1, 14, 11, A::BackCenter},
        // A place beyond the count holds the centre and BackCenter.
        {P::ENEMY, 4, 2, 14, 14, A::BackCenter},
        {P::FRIEND, 0, 4, 11, 17, A::BackCenter},
        {P::FRIEND, 3, 4, 17, 17, A::BackCenter},
        {P::FRIEND, 1, 2, 15, 17, A::BackCenter},
        // Counts and places outside the tables are held to them.
        {P::ENEMY, 6, 9, 17, 13, A::ForwardRight},
        {P::ENEMY, -1, 0, 14, 11, A::BackCenter},
        {P::FRIEND, 7, 5, 17, 17, A::BackCenter},
        {P::FRIEND, 0, -3, 14, 17, A::BackCenter},
    };
    for (const Case& k : cases) {
        const auto at = BattleCharacterPosition::getPosition(c, k.side, k.num, k.max);
        EXPECT_FLOAT_EQ(at.x, k.x) << k.num << " of " << k.max;
        EXPECT_FLOAT_EQ(at.y, k.z) << k.num << " of " << k.max;
        if (k.side == P::ENEMY) {
            EXPECT_EQ(BattleCharacterPosition::getPositionType(k.num, k.max), k.kind) << k.num;
        }
    }
}

TEST_F(ActorWorld, ActorsStandOnTheirCellsFacingEachOther) {
    BattleCharacterPosition::fieldCenter = {10, 9};
    auto monster = BattleActor::GenerateEnemy(w.catalog, sheet(1, {}), 2, 3);
    auto friend0 = BattleActor::GenerateFriend(w.catalog, hero(sheet(2, {})->guId), 0, 2);
    EXPECT_FLOAT_EQ(monster->X(), 13.5f);
    EXPECT_FLOAT_EQ(monster->Z(), 6.5f);
    EXPECT_EQ(monster->frontDir, -1);
    EXPECT_EQ(monster->mapChr->getDirection(), MapCharacter::DIR_DOWN);
    EXPECT_FLOAT_EQ(friend0->X(), 9.5f);
    EXPECT_FLOAT_EQ(friend0->Z(), 12.5f);
    EXPECT_EQ(friend0->frontDir, 1);
    EXPECT_EQ(friend0->mapChr->getDirection(), MapCharacter::DIR_UP);
    // Party members' billboards are premultiplied; monsters keep the sheet's blend.
    EXPECT_EQ(friend0->mapChr->getMapBillboard()->blend, BrisalGfx::BLENDTYPE::kPREMULTIPLIED);
    EXPECT_TRUE(friend0->mapChr->mapHeroSymbol && friend0->mapChr->useOverrideColor);
    EXPECT_EQ(friend0->getActorState(), S::WAIT);
}

// ---- States ----

TEST_F(ActorWorld, TheCurrentStateQueuedAgainRestartsNeitherMotionNorCount) {
    auto a = BattleActor::GenerateEnemy(w.catalog, sheet(1, {"win"}), 0, 1);
    Platform::LogCapture log;
    a->queueActorState(S::WIN);
    frames(*a, 5);
    EXPECT_EQ(a->getActorState(), S::WIN);
    EXPECT_FLOAT_EQ(a->stateCount, 5);
    for (int i = 0; i < 5; ++i) {
        a->queueActorState(S::WIN);
        frames(*a, 1);
    }
    EXPECT_FLOAT_EQ(a->stateCount, 10);
    int entered = 0;
    for (const std::string& m : log.messages())
        entered += m.find("Set state : ") == 0;
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(log.contains("Set state : {type=WIN, option=\"\", wait=0} / To : sheet1"));
}

TEST_F(ActorWorld, AStrikeAfterItsPauseStartsThatManyFramesLaterAtAnyFrameRate) {
    struct Case {
        float elapsed;
        int wait, frames;
    };
    // The pause begins in the first frame; at 30 fps each frame counts two.
    const Case cases[] = {{1.0f / 60, 40, 41}, {1.0f / 60, 0, 2}, {1.0f / 30, 40, 21}};
    for (const Case& c : cases) {
        FrameStep::setElapsed(c.elapsed);
        auto a = BattleActor::GenerateFriend(w.catalog, hero(sheet(1, {})->guId), 0, 1);
        const float z = a->Z();
        a->queueActorState(S::ATTACK_WAIT, {}, c.wait);
        a->queueActorState(S::ATTACK, "slash", 40);
        EXPECT_EQ(framesUntil(*a, S::ATTACK), c.frames) << c.wait;
        EXPECT_EQ(a->state.option, "slash");
        EXPECT_EQ(a->mapChr->currentMotion, "slash");
        // The strike steps one cell towards the monsters.
        frames(*a, 20);
        EXPECT_FLOAT_EQ(a->Z(), z - 1);
    }
}

TEST_F(ActorWorld, AQueuedStateWaitsForTheRunningStep) {
    auto a = BattleActor::GenerateFriend(w.catalog, hero(sheet(1, {"walk"})->guId), 0, 1);
    a->queueActorState(S::START_COMMAND_SELECT);
    a->queueActorState(S::COMMAND_SELECT);
    frames(*a, 1);
    int walking = 0;
    while (a->getActorState() == S::START_COMMAND_SELECT && walking < 100) {
        EXPECT_EQ(a->mapChr->currentMotion, "walk");
        frames(*a, 1);
        ++walking;
    }
    // One cell at 0.1 cells a frame.
    EXPECT_NEAR(walking, 10, 1);
    EXPECT_EQ(a->getActorState(), S::COMMAND_SELECT);
    EXPECT_EQ(a->mapChr->currentMotion, "wait");
    EXPECT_FLOAT_EQ(a->Z(), 16.5f);
}

TEST_F(ActorWorld, GuardAndKnockOutKeepTheirStateAgainstSomeRequests) {
    struct Case {
        S before, request, after;
        const char* motion;
    };
    const Case cases[] = {
        {S::GUARD, S::DAMAGE, S::GUARD, "guard"},
        {S::GUARD, S::WAIT, S::GUARD, "guard"},
        {S::GUARD, S::CHARGE, S::CHARGE, "charge"},
        {S::KO, S::WIN, S::KO, "KO"},
        {S::KO, S::ESCAPE, S::KO, "KO"},
        {S::KO, S::DAMAGE, S::KO, "KO"},
        {S::KO, S::COMMAND_SELECT, S::KO, "KO"},
        {S::KO, S::WAIT, S::WAIT, "wait2"},
        {S::WAIT, S::DAMAGE, S::DAMAGE, "damage"},
    };
    for (const Case& c : cases) {
        auto a = BattleActor::GenerateEnemy(w.catalog, sheet(1, {"guard", "KO", "charge", "damage", "wait2"}),
                                            0, 1);
        a->setActorState({c.before, {}, 0});
        a->setActorState({c.request, "x", 7});
        EXPECT_EQ(a->getActorState(), c.after) << static_cast<int>(c.request);
        EXPECT_EQ(a->mapChr->currentMotion, c.motion) << static_cast<int>(c.request);
        // The option and wait of the request are kept either way.
        EXPECT_EQ(a->state.wait, 7);
    }
}

TEST_F(ActorWorld, AKnockedOutSheetWithoutItsOwnSetFreezesUntilRevived) {
    auto frozen = BattleActor::GenerateEnemy(w.catalog, sheet(1, {"keepdown"}), 0, 2);
    auto animated = BattleActor::GenerateEnemy(w.catalog, sheet(2, {"KO"}), 1, 2);
    EXPECT_TRUE(frozen->isBillboardDead());
    EXPECT_FALSE(animated->isBillboardDead());
    for (auto* a : {frozen.get(), animated.get()})
        a->queueActorState(S::KO);
    // A long knock-out at the longest frame the game steps by.
    FrameStep::setElapsed(1.0f);
    frames(*frozen, 300);
    frames(*animated, 3);
    EXPECT_EQ(frozen->mapChr->currentMotion, "keepdown");
    EXPECT_EQ(frozen->mapChr->billboardAnimRemain, FROZEN);
    const int column = frozen->mapChr->iX;
    EXPECT_EQ(animated->mapChr->currentMotion, "KO");
    EXPECT_LT(animated->mapChr->billboardAnimRemain, 1000);

    // Given WIN it stays down; WAIT revives it and its sheet runs again at once.
    frozen->queueActorState(S::WIN);
    frames(*frozen, 1);
    EXPECT_EQ(frozen->getActorState(), S::KO);
    EXPECT_EQ(frozen->mapChr->iX, column);
    frozen->queueActorState(S::WAIT);
    frames(*frozen, 1);
    EXPECT_EQ(frozen->getActorState(), S::WAIT);
    // The sheet has no "wait2": its substitute.
    EXPECT_EQ(frozen->mapChr->currentMotion, "wait");
    EXPECT_LE(frozen->mapChr->billboardAnimRemain, 500);
}

// ---- Escape ----

TEST_F(ActorWorld, TheEscapeWalksAwayAndFadesOverTwentyFramesThenHides) {
    struct Case {
        bool model;
        float elapsed;
        int hiddenAfter;
    };
    const Case cases[] = {{false, 1.0f / 60, 21}, {false, 1.0f / 30, 11}, {true, 1.0f / 60, 21}};
    for (const Case& c : cases) {
        FrameStep::setElapsed(c.elapsed);
        Character* graphic = c.model ? model(10, kHeroModel) : sheet(11, {});
        auto a = BattleActor::GenerateFriend(w.catalog, hero(graphic->guId), 0, 1);
        ASSERT_EQ(a->mapChr->isBillboard(), !c.model);
        const float z = a->Z();
        a->queueActorState(S::ESCAPE);
        frames(*a, c.hiddenAfter / 2 + 1);
        // Half way: d = 127.
        const BrisalGfx::Color half = a->mapChr->overrideColor;
        if (c.model) {
            EXPECT_NEAR(half.r, 0, 1e-6);
            EXPECT_NEAR(half.a, 129.0f / 255, 1e-6);
        } else {
            EXPECT_NEAR(half.r, 127.0f / 255, 1e-6);
            EXPECT_NEAR(half.a, 127.0f / 255, 1e-6);
        }
        EXPECT_GT(a->Z(), z);
        frames(*a, c.hiddenAfter - (c.hiddenAfter / 2 + 1) - 1);
        EXPECT_EQ(a->mapChr->hide, MapCharacter::NONE) << c.hiddenAfter;
        frames(*a, 1);
        EXPECT_EQ(a->mapChr->hide, MapCharacter::BY_BATTLE) << c.hiddenAfter;
        // The fade owns the colour now.
        a->setColor({255, 0, 0, 255});
        EXPECT_NEAR(a->mapChr->overrideColor.r, 0, 1e-6);
        // Placed again, it shows.
        a->resetState(true, 0, 1);
        EXPECT_EQ(a->mapChr->hide, MapCharacter::NONE);
        EXPECT_FLOAT_EQ(a->Z(), 17.5f);
    }
}

TEST_F(ActorWorld, AnActorOffTheStageIsHeldAtHeightOne) {
    // A centre near the stage's far edge puts the party's row (z + 3) beyond it.
    BattleCharacterPosition::fieldCenter = {14, 18};
    auto off = BattleActor::GenerateFriend(w.catalog, hero(sheet(1, {})->guId), 0, 1);
    auto on = BattleActor::GenerateEnemy(w.catalog, sheet(2, {}), 0, 1);
    frames(*off, 1);
    frames(*on, 1);
    EXPECT_GE(off->mapChr->z, 20);
    EXPECT_FLOAT_EQ(off->mapChr->y, 1);
    EXPECT_FLOAT_EQ(off->mapChr->offsetY, 0);
    EXPECT_TRUE(off->mapChr->fixHeight);
    EXPECT_FALSE(on->mapChr->fixHeight);
    // Without a stage map record nothing is held.
    w.drawer.mapRom = nullptr;
    off->mapChr->fixHeight = false;
    frames(*off, 1);
    EXPECT_FALSE(off->mapChr->fixHeight);
}

// ---- Carried models ----

TEST_F(ActorWorld, TheWeaponIsDrawnAtTheRightHookOfTheRiggedHero) {
    // The demo's hero has no hook: this one gets one under its right arm.
    auto templateHolder = Engine::Graphics::LoadModel(kHeroModel);
    ASSERT_TRUE(templateHolder && templateHolder->inst);
    Platform::SceneObject* arm =
        templateHolder->modifiedModel->model->object()->findInHierarchy("arm_r", true);
    ASSERT_NE(arm, nullptr);
    arm->createChild(BattleActor::DEFAULT_ARM_R)->setLocalPosition({0, -0.3f, 0});

    Common::GameData::Hero* h = hero(model(10, kHeroModel)->guId);
    h->equipments[0] = item(20, model(21, kWeaponModel)->guId);
    auto a = BattleActor::GenerateFriend(w.catalog, h, 0, 1);
    EXPECT_EQ(a->armRName, "R_itemhook");
    ASSERT_TRUE(a->weaponModel && a->weaponModel->inst);
    EXPECT_EQ(a->shieldModel, nullptr);
    Platform::SceneObject* weapon = a->weaponModel->inst->object();
    EXPECT_FALSE(weapon->activeSelf());

    frames(*a, 1);
    RecordingRender render;
    a->Draw(render, false);
    EXPECT_TRUE(weapon->activeSelf());
    EXPECT_TRUE(render.drew(a->weaponModel->inst->getDrawInfo(0)));
    const Platform::Vec3 hook =
        a->mapChr->getModelInstance()->inst->object()->findInHierarchy("R_itemhook", true)->position();
    const Platform::Vec3 at = weapon->position();
    EXPECT_NEAR(at.x, hook.x, 1e-3);
    EXPECT_NEAR(at.y, hook.y, 1e-3);
    EXPECT_NEAR(at.z, hook.z, 1e-3);

    // A hidden actor shows no weapon either.
    a->mapChr->setHide(MapCharacter::BY_BATTLE);
    a->Draw(render, false);
    EXPECT_FALSE(weapon->activeSelf());
    Engine::Graphics::UnloadModel(templateHolder);
}

TEST_F(ActorWorld, AModelWithoutHookNodesCarriesNothingAndDoesNotFail) {
    Common::GameData::Hero* h = hero(model(10, kHeroModel)->guId);
    h->equipments[0] = item(20, model(21, kWeaponModel)->guId);
    auto a = BattleActor::GenerateFriend(w.catalog, h, 0, 1);
    EXPECT_EQ(a->armRName, "hook_R_hand");
    EXPECT_EQ(a->armLName, "hook_L_hand");
    ASSERT_NE(a->weaponModel, nullptr);
    frames(*a, 1);
    RecordingRender render;
    a->Draw(render, true);
    EXPECT_TRUE(render.drew(a->mapChr->getModelInstance()->inst->getDrawInfo(0)));
    EXPECT_FALSE(render.drew(a->weaponModel->inst->getDrawInfo(0)));
    EXPECT_FALSE(a->weaponModel->inst->object()->activeSelf());
}

TEST_F(ActorWorld, CarriedModelsAreKeptWhileTheEquipmentStaysAndMissingOnesAreNotLookedForAgain) {
    Common::GameData::Hero* h = hero(model(10, kHeroModel)->guId);
    Common::Rom::Item* sword = item(20, model(21, kWeaponModel)->guId);
    const Common::Guid later = MapWorld::guid(23);
    Common::Rom::Item* shield = item(22, later); // names no resource yet
    h->equipments = {sword, shield};
    auto a = BattleActor::GenerateFriend(w.catalog, h, 0, 1);
    const auto kept = a->weaponModel;
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(a->shieldModel, nullptr);
    EXPECT_EQ(a->shieldSource, shield);

    // The next battle: the same sword keeps its model, the shield is not loaded again.
    model(23, kWeaponModel);
    Engine::BattlePlayerData player;
    player.player = h;
    a->source = &player;
    BattleActor::createWeaponModel(*a, w.catalog, nullptr);
    EXPECT_EQ(a->weaponModel, kept);
    EXPECT_EQ(a->shieldModel, nullptr);

    // Taken off, the sword's model goes.
    h->equipments[0] = nullptr;
    BattleActor::createWeaponModel(*a, w.catalog, nullptr);
    EXPECT_EQ(a->weaponModel, nullptr);
    EXPECT_EQ(a->weaponSource, nullptr);
    a->Release();
    a->Release();
}

TEST_F(ActorWorld, AnActorIsReusedWhileItsGraphicIsUnchanged) {
    Character* look = model(10, kHeroModel);
    Character* changed = sheet(11, {});
    Common::GameData::Hero* h = hero(look->guId);
    auto first = BattleActor::GenerateFriend(w.catalog, h, 0, 1);
    EXPECT_TRUE(first->sourceEqual(look->guId));
    EXPECT_FALSE(first->sourceEqual(changed->guId));

    // A changed appearance in the party wins over the record, and the party is used once.
    Common::GameData::Party party(w.catalog);
    party.AddMember(h->rom);
    party.AddChangedGraphic(h->rom->guId, {}, changed->guId);
    BattleActor::party = &party;
    auto second = BattleActor::GenerateFriend(w.catalog, h, 0, 1);
    EXPECT_EQ(BattleActor::party, nullptr);
    EXPECT_TRUE(second->sourceEqual(changed->guId));
    // The same look again: the model read for the first actor serves the new one.
    auto third = BattleActor::GenerateFriend(w.catalog, h, 0, 1);
    EXPECT_TRUE(third->sourceEqual(look->guId));
    ASSERT_NE(third->mapChr->getModelInstance(), nullptr);
    EXPECT_EQ(third->mapChr->getModelInstance()->modifiedModel,
              first->mapChr->getModelInstance()->modifiedModel);

    // A graphic that names nothing: no graphic, the empty GUID, and the log says so.
    Platform::LogCapture log;
    auto none = BattleActor::GenerateEnemy(w.catalog, nullptr, 0, 1);
    EXPECT_TRUE(none->sourceEqual(Common::Guid{}));
    none->setActorState({S::ATTACK, {}, 40});
    EXPECT_TRUE(log.contains("Set state : {type=ATTACK, option=\"\", wait=40} / To : NO GRAPHIC!!"));
}

} // namespace
} // namespace Morva::Test
