// A script battle on the real field: the battle command hands the field to the battle manager,
// and the outcome the manager reports comes back once (the rewards, the revival, the game over),
// with the field's own check of finished battles running beside the command's.
#include "battle/BattleSequenceManager.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Monster.h"
#include "data/rom/Script.h"
#include "field/MapScene.h"
#include "platform/Routine.h"
#include "publisher/GameAdManager.h"
#include "publisher/PublisherFixture.h"
#include "script/ScriptRunner.h"
#include "support/FakeVideoAds.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace Morva::Test {
namespace {

using Common::Rom::Script;
using Engine::MapScene;
using Engine::ScriptRunner;
using FuncType = Script::Command::FuncType;
using State = ScriptRunner::ScriptState;
using Result = Engine::BattleSequenceManager::BattleResultState;

// The scene entered into map with the hero on (3, 3), the change run to its end.
std::shared_ptr<MapScene> enterMap(SceneWorld& w, Common::Rom::Map* map) {
    auto scene = std::make_shared<MapScene>(&w.game);
    // Starts from the default parameters and replaces only the target map and cell.
    MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
    p.guid = map->guId;
    p.x = 3;
    p.y = 3;
    scene->ChangeMap(p);
    // The change is spread over scheduler ticks. The limit of 10 keeps a change that never ends
    // from hanging the test, so callers should check isLoading before relying on the scene.
    for (int i = 0; i < 10 && scene->isLoading; ++i)
        Platform::Scheduler::main().tickFrame(1.0f / 60);
    return scene;
}

// One map with an automatic event that fights one monster and then turns switch 1 on.
struct BattleWorld : SceneWorld {
    // The map can be made in a member initializer because the SceneWorld base, which provides
    // addMap, is constructed before the members.
    Common::Rom::Map* map = addMap("field", 6, 6);
    Common::Rom::Monster* monster = nullptr;
    Script* script = nullptr;
    Common::GameData::Hero* hero = nullptr;

    BattleWorld() {
        auto m = std::make_unique<Common::Rom::Monster>();
        // The bare pointer is taken before the move. The catalog owns the monster from then on,
        // and the object itself stays at the same address; the script below is handled in the same
        // way.
        monster = m.get();
        catalog.addItem(std::move(m), Common::Catalog::ALWAYS);
        auto s = std::make_unique<Script>();
        s->trigger = Script::Trigger::AUTO;
        auto battle = s->commands.add(FuncType::BATTLE, 0);
        battle.pushAttr(std::int32_t{1});
        battle.pushAttr(monster->guId);
        battle.pushAttr(std::int32_t{0});
        // This line is the marker for the tests: switch 1 is on only if the script got past the
        // battle command.
        auto sw = s->commands.add(FuncType::SWITCH, 0);
        sw.pushAttr(std::int32_t{1});
        sw.pushAttr(std::int32_t{0});
        script = s.get();
        catalog.addItem(std::move(s), Common::Catalog::ALWAYS);
        auto ev = std::make_unique<Common::Rom::Event>();
        Common::Rom::Event::Sheet sheet;
        sheet.script = script->guId;
        // The sheet has no condition, so its page applies as soon as the map is entered.
        ev->sheetList.push_back(std::move(sheet));
        map->addEvent({{1, 1}, ev->guId});
        catalog.addItem(std::move(ev), Common::Catalog::ALWAYS);
        auto rom = std::make_unique<Common::Rom::Hero>();
        // The party is given the hero's data while the local pointer still owns it. Moving that
        // pointer into the catalog next doesn't move the data, so what the party was given stays
        // valid.
        hero = game.data->party->AddMember(rom.get());
        catalog.addItem(std::move(rom), Common::Catalog::ALWAYS);
        hero->maxHitpoint = 40;
        hero->hitpoint = 40;
    }
    // The scene is reset first, while the game data and catalog it works on still exist. The
    // scheduler and the runner's statics are shared by the whole process, so they are cleared too,
    // or one test's leftovers would reach the next. The scene is null if enter was not called.
    ~BattleWorld() {
        if (scene) scene->Reset();
        Platform::Scheduler::resetMain();
        ScriptRunner::resetStatics();
    }
    void enter() { scene = enterMap(*this, map); }
    // The manager reports the outcome, as its last state does once the result screen is done.
    void finish(Result result, int money) {
        // Only the manager's fields are written here, and no fight is played. The scene takes up
        // the outcome in its following Update calls, so a test has to run some before it checks
        // anything.
        Engine::BattleSequenceManager& battle = *scene->battleSequenceManager;
        battle.BattleResult = result;
        battle.IsPlayingBattleEffect = false;
        battle.DropMoney = money;
        // With no experience gained, money is the one reward to account for.
        battle.GetExp = 0;
    }
    bool on(int sw) const { return game.data->system->GetSwitch(sw); }
    // Gives null once the runner has been removed, so check it before use.
    ScriptRunner* runner() const { return scene->runnerDic[script->guId]; }

    std::shared_ptr<MapScene> scene;
};

TEST(MapSceneGameFlow, AScriptBattleWonGivesItsRewardOnceAndTheScriptGoesOn) {
    BattleWorld w;
    w.enter();
    ASSERT_FALSE(w.scene->isLoading);
    // The automatic event needs an update or so to reach its battle line. The loop stops as soon
    // as the battle begins, and the assertion after it catches one that never does.
    for (int i = 0; i < 3 && !w.scene->isBattle; ++i)
        w.scene->Update();
    ASSERT_TRUE(w.scene->isBattle);
    const Engine::BattleSequenceManager& battle = *w.scene->battleSequenceManager;
    EXPECT_EQ(battle.BattleResult, Result::NonFinish);
    EXPECT_TRUE(battle.escapeAvailable);
    EXPECT_TRUE(battle.gameoverOnLose);
    EXPECT_EQ(w.scene->exclusiveRunner, w.runner());
    // With no outcome reported, these updates must change nothing: the battle stays open and the
    // script waits on its line.
    for (int i = 0; i < 5; ++i)
        w.scene->Update();
    EXPECT_TRUE(w.scene->isBattle);
    EXPECT_FALSE(w.on(1));

    // The money is read before the outcome is reported, so the check below is exact: paying the
    // reward twice would show as 50 more and not 25.
    const int money = w.game.data->party->GetMoney();
    w.finish(Result::Win, 25);
    // More updates than one, so that both the field's check and the waiting command get to see the
    // finished battle.
    for (int i = 0; i < 3; ++i)
        w.scene->Update();
    EXPECT_FALSE(w.scene->isBattle);
    EXPECT_TRUE(w.on(1));
    EXPECT_EQ(w.game.data->party->GetMoney(), money + 25);
    EXPECT_EQ(w.scene->exclusiveRunner, nullptr);
}

TEST(MapSceneGameFlow, AScriptBattleLostEndsTheGameOrRevivesAndGoesOn) {
    for (const Result result : {Result::Lose_GameOver, Result::Lose_Continue}) {
        SCOPED_TRACE(static_cast<int>(result));
        // Each outcome gets a world of its own, since a game over or a switch left on would spoil
        // the next case.
        BattleWorld w;
        w.enter();
        for (int i = 0; i < 3 && !w.scene->isBattle; ++i)
            w.scene->Update();
        ASSERT_TRUE(w.scene->isBattle);
        // No fight is played, so the hero's defeat is set by hand. The revival then shows as
        // hitpoints going from 0 to 1.
        w.hero->hitpoint = 0;
        w.finish(result, 0);
        for (int i = 0; i < 5; ++i)
            w.scene->Update();
        EXPECT_FALSE(w.scene->isBattle);
        if (result == Result::Lose_GameOver) {
            EXPECT_TRUE(w.scene->isGameOver);
            EXPECT_FALSE(w.on(1));
            // After a game over the runner still exists and has not stopped, yet switch 1 is off:
            // the script is held at the battle and doesn't run on.
            ASSERT_NE(w.runner(), nullptr);
            EXPECT_NE(w.runner()->state, State::Stopped);
        } else {
            EXPECT_FALSE(w.scene->isGameOver);
            EXPECT_TRUE(w.on(1));
            EXPECT_EQ(w.hero->hitpoint, 1);
        }
    }
}

// The outside ad network has no video to show.
class NoVideo : public com::varnok::playforge::testing::PublisherTest {
protected:
    void SetUp() override {
        PublisherTest::SetUp();
        // The fake ads go in before Init, so that the manager is initialized with them in place.
        installFakeVideoAds();
        com::varnok::playforge::GameAdManager::Instance().Init();
    }
};

// An automatic event parked on the rewarded video without one lets its page change to the page
// of switch 902, and its runner then ends and gives the control back.
TEST_F(NoVideo, AnEventParkedOnTheRewardedVideoChangesItsPageOnSwitch902) {
    // The whole test rests on this: with a rewarded video ready, the event would not be parked.
    ASSERT_FALSE(com::varnok::playforge::GameAdManager::Instance().getRewardOK());
    SceneWorld w;
    Common::Rom::Map* map = w.addMap("field", 6, 6);
    // Adds an automatic script of a single command to the catalog and returns a bare pointer to
    // it; the catalog keeps the ownership.
    auto script = [&w](FuncType kind, std::vector<std::int32_t> attrs) {
        auto s = std::make_unique<Script>();
        s->trigger = Script::Trigger::AUTO;
        auto c = s->commands.add(kind, 0);
        for (const std::int32_t a : attrs)
            c.pushAttr(a);
        Script* raw = s.get();
        w.catalog.addItem(std::move(s), Common::Catalog::ALWAYS);
        return raw;
    };
    Script* video = script(FuncType::DEBUGFUNC, {0});
    // Switch 1 is turned on by the second page alone, so it tells that this page really ran.
    Script* after = script(FuncType::SWITCH, {1, 0});
    auto ev = std::make_unique<Common::Rom::Event>();
    // A switch of -1 means a page without a condition. Once 902 is on both pages match, and the
    // later one is taken, so the order of the pairs matters.
    for (auto [s, sw] : {std::pair{video, -1}, std::pair{after, 902}}) {
        Common::Rom::Event::Sheet sheet;
        sheet.script = s->guId;
        if (sw >= 0) {
            Common::Rom::Event::Condition c;
            c.index = sw;
            sheet.condList.push_back(c);
        }
        ev->sheetList.push_back(std::move(sheet));
    }
    map->addEvent({{1, 1}, ev->guId});
    w.catalog.addItem(std::move(ev), Common::Catalog::ALWAYS);

    auto scene = enterMap(w, map);
    ASSERT_FALSE(scene->isLoading);
    // The test never sets 902 itself; it has to come on during these updates, followed by the page
    // change and the second script.
    for (int i = 0; i < 10; ++i)
        scene->Update();
    EXPECT_TRUE(w.game.data->system->GetSwitch(902));
    EXPECT_TRUE(w.game.data->system->GetSwitch(1));
    EXPECT_EQ(scene->runnerDic[video->guId], nullptr);
    EXPECT_FALSE(scene->playerLocked.isLocked());
    // This world has no destructor like BattleWorld's, so the same cleanup is done by hand, with
    // the scene reset while the world still exists.
    scene->Reset();
    Platform::Scheduler::resetMain();
    ScriptRunner::resetStatics();
}

} // namespace
} // namespace Morva::Test
