// The battle test scene on a small game: battles one after another on the field's battle
// manager, driven headless (a scripted host presses decide, a chooser picks the hero's command).
#include "battle/BattleTestScene.h"
#include "battle/BattleFlowWorld.h"
#include "data/gamedata/Party.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/rom/Hero.h"
#include "field/MapScene.h"
#include "platform/Log.h"
#include "support/SceneWorld.h"
#include "ui/ItemTrashController.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Engine::BattleTestScene;
using GameOverType = BattleHost::GameOverType;

// One hero (20 HP, power 10, speed 10) against one monster of the given values.
struct TestBattleWorld : SceneWorld {
    // Fills the catalog first, then resets the game, then adds the hero and hooks up the battle.
    // The default monster has 1 HP and no attack, so a test that names no values gets a battle the
    // hero wins.
    explicit TestBattleWorld(FlowWorld::MonsterValues monster = {"Imp", 1, 0, 1}) {
        // Each step counts as 1/60 s, so the frame counts in the tests are times: 30 frames are
        // half a second, 300 are five seconds.
        Engine::FrameStep::setElapsed(1.0f / 60.0f);
        auto fightRom = std::make_unique<BattleCommand>();
        fightRom->name = "Fight";
        fightRom->type = BattleCommand::CommandType::ATTACK;
        // The id is copied before the record moves into the catalog, because fightRom is null
        // after the move. The raw hero pointer below is taken early for the same reason.
        const Common::Guid fight = fightRom->guId;
        catalog.addItem(std::move(fightRom), Common::Catalog::ALWAYS);
        auto heroRom = std::make_unique<Common::Rom::Hero>();
        heroRom->name = "Aria";
        heroRom->battleCommandList = {fight};
        Common::Rom::Hero* rom = heroRom.get();
        catalog.addItem(std::move(heroRom), Common::Catalog::ALWAYS);

        auto m = std::make_unique<Monster>();
        m->name = monster.name;
        m->hitpoint = monster.hp;
        m->attack = monster.attack;
        m->speed = monster.speed;
        m->money = monster.money;
        m->exp = monster.exp;
        m->actionList.resize(1);
        m->actionList[0].turn = 0;
        m->actionList[0].action = monster.action;
        monsterGuid = m->guId;
        catalog.addItem(std::move(m), Common::Catalog::ALWAYS);

        // The reset comes before the party and the pointers are touched: it can replace the field,
        // and with it the battle manager, so anything fetched earlier could belong to the old one.
        game.DoReset(false, false);
        hero = game.data->party->AddMember(rom);
        // Current and maximum values are set together, so a later check for 20 HP means fully
        // restored.
        hero->hitpoint = hero->maxHitpoint = 20;
        hero->magicpoint = hero->maxMagicpoint = 6;
        hero->power = 10;
        hero->speed = 10;

        scene = game.battleTestScene.get();
        battle = scene->battleSequenceManager;
        // The manager gets the addresses of this struct's own members, so a world has to stay
        // where it was built and must not be copied or moved.
        battle->host = &host;
        battle->viewer = &viewer;
        battle->resultViewer = &result;
        battle->battleRandom = std::make_unique<ScriptedBattleRandom>();
        scene->BattleMonsters = {monsterGuid};
    }

    // One frame of the scene; the hero attacks whenever its command window waits, and decide is
    // pressed on the result screen (and when `decide` says so).
    void frame(bool decide = false) {
        // The choice is made before the scene's update, so the same frame already sees the
        // finished command. Both states are checked because commandSelectPlayer is dereferenced
        // here and has to be set.
        if (battle->GetBattleState() == State::SelectPlayerBattleCommand &&
            battle->battleCommandState == Manager::SelectBattleCommandState::CommandSelect) {
            attackFirst(*battle, *battle->commandSelectPlayer);
            battle->battleCommandState = Manager::SelectBattleCommandState::CommandEnd;
        }
        // The automatic press stops as soon as the battle has an outcome. A game-over picture is
        // therefore not dismissed by accident; a test has to pass true for that.
        host.decide = decide || (battle->GetBattleState() == State::Result && battle->BattleResult == Result::NonFinish);
        scene->Update();
        // Released again so that a test calling scene->Update() directly runs without a key.
        host.decide = false;
    }
    // The condition is tested before each frame, so nothing is stepped when it already holds, and
    // once more after the last frame. The default limit of 3000 frames is 50 seconds of play.
    bool runUntil(const std::function<bool()>& done, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    bool runToOutcome() {
        // Standby means no battle has started and NonFinish that one is running; any other value
        // is an outcome. An outcome stays set until the next battle starts, so wait for NonFinish
        // before calling this for a second battle, or it returns at once with the old result.
        return runUntil([&] { return battle->BattleResult != Result::NonFinish && battle->BattleResult != Result::Standby; });
    }

    CountingHost host;
    HeadlessBattleViewer viewer;
    NotingResultScreen result;
    Common::Guid monsterGuid;
    Common::GameData::Hero* hero = nullptr;
    BattleTestScene* scene = nullptr;
    Manager* battle = nullptr;
};

TEST(BattleTestScene, EveryBattleMayBeEscapedAndALossIsAlwaysAGameOver) {
    struct Case {
        GameOverType gameOver;
        Result loss;
    };
    // The host's game-over type changes only which loss is reported: the first gives the plain
    // one, the other two share the advanced one. The rest of the loop expects the same course for
    // all three.
    for (const Case c : {Case{GameOverType::DEFAULT, Result::Lose_GameOver},
                         Case{GameOverType::RIVIVAL, Result::Lose_Advanced_GameOver},
                         Case{GameOverType::ADVANCED_RIVIVAL, Result::Lose_Advanced_GameOver}}) {
        SCOPED_TRACE(static_cast<int>(c.gameOver));
        // The imp is faster and knocks the hero out before the hero acts.
        TestBattleWorld w({"Imp", 500, 999, 50});
        // Set before the first frame, since that frame already starts the battle.
        w.host.gameOver = c.gameOver;
        w.frame();
        ASSERT_EQ(w.battle->BattleResult, Result::NonFinish) << "the first battle starts in the first frame";
        EXPECT_TRUE(w.battle->escapeAvailable);
        EXPECT_TRUE(w.battle->gameoverOnLose);
        ASSERT_TRUE(w.runToOutcome());
        EXPECT_EQ(w.battle->BattleResult, c.loss);
        EXPECT_TRUE(w.scene->isGameover);
        EXPECT_EQ(w.game.mapScene->gameoverColor.a, 255) << "the picture is whole at once";

        // The game-over picture waits on decide, over the battle's last frame.
        for (int i = 0; i < 300; ++i)
            w.frame();
        // Five seconds without a key have passed: frame() presses decide only while the result is
        // NonFinish, and here it is a loss.
        EXPECT_EQ(w.battle->BattleResult, c.loss);
        EXPECT_EQ(w.hero->hitpoint, 0);
        EXPECT_EQ(w.battle->GetBattleState(), State::BattleFinishCheck1) << "the lost battle is not stepped";

        // Decide restores the party and starts the next battle.
        w.frame(true);
        EXPECT_FALSE(w.scene->isGameover);
        EXPECT_EQ(w.battle->BattleResult, Result::NonFinish);
        EXPECT_EQ(w.hero->hitpoint, 20);
        EXPECT_EQ(w.hero->statusAilments, Ailment::NONE);
    }
}

TEST(BattleTestScene, AWinLeadsToTheNextBattleWithoutAKeyAndItsRewardsStay) {
    // The last two values are the rewards, 7 money and 4 experience, checked further down.
    TestBattleWorld w({"Imp", 1, 0, 1, Monster::ActionType::ATTACK, 7, 4});
    // Hurt and poisoned on purpose, so that the restore in the first frame shows.
    w.hero->hitpoint = 3;
    w.hero->statusAilments = Ailment::POISON;
    const std::int64_t money = w.game.data->party->GetMoney();
    w.frame();
    EXPECT_EQ(w.hero->hitpoint, 20) << "restored before the battle";
    EXPECT_EQ(w.hero->statusAilments, Ailment::NONE);
    int wins = 0;
    // Subscribed after the first frame, so the handler belongs to the battle now running. The
    // count has to stay at 1 through the second win.
    w.battle->BattleResultWinEvents.subscribe([&] { wins += 1; });

    ASSERT_TRUE(w.runToOutcome());
    ASSERT_EQ(w.battle->BattleResult, Result::Win);
    EXPECT_EQ(wins, 1);
    // No key from here on: the next battle starts once the closing fade to black has ended.
    const bool next = [&] {
        for (int i = 0; i < 200; ++i) {
            // Updates the scene directly instead of through frame(), which could press decide. The
            // 200 steps allow a little over three seconds for the fade.
            w.scene->Update();
            if (w.battle->BattleResult == Result::NonFinish) return true;
        }
        return false;
    }();
    ASSERT_TRUE(next);
    EXPECT_TRUE(w.battle->IsPlayingBattleEffect);
    // Checked once the second battle has begun but before it is won: exactly one reward is in, and
    // the restore between battles has not taken it back.
    EXPECT_EQ(w.game.data->party->GetMoney(), money + 7);
    EXPECT_EQ(w.hero->exp, 4);

    // The first battle's handlers went with its images: the second win calls only its own.
    ASSERT_TRUE(w.runToOutcome());
    EXPECT_EQ(w.battle->BattleResult, Result::Win);
    EXPECT_EQ(wins, 1);
}

TEST(BattleTestScene, TheBattleMusicAndBackgroundSoundAreChosenOnce) {
    TestBattleWorld w;
    auto add = [&](auto record) {
        // The raw pointer is read before the move; the catalog owns the record from then on.
        auto* raw = record.get();
        w.catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    };
    auto* first = add(std::make_unique<Common::Resource::Bgm>());
    auto* second = add(std::make_unique<Common::Resource::Bgm>());
    auto* rain = add(std::make_unique<Common::Resource::Bgs>());
    Common::Rom::Map::BattleSetting setting;
    setting.useDefaultBattleBgm = false;
    setting.battleBgm = first->guId;
    setting.battleBgs = rain->guId;
    w.game.mapScene->battleSetting = &setting;
    w.frame();
    // Two levels are checked: first that a choice has been made at all, then which record it
    // holds.
    ASSERT_TRUE(w.scene->battleBGM && w.scene->battleBGS);
    EXPECT_EQ(*w.scene->battleBGM, first);
    EXPECT_EQ(*w.scene->battleBGS, rain);

    // The map scene holds the address of this setting, so the change reaches it without assigning
    // again. If the next battle chose anew, it would find the second track and no background
    // sound.
    setting.battleBgm = second->guId;
    setting.battleBgs = Common::Guid{};
    ASSERT_TRUE(w.runToOutcome());
    ASSERT_TRUE(w.runUntil([&] { return w.battle->BattleResult == Result::NonFinish; }));
    EXPECT_EQ(*w.scene->battleBGM, first);
    EXPECT_EQ(*w.scene->battleBGS, rain);
}

TEST(BattleTestScene, TheNextBattlesMonstersSettingAndPlaces) {
    TestBattleWorld w;
    auto bgRom = std::make_unique<Common::Resource::BattleBackground>();
    Common::Rom::RomItem* bg = bgRom.get();
    w.catalog.addItem(std::move(bgRom), Common::Catalog::ALWAYS);
    Common::Rom::Map::BattleSetting fieldSetting, testSetting;
    testSetting.encounts = {{Common::Rom::Map::defaultEncountWeight, w.monsterGuid}};
    // One monster from the encounter against two when named, so the size of the plan tells which
    // way the monsters were picked.
    testSetting.maxMonsters = 1;
    w.game.mapScene->battleSetting = &fieldSetting;
    BattleTestScene& s = *w.scene;
    s.BattleSetting = &testSetting;

    struct Case {
        const char* what;
        bool named, background, backgroundRecord, places;
        const Common::Rom::Map::BattleSetting* setting; // null: the one made for the background
        bool placed;
    };
    for (const Case c : {
             // Expected settings are compared by address. Only a background with a real record
             // makes a new setting; without a record the field's own is used. The last case gives
             // both a background and places to show that an encounter ignores them.
             Case{"named, nothing else: the field's setting", true, false, false, false, &fieldSetting, false},
             Case{"named with a background", true, true, true, false, nullptr, false},
             Case{"named with a background that names no record", true, true, false, false, &fieldSetting, false},
             Case{"named with places", true, false, false, true, &fieldSetting, true},
             Case{"an encounter: the test's setting, no places", false, true, true, true, &testSetting, false},
         }) {
        SCOPED_TRACE(c.what);
        s.BattleMonsters = c.named ? std::vector<Common::Guid>{w.monsterGuid, w.monsterGuid} : std::vector<Common::Guid>{};
        // All cases share one scene, so the background and the layout are cleared each round or
        // the previous case would leak into the next.
        s.battleBg.reset();
        if (c.background) {
            s.battleBg.emplace();
            s.battleBg->bgRom = c.backgroundRecord ? bg : nullptr;
            s.battleBg->centerX = 4;
            s.battleBg->centerY = 9;
        }
        s.layout.reset();
        if (c.places) s.layout = std::vector<Engine::LayoutPoint>{{10, 20}, {30, 40}};

        // Only the plan is made; this test runs no frame, so no battle starts.
        const BattleTestScene::BattlePlan plan = s.planBattle();
        EXPECT_EQ(plan.monsters.size(), c.named ? 2u : 1u);
        EXPECT_EQ(plan.monsters.front(), w.monsterGuid);
        if (c.setting) {
            EXPECT_EQ(plan.setting, c.setting);
        } else {
            // The setting made for the background has no address known beforehand, so its contents
            // are compared: the record's id and the centre 4, 9.
            ASSERT_NE(plan.setting, nullptr);
            EXPECT_EQ(plan.setting->battleBg, bg->guId);
            EXPECT_EQ(plan.setting->battleBgCenterX, 4);
            EXPECT_EQ(plan.setting->battleBgCenterY, 9);
        }
        ASSERT_EQ(plan.places.has_value(), c.placed);
        if (c.placed) {
            ASSERT_EQ(plan.places->size(), 2u);
            EXPECT_EQ((*plan.places)[1].x, 30);
            EXPECT_EQ((*plan.places)[1].y, 40);
        }
    }
}

TEST(BattleTestScene, WithNothingToFightTheScreenStaysBlackAndTheLogSaysItOnce) {
    struct Case {
        const char* what;
        bool namedUnknown, setting;
    };
    for (const Case c : {Case{"a named monster that is not in the game", true, false},
                         Case{"no monsters and no setting", false, false},
                         Case{"no monsters and a setting without encounters", false, true}}) {
        SCOPED_TRACE(c.what);
        TestBattleWorld w;
        Common::Rom::Map::BattleSetting empty;
        // A fresh id matches no record in the catalog, so the list is not empty and yet names
        // nothing that can fight.
        w.scene->BattleMonsters = c.namedUnknown ? std::vector<Common::Guid>{Common::Guid::NewGuid()}
                                                 : std::vector<Common::Guid>{};
        w.scene->BattleSetting = c.setting ? &empty : nullptr;
        // Capturing starts after the world is built, so messages from the setup are not counted.
        // One message after 30 frames means the failed start is not logged again each frame.
        Platform::LogCapture log;
        for (int i = 0; i < 30; ++i)
            w.frame();
        EXPECT_EQ(w.battle->BattleResult, Result::Standby) << "no battle started";
        EXPECT_EQ(log.messages().size(), 1u);
        EXPECT_TRUE(log.contains("no monster to fight"));
    }
}

TEST(BattleTestScene, NoBattleStartsWhileTheFieldsMapChangeRuns) {
    TestBattleWorld w;
    w.game.mapScene->isLoading = true;
    for (int i = 0; i < 5; ++i)
        w.frame();
    EXPECT_EQ(w.battle->BattleResult, Result::Standby);
    w.game.mapScene->isLoading = false;
    // A single frame is enough once loading ends: the start was only held back, not dropped.
    w.frame();
    EXPECT_EQ(w.battle->BattleResult, Result::NonFinish);
}

TEST(BattleTestScene, AResetThatReplacesTheFieldIsFollowed) {
    TestBattleWorld w;
    w.frame();
    // From here w.battle still points at the manager from before the reset, so the test drives the
    // scene directly and must not call frame(), which reads that pointer.
    w.game.DoReset(false, false);
    Engine::MapScene* field = w.game.mapScene.get();
    // No battle in the new field's manager while its (made up) map change runs.
    field->isLoading = true;
    w.scene->Update();
    w.scene->Draw();
    EXPECT_EQ(w.scene->mapScene, field);
    EXPECT_EQ(w.scene->battleSequenceManager, field->battleSequenceManager.get());
    EXPECT_FALSE(field->isBattle);
}

TEST(BattleTestScene, AnOpenDiscardFlowIsSteppedAndDrawn) {
    TestBattleWorld w;
    w.frame();
    Engine::ItemTrashController& trash = *w.game.mapScene->trashWindow;
    w.game.mapScene->ShowTrashWindow(Common::Guid{}, 1);
    ASSERT_TRUE(trash.isVisible());
    // The list is still opening here, so reaching SHOW_WINDOW below can only come from the 30
    // updates.
    ASSERT_EQ(trash.itemList->windowState, Engine::CommonWindow::WindowState::OPENING_WINDOW);
    for (int i = 0; i < 30; ++i) {
        w.scene->Update();
        w.scene->Draw();
    }
    EXPECT_EQ(trash.itemList->windowState, Engine::CommonWindow::WindowState::SHOW_WINDOW)
        << "the list opened: the scene steps the flow";
}

} // namespace
} // namespace Morva::Test
