// The game-flow commands on the fake field: script and boss battles (their attribute layouts,
// their waits, the continue branch, the deferred stage), the inn, the save screen, the exit, the
// availability switches, the script hook and the rewarded video.
#include "script/FakeScriptContext.h"

#include "publisher/PublisherFixture.h"

#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/resource/Bgm.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "publisher/GameAdManager.h"
#include "publisher/PlayforgeAdmobAd.h"
#include "script/ScriptHooks.h"
#include "support/FakeVideoAds.h"
#include "ui/ChoicesWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;
using V = std::vector<AttrValue>;
using Guid = Common::Guid;
using Place = Engine::FieldSeam::BattlePlace;
using Hero = Common::GameData::Hero;

// These are the numbers a test writes to battleOutcome to end a battle. A battle that has just
// started stands at RUNNING, and the command keeps waiting for as long as that value stays.
constexpr int RUNNING = 1, WON = 2, LOST_GAMEOVER = 3, LOST_CONTINUE = 4;

// The field belongs to the fixture and is new for a test, but the runner also has static state,
// such as excludedScript, which outlives it. That is why the statics are reset on both sides of a
// test.
class GameFlow : public testing::Test {
protected:
    void SetUp() override { ScriptRunner::resetStatics(); }
    void TearDown() override { ScriptRunner::resetStatics(); }

    // Run() only sets the script going; its commands are carried out by later calls of frames() or
    // Update(). A test that checks results straight after start() would find nothing done.
    ScriptRunner& start(const std::vector<Line>& lines, Trigger trigger = Trigger::TALK) {
        ScriptRunner& r = field.add(trigger, lines);
        r.Run();
        return r;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            field.frame();
    }
    bool on(int sw) { return field.systemData().GetSwitch(sw); }
    // Makes a GUID that names a real record. Boss battles drop GUIDs that name no monster, so a
    // bare NewGuid() would leave them with nobody to fight.
    Guid monster() { return field.addRecord<Common::Rom::Monster>().guId; }
    // The command, then switch 1 inside its block, its ELSE, and switch 2 after it.
    static std::vector<Line> withElse(Line command) {
        // The second value of a line is its depth: 1 inside a branch, 0 for the command, ELSE and
        // ENDIF. A SWITCH with {1, 0} turns switch 1 on, so switch 1 shows that the block ran and
        // switch 2 that the ELSE part ran.
        return {command, {F::SWITCH, 1, {1, 0}}, {F::ELSE, 0, {}}, {F::SWITCH, 1, {2, 0}}, {F::ENDIF, 0, {}}};
    }
    Common::Rom::GameSettings& settings() { return *field.catalog().getGameSettings(); }

    FakeScriptContext field;
};

// ---- Script battle ----

TEST_F(GameFlow, BattleReadsItsMonstersEscapeAndMusicFromTheAttributesItHas) {
    // None of these GUIDs has a record, yet the plain battle is expected to hand them on as they
    // are. The boss battle differs here, since it filters its list.
    const Guid a = Guid::NewGuid(), b = Guid::NewGuid(), music = Guid::NewGuid();
    struct Case {
        const char* name;
        V attrs;
        std::vector<Guid> monsters;
        bool escape;
        Guid bgm;
    };
    // The layout is the count, the monsters, the escape flag, then the music. In {2, a, b, 0,
    // music} the flag is at index 3, and 0 permits escape. A flag that is missing or is a GUID
    // forbids it, and a GUID in that slot is not taken as music either. With {0, 0} the flag moves
    // up to index 1 and the battle starts with an empty list.
    const Case cases[] = {
        {"escape and music", {2, a, b, 0, music}, {a, b}, true, music},
        {"no escape", {2, a, b, 1, music}, {a, b}, false, music},
        {"no flag: no escape", {2, a, b}, {a, b}, false, Guid{}},
        {"a GUID for the flag", {2, a, b, music}, {a, b}, false, Guid{}},
        {"count beyond the list", {5, a, b}, {a, b}, false, Guid{}},
        {"no monsters", {0, 0}, {}, true, Guid{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for the round keeps the counts below at one battle, one notice and one
        // piece of music.
        FakeScriptContext f;
        ScriptRunner& r = f.add(Trigger::TALK, {{F::BATTLE, 0, c.attrs}});
        r.Run();
        r.Update();
        ASSERT_EQ(f.startedBattles.size(), 1u);
        const FakeScriptContext::StartedBattle& s = f.startedBattles[0];
        EXPECT_EQ(s.monsters, c.monsters);
        EXPECT_EQ(s.escapeAvailable, c.escape);
        EXPECT_TRUE(s.gameoverOnLose);
        EXPECT_FALSE(s.hasPlaces);
        // The music is reported once even when the command names none; the entry is then an empty
        // Guid.
        EXPECT_EQ(f.battleBgms, std::vector<Guid>{c.bgm});
        EXPECT_EQ(f.battleNotices, 1);
        EXPECT_TRUE(f.inBattleMode);
        EXPECT_EQ(f.exclusiveRunner, &r);
    }
}

TEST_F(GameFlow, BattleWaitsForItsOutcomeAndItsEffectThenLeavesBattleModeOnce) {
    ScriptRunner& r = start({{F::BATTLE, 0, {1, monster()}}, {F::SWITCH, 0, {1, 0}}});
    frames(3);
    EXPECT_EQ(field.battleOutcome, RUNNING);
    EXPECT_FALSE(on(1));
    field.battleOutcome = WON;
    // The effect is still busy for two polls after the win. Two frames use these up, and the third
    // leaves battle mode, resumes the map music and runs the SWITCH, all in the same frame.
    field.battleEffectPolls = 2;
    frames(2);
    EXPECT_FALSE(on(1));
    EXPECT_EQ(field.battleModeLeaves, 0);
    frames(1);
    EXPECT_TRUE(on(1));
    EXPECT_EQ(field.battleModeLeaves, 1);
    EXPECT_EQ(field.mapBgmResumes, 1);
    EXPECT_EQ(r.state, State::Stopped);
    EXPECT_EQ(field.playerLocked.count(), 0);
}

TEST_F(GameFlow, ABattleTheFieldEndedItselfIsNotEndedAgain) {
    start({{F::BATTLE, 0, {1, monster()}}, {F::SWITCH, 0, {1, 0}}});
    frames(1);
    field.battleOutcome = WON;
    // The field leaves battle mode before the command has seen the win. The command then finds the
    // mode already gone, so the count of leaves stays at 1 and it does not resume the map music
    // itself.
    field.leaveBattleMode();
    frames(1);
    EXPECT_TRUE(on(1));
    EXPECT_EQ(field.battleModeLeaves, 1);
    EXPECT_EQ(field.mapBgmResumes, 0);
}

TEST_F(GameFlow, ABattleLostForGoodKeepsTheScriptWaiting) {
    ScriptRunner& r = start({{F::BATTLE, 0, {1, monster()}}, {F::SWITCH, 0, {1, 0}}});
    frames(1);
    field.battleOutcome = LOST_GAMEOVER;
    // Ten frames are far more than a win needs, so a script that merely lags would have reached
    // the SWITCH. Battle mode is still left, but once and not again on each waiting frame.
    frames(10);
    EXPECT_FALSE(on(1));
    EXPECT_EQ(r.state, State::Running);
    EXPECT_EQ(field.battleModeLeaves, 1);
    EXPECT_TRUE(field.gameOverUp);
}

TEST_F(GameFlow, BattleCommandsAreSkippedInABattleInTheGameOverAndBossesWithAMapChangeReserved) {
    const Guid m = monster();
    for (int situation = 0; situation < 3; ++situation)
        for (const F kind : {F::BATTLE, F::BOSSBATTLE}) {
            SCOPED_TRACE(situation);
            FakeScriptContext f;
            // The record is added under the same GUID because this context starts empty. Without
            // it the boss battle would be dropped for want of monsters, and the test would pass
            // for the wrong reason.
            f.addRecord<Common::Rom::Monster>(m);
            f.inBattleMode = situation == 0;
            f.gameOverUp = situation == 1;
            // The reserved map change is tried with the boss battle alone, so the plain battle
            // sits this round out.
            if (situation == 2) {
                if (kind == F::BATTLE) continue;
                f.reservedMap = Guid::NewGuid();
            }
            ScriptRunner& r =
                f.add(Trigger::TALK, {{kind, 0, {1, m, 0, 0, 0, Guid{}, Guid{}}}, {F::SWITCH, 0, {1, 0}}});
            r.Run();
            r.Update();
            // Skipped means that no battle starts, the next command runs within the same Update,
            // and the interface is not left taken.
            EXPECT_TRUE(f.startedBattles.empty());
            EXPECT_TRUE(f.systemData().GetSwitch(1));
            EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
        }
}

// The list is the count, the goods, their prices, then an optional position marker. A good without
// a price in the list costs what its record says, hence the distinct 11 and 22.
TEST_F(GameFlow, AShopReadsNoMoreGoodsPricesOrPositionThanItsCommandHolds) {
    auto& a = field.addRecord<Common::Rom::Item>();
    auto& b = field.addRecord<Common::Rom::Item>();
    a.price = 11;
    b.price = 22;
    using Items = std::vector<Common::Rom::Item*>;
    struct Case {
        const char* name;
        V attrs;
        Items goods;
        std::vector<int> prices;
        int position;
    };
    // In {2, a, b, 7} the 7 goes to a, and b falls back to 22. The value 0x7F000001 gives position
    // 1 when it follows the prices, but in {1, a, 0x7F000001} it stands in the price slot, so it
    // is a price and the position stays 4. A GUID without an item is dropped with no gap left in
    // the goods.
    const Case cases[] = {
        {"two goods, one price", {2, a.guId, b.guId, 7}, {&a, &b}, {7, 22}, 4},
        {"the count beyond the list", {9, a.guId, b.guId}, {&a, &b}, {11, 22}, 4},
        {"a position marker", {1, a.guId, 5, 0x7F000001}, {&a}, {5}, 1},
        {"a price where the marker would be", {1, a.guId, 0x7F000001}, {&a}, {0x7F000001}, 4},
        {"a GUID naming no item", {2, Guid::NewGuid(), b.guId}, {&b}, {22}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rounds share one field and no shop is closed in between, so the static state is
        // cleared before the next runner starts.
        ScriptRunner::resetStatics();
        start({{F::SHOP, 0, c.attrs}}, Trigger::NONE).Update();
        EXPECT_EQ(field.shopItems, c.goods);
        EXPECT_EQ(field.shopPrices, c.prices);
        EXPECT_EQ(Engine::ChoicesWindow::nextPosition, c.position);
    }
}

// ---- Boss battle ----

TEST_F(GameFlow, BossBattleTakesItsCentreAndPlacesFromTheLayoutItsCountGives) {
    const Guid m1 = monster(), m2 = monster(), m3 = monster(), music = Guid::NewGuid(), bg = Guid::NewGuid();
    // This GUID has no record on purpose: it takes up a place in the command's list but is no
    // monster.
    const Guid nothing = Guid::NewGuid();
    // These are the map's own values, which the command falls back on. A 40 or 50 in the table
    // below therefore means that the attributes gave no centre of their own.
    field.mapBattleSetting.battleBg = Guid::NewGuid();
    field.mapBattleSetting.battleBgCenterX = 40;
    field.mapBattleSetting.battleBgCenterY = 50;
    struct Case {
        const char* name;
        V attrs;
        int cx, cy;
        bool hasPlaces;
        // Tag 1001 is followed by x, y pairs. From 1, 2, 3 only {1, 2} is kept, because the 3 has
        // no partner. When one of three monsters has no record, two remain, and so do the first
        // two pairs: the cut goes by the number of monsters found, not by which one was missing.
        std::vector<Place> places;
        bool ownBg;
    };
    // A list opens with the count n, n monsters, three flags and the music, so with n = 2 the
    // music is at index 6 and index 7 comes next. What follows depends on the total size: n + 7
    // and n + 8 are fixed forms, while longer lists are searched for tags. In the case with both
    // tags, 1001 takes four values for two monsters, 1000 takes 8 and 9, and the stray 77 and 5
    // are passed over.
    const Case cases[] = {
        // n + 7: the centre at n+5 and n+6, read as numbers: a background GUID there is unset.
        {"n+7, numbers", {2, m1, m2, 1, 0, 0, music, 7, 9}, 7, 9, false, {}, false},
        {"n+7, a background", {2, m1, m2, 1, 0, 0, music, bg, 9}, 40, 9, false, {}, true},
        // n + 8: the background, then the centre.
        {"n+8", {2, m1, m2, 1, 0, 0, music, bg, 7, 9}, 7, 9, false, {}, true},
        {"tag 1000", {2, m1, m2, 1, 0, 0, music, bg, 1000, 4, 5}, 4, 5, false, {}, true},
        {"tag 1001, n = 3",
         {3, m1, m2, m3, 0, 0, 0, music, bg, 1001, 1, 2, 3, 4, 5, 6},
         40,
         50,
         true,
         {{1, 2}, {3, 4}, {5, 6}},
         true},
        {"tag 1001 short of its pairs",
         {3, m1, m2, m3, 0, 0, 0, music, bg, 1001, 1, 2, 3},
         40,
         50,
         true,
         {{1, 2}},
         true},
        {"tag 1001 past the monsters",
         {3, m1, nothing, m3, 0, 0, 0, music, bg, 1001, 1, 2, 3, 4, 5, 6},
         40,
         50,
         true,
         {{1, 2}, {3, 4}},
         true},
        {"both tags, other values skipped",
         {2, m1, m2, 0, 0, 0, music, bg, 77, 1001, 1, 2, 3, 4, 1000, 8, 9, 5},
         8,
         9,
         true,
         {{1, 2}, {3, 4}},
         true},
        {"nothing after the background", {2, m1, m2, 0, 0, 0, music, bg}, 40, 50, false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the last round left must go first: a battle still in progress would make the
        // command skip itself, and a taken interface would make it wait.
        field.startedBattles.clear();
        field.inBattleMode = false;
        ScriptRunner::excludedScript = nullptr;
        ScriptRunner& r = field.add(Trigger::NONE, {{F::BOSSBATTLE, 0, c.attrs}});
        r.Run();
        r.Update();
        ASSERT_EQ(field.startedBattles.size(), 1u);
        const FakeScriptContext::StartedBattle& s = field.startedBattles[0];
        EXPECT_EQ(s.setting.battleBgCenterX, c.cx);
        EXPECT_EQ(s.setting.battleBgCenterY, c.cy);
        EXPECT_EQ(s.hasPlaces, c.hasPlaces);
        EXPECT_EQ(s.places, c.places);
        EXPECT_EQ(s.setting.battleBg, c.ownBg ? bg : field.mapBattleSetting.battleBg);
        EXPECT_EQ(field.battleBgms.back(), music);
        EXPECT_EQ(ScriptRunner::excludedScript, &r);
        // The runner is ended by hand because its battle has no outcome, so it would go on waiting
        // and holding the interface into the next round.
        r.finalize();
    }
}

TEST_F(GameFlow, BossBattleFlagsAndMonstersThatAreNotMonsters) {
    const Guid m = monster(), other = Guid::NewGuid();
    // The count of 3 covers the GUID without a record as well. It is dropped, while the repeated m
    // stays twice, since duplicates are separate opponents.
    ScriptRunner& r = start({{F::BOSSBATTLE, 0, {3, other, m, m, 1, 1, 0, Guid{}, Guid{}}}});
    r.Update();
    ASSERT_EQ(field.startedBattles.size(), 1u);
    EXPECT_EQ(field.startedBattles[0].monsters, (std::vector<Guid>{m, m}));
    EXPECT_FALSE(field.startedBattles[0].gameoverOnLose);
    EXPECT_FALSE(field.startedBattles[0].escapeAvailable);
    EXPECT_EQ(field.sceneHalves, std::vector<std::string>{"battle"});
    r.finalize();

    // No monster at all, or no count: nothing.
    for (const V& attrs : {V{1, other, 0, 0, 0, Guid{}, Guid{}}, V{0, m, 0, 0, 0, Guid{}, Guid{}}}) {
        // The first list has a count of 1 but its GUID names nothing; the second has a real
        // monster but a count of 0, so m is not read as one. Both end the script without a battle.
        FakeScriptContext f;
        f.addRecord<Common::Rom::Monster>(m);
        ScriptRunner& b = f.add(Trigger::TALK, {{F::BOSSBATTLE, 0, attrs}});
        b.Run();
        b.Update();
        EXPECT_TRUE(f.startedBattles.empty());
        EXPECT_EQ(b.state, State::Stopped);
    }
}

TEST_F(GameFlow, ABossLostThatMayContinueGoesOnAfterTheElseAndAWinInsideTheBlock) {
    for (const int outcome : {LOST_CONTINUE, WON}) {
        SCOPED_TRACE(outcome);
        FakeScriptContext f;
        const Guid m = f.addRecord<Common::Rom::Monster>().guId;
        // The first flag after the monster is 1, which lets the script go on after a defeat.
        // withElse() then shows which way it went: switch 1 for the win, switch 2 for the loss.
        ScriptRunner& r = f.add(Trigger::TALK, withElse({F::BOSSBATTLE, 0, {1, m, 1, 0, 0, Guid{}, Guid{}}}));
        r.Run();
        f.frame();
        f.frame();
        EXPECT_EQ(ScriptRunner::excludedScript, &r);
        f.battleOutcome = outcome;
        f.frame();
        EXPECT_EQ(f.systemData().GetSwitch(1), outcome == WON);
        EXPECT_EQ(f.systemData().GetSwitch(2), outcome == LOST_CONTINUE);
        // Whichever branch was taken, the interface, the player lock and the map music must all be
        // given back by the time the script stops.
        EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
        EXPECT_EQ(r.state, State::Stopped);
        EXPECT_EQ(f.playerLocked.count(), 0);
        EXPECT_EQ(f.mapBgmResumes, 1);
    }
}

TEST_F(GameFlow, ABossWaitsForTheInterfaceAndAStoppedOneGivesItBack) {
    const Guid m = monster();
    // This runner executes nothing. It only serves as another owner of excludedScript, so that the
    // boss battle finds the interface taken.
    ScriptRunner holder(&field, nullptr, nullptr);
    ScriptRunner::excludedScript = &holder;
    ScriptRunner& r = start({{F::BOSSBATTLE, 0, {1, m, 0, 0, 0, Guid{}, Guid{}}}});
    frames(2);
    EXPECT_TRUE(field.startedBattles.empty());
    ScriptRunner::excludedScript = nullptr;
    frames(1);
    EXPECT_EQ(field.startedBattles.size(), 1u);
    EXPECT_EQ(ScriptRunner::excludedScript, &r);
    // The battle is still running here, so the interface can only come back through finalize(),
    // not through the command's normal end.
    r.finalize();
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
}

TEST_F(GameFlow, ABossOnAnotherStagePreparesItFirstAndTheMapsAfterwards) {
    const Guid m = monster(), bg = Guid::NewGuid();
    field.stageDiffers = true;
    // Preparing the stage takes three frames, so the battle starts on the fourth. After the win
    // the way back takes time too: three frames later battle mode is already off but the script
    // still waits, and the next frame lets it go on.
    field.prepareSteps = 3;
    ScriptRunner& r = start({{F::BOSSBATTLE, 0, {1, m, 0, 0, 0, Guid{}, bg}}, {F::SWITCH, 0, {1, 0}}});
    frames(3);
    EXPECT_TRUE(field.startedBattles.empty());
    frames(1);
    ASSERT_EQ(field.startedBattles.size(), 1u);
    EXPECT_EQ(field.preparedStages, std::vector<Guid>{bg});
    EXPECT_TRUE(field.inBattleMode);
    field.battleOutcome = WON;
    frames(3);
    EXPECT_FALSE(on(1));
    // The second preparation gets an empty Guid instead of a background, which stands for going
    // back to the map's stage.
    EXPECT_EQ(field.preparedStages, (std::vector<Guid>{bg, Guid{}}));
    EXPECT_FALSE(field.inBattleMode);
    frames(1);
    EXPECT_TRUE(on(1));
    EXPECT_EQ(r.state, State::Stopped);
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
    // The order matters as much as the counts: the four battle halves must all come before the
    // first map half.
    const std::vector<std::string> halves{"battle", "battle", "battle", "battle", "map", "map", "map"};
    EXPECT_EQ(field.sceneHalves, halves);
}

// ---- Inn ----

class Inn : public GameFlow {
protected:
    // The hero starts down with 0 hit points and the party with 100 money. Both are chosen so that
    // revival, cure and payment leave a visible change, and so that a price of 30 can be paid and
    // one of 500 cannot.
    void SetUp() override {
        GameFlow::SetUp();
        auto& g = settings().glossary;
        g.innOK = "Stay";
        g.innCancel = "Leave";
        g.moneyName = "G";
        g.notEnoughMoney = "Too poor";
        hero = field.party().AddMember(&field.addRecord<Common::Rom::Hero>());
        hero->maxHitpoint = 100;
        hero->maxMagicpoint = 30;
        hero->hitpoint = 0;
        hero->statusAilments = Hero::StatusAilments::DOWN;
        field.party().AddMoney(100);
    }
    // The attributes are the price, the cure flag, the revive flag and an optional window
    // position. Switch 1 then tells of a stay and switch 2 of a refusal.
    ScriptRunner& innAt(const V& attrs) { return start(withElse({F::INN, 0, attrs})); }

    Hero* hero = nullptr;
};

TEST_F(Inn, ARefusalOrTooLittleMoneyGoesOnAfterTheElse) {
    struct Case {
        int price, choice;
        std::vector<std::string> messages;
    };
    // The first case picks Leave at a price that could be paid. The second picks Stay at 500 with
    // only 100 in hand, so the message appears and the script still takes the ELSE branch.
    for (const Case& c : {Case{10, 1, {}}, Case{500, 0, {"Too poor"}}}) {
        SCOPED_TRACE(c.price);
        FakeScriptContext& f = field;
        f.messages.clear();
        // Both rounds use the fixture's field, so switches set by the first would otherwise count
        // for the second.
        f.systemData().SetSwitch(1, false);
        f.systemData().SetSwitch(2, false);
        ScriptRunner& r = innAt({c.price, 1, 1, 2});
        f.frame();
        EXPECT_EQ(f.choices, (std::vector<std::string>{"Stay : " + std::to_string(c.price) + "G", "Leave"}));
        EXPECT_EQ(Engine::ChoicesWindow::nextPosition, 2);
        EXPECT_TRUE(f.moneyShown);
        EXPECT_EQ(ScriptRunner::excludedScript, &r);
        f.frame();
        f.choiceResult = c.choice;
        f.frame();
        EXPECT_FALSE(f.moneyShown);
        EXPECT_FALSE(f.systemData().GetSwitch(1));
        EXPECT_TRUE(f.systemData().GetSwitch(2));
        EXPECT_EQ(f.messages, c.messages);
        EXPECT_EQ(f.party().GetMoney(), 100);
        EXPECT_EQ(hero->hitpoint, 0);
        EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
        EXPECT_EQ(f.playerLocked.count(), 0);
        // Back to -1, which means no answer yet; otherwise the second round would begin with the
        // first one's answer already in place.
        f.choiceResult = -1;
    }
}

TEST_F(Inn, AStayWithoutAJingleFadesRestsAndFadesIn180Frames) {
    ScriptRunner& r = innAt({30, 0, 1});
    field.frame();
    // This command has only three attributes, and without the fourth the window goes to the
    // centre.
    EXPECT_EQ(Engine::ChoicesWindow::nextPosition, Engine::ChoicesWindow::SELECTION_POS_CENTER);
    field.choiceResult = 0;
    field.frame(); // accepted: the fade starts
    // The price is taken when the answer is accepted, before the fade: 100 - 30 = 70.
    EXPECT_EQ(field.party().GetMoney(), 70);
    frames(30);
    // The fade out lasts 60 frames. Half way through, 255 * 30 / 60 gives 127 once the fraction is
    // cut off.
    EXPECT_EQ(field.screenColor.a, 127);
    frames(30);
    EXPECT_EQ(field.screenColor.a, 255);
    // These 60 frames are the rest on a black screen, and the recovery has happened by their end.
    // The fade in fills the last 60 of the 180 frames.
    frames(60);
    // Revived, but the ailments stay without the cure flag (a downed hero stands again).
    EXPECT_EQ(hero->hitpoint, 100);
    EXPECT_EQ(hero->magicpoint, 30);
    // One frame short of the end the screen must still be tinted and the script still busy. The
    // last frame clears the screen and runs the block at once.
    frames(59);
    EXPECT_GT(field.screenColor.a, 0);
    EXPECT_FALSE(on(1));
    EXPECT_EQ(r.state, State::Running);
    frames(1);
    EXPECT_EQ(field.screenColor.a, 0);
    EXPECT_TRUE(on(1));
    EXPECT_FALSE(on(2));
    EXPECT_EQ(r.state, State::Stopped);
    EXPECT_EQ(field.playerLocked.count(), 0);
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
}

TEST_F(Inn, RecoveryFollowsItsFlagsANegativePriceCostsNothingAndAJingleEndsTheRest) {
    auto& jingle = field.addRecord<Common::Resource::Bgm>();
    jingle.isLoop = true;
    settings().innJingle = jingle.guId;
    // A second member is needed because the downed hero is not revived in this stay and so could
    // not show the cure. This one still stands, with 20 of 50 points.
    Hero* poisoned = field.party().AddMember(&field.addRecord<Common::Rom::Hero>());
    poisoned->maxHitpoint = 50;
    poisoned->hitpoint = 20;
    poisoned->statusAilments = Hero::StatusAilments::POISON;
    ScriptRunner& r = innAt({-40, 1, 0});
    field.frame();
    // A price of -40 counts as 0 both in the text and in the payment. Taken as it stands, it would
    // add money to the party.
    EXPECT_EQ(field.choices[0], "Stay : 0G");
    field.choiceResult = 0;
    field.frame();
    EXPECT_EQ(field.party().GetMoney(), 100);
    // The fade out, one poll of rest (the jingle has no first pass left to play here: no sound
    // device), the fade in.
    frames(60 + 1 + 60);
    EXPECT_EQ(r.state, State::Stopped);
    EXPECT_TRUE(on(1));
    EXPECT_EQ(hero->hitpoint, 0); // not revived
    EXPECT_EQ(poisoned->hitpoint, 50);
    EXPECT_EQ(poisoned->statusAilments, Hero::StatusAilments::NONE);
}

TEST_F(Inn, AStoppedStayGivesBackTheLockTheControlAndTheScreen) {
    ScriptRunner& r = innAt({0, 0, 0});
    field.frame();
    field.choiceResult = 0;
    // The first of these frames accepts the answer, so the stop falls well inside the 60-frame
    // fade out, with the screen partly dark.
    frames(20);
    EXPECT_GT(field.screenColor.a, 0);
    r.finalize();
    EXPECT_EQ(field.screenColor.a, 0);
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
    EXPECT_EQ(field.playerLocked.count(), 0);
}

// ---- Save, exit and the switches ----

TEST_F(GameFlow, SaveOpensTheSaveScreenAndWaitsHoldingTheInterfaceAndTheControl) {
    ScriptRunner& r = start({{F::SAVE, 0, {}}, {F::SWITCH, 0, {1, 0}}});
    frames(3);
    EXPECT_EQ(field.saveScreens, 1);
    EXPECT_FALSE(on(1));
    EXPECT_EQ(ScriptRunner::excludedScript, &r);
    EXPECT_EQ(field.playerLocked.count(), 2); // the script's and the save screen's
    // Closing the screen is what the command waits for. The next frame releases both locks and the
    // interface and runs the SWITCH.
    field.saveScreenUp = false;
    frames(1);
    EXPECT_TRUE(on(1));
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
    EXPECT_EQ(field.playerLocked.count(), 0);
}

TEST_F(GameFlow, ExitTakesTheInterfaceAndWithOneKindReturnsToTheTitleOrEndsTheGame) {
    struct Case {
        V attrs;
        Engine::GameMain::Scenes scene;
        int gameOvers;
    };
    // The command acts only on a list of exactly one value: 0 leads to the title, 1 to the game
    // over. Another value, an empty list or {0, 0} does neither, although the interface is taken
    // in all five cases.
    const Case cases[] = {{{0}, Engine::GameMain::Scenes::TITLE, 0},
                          {{1}, Engine::GameMain::Scenes::NONE, 1},
                          {{2}, Engine::GameMain::Scenes::NONE, 0},
                          {{}, Engine::GameMain::Scenes::NONE, 0},
                          {{0, 0}, Engine::GameMain::Scenes::NONE, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attrs.size());
        ScriptRunner::resetStatics();
        FakeScriptContext f;
        ScriptRunner& r = f.add(Trigger::NONE, {{F::EXIT, 0, c.attrs}});
        r.Run();
        r.Update();
        EXPECT_EQ(f.reservedScene, c.scene);
        EXPECT_EQ(f.gameOvers, c.gameOvers);
        EXPECT_EQ(ScriptRunner::excludedScript, &r);
    }
}

TEST_F(GameFlow, TheSwitchCommandsAllowWhatTheirFlagZeroAllows) {
    auto& sys = field.systemData();
    struct Case {
        F kind;
        bool Common::GameData::SystemData::*flag;
    };
    for (const Case& c : {Case{F::SW_ENCOUNTING, &Common::GameData::SystemData::encountAvailable},
                          Case{F::SW_SAVE, &Common::GameData::SystemData::saveAvailable},
                          Case{F::SW_MENU, &Common::GameData::SystemData::menuAvailable}}) {
        SCOPED_TRACE(Script::Command::funcTypeName(c.kind));
        // The order of the three runs matters. The 1 forbids first, so the empty list after it
        // would show up if a missing value were read as 0; only the explicit 0 permits again.
        start({{c.kind, 0, {1}}}, Trigger::NONE).Update();
        EXPECT_FALSE(sys.*c.flag);
        start({{c.kind, 0, {}}}, Trigger::NONE).Update();
        EXPECT_FALSE(sys.*c.flag);
        start({{c.kind, 0, {0}}}, Trigger::NONE).Update();
        EXPECT_TRUE(sys.*c.flag);
    }
}

// ---- Script hook ----

TEST_F(GameFlow, TheScriptHookRunsOnlyARegisteredRoutineByItsCheckedName) {
    int starts = 0, updates = 0;
    Engine::FieldSeam* seen = nullptr;
    // The routine to start is required, and the one to update returns true while it wants more
    // passes: here twice true, then false on its third call.
    ASSERT_TRUE(Engine::ScriptHooks::add("LUMO.Spin", {[&](Engine::FieldSeam& f) {
                                                           ++starts;
                                                           seen = &f;
                                                       },
                                                       [&](Engine::FieldSeam&) { return ++updates < 3; }}));
    // Refused in turn: a name already registered, a name with a slash, a name without the LUMO.
    // prefix, and an entry with no start routine.
    EXPECT_FALSE(Engine::ScriptHooks::add("LUMO.Spin", {[](Engine::FieldSeam&) {}, {}}));
    EXPECT_FALSE(Engine::ScriptHooks::add("LUMO.a/b", {[](Engine::FieldSeam&) {}, {}}));
    EXPECT_FALSE(Engine::ScriptHooks::add("Other", {[](Engine::FieldSeam&) {}, {}}));
    EXPECT_FALSE(Engine::ScriptHooks::add("LUMO.NoStart", {}));

    // None of these may reach the registered routine. They are an unknown name, two paths, a name
    // with an extra dot, an empty name, and the registered name itself, which lacks the .cs
    // ending. The script passes over the command and stops at once.
    for (const char* name : {"Nope.cs", "../Spin.cs", "dir/Spin.cs", "Spin.x.cs", "", "LUMO.Spin"}) {
        SCOPED_TRACE(name);
        ScriptRunner& r = start({{F::SCRIPT_CS, 0, {std::string(name)}}}, Trigger::NONE);
        r.Update();
        EXPECT_EQ(r.state, State::Stopped);
    }
    EXPECT_EQ(starts, 0);

    ScriptRunner& r =
        start({{F::SCRIPT_CS, 0, {std::string("Spin.cs")}}, {F::SWITCH, 0, {1, 0}}}, Trigger::NONE);
    // Spin.cs finds LUMO.Spin: the ending is dropped and the prefix added. The first pass calls
    // the start routine, and the SWITCH is reached on the fourth, after three update calls.
    r.Update();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(seen, &field);
    r.Update();
    r.Update();
    EXPECT_FALSE(on(1));
    r.Update();
    EXPECT_TRUE(on(1));
    EXPECT_EQ(updates, 3);
    // The registry outlives the test, while the routines hold references to its local variables,
    // so they must be removed before those go out of scope.
    Engine::ScriptHooks::clear();
}

// ---- Rewarded video ----

// A publisher layer whose outside ad network is the fake one: it fills a video or not, and
// closes it at once (watched to its end or not) or leaves it on screen.
class Video : public com::varnok::playforge::testing::PublisherTest {
protected:
    void SetUp() override {
        PublisherTest::SetUp();
        ScriptRunner::resetStatics();
        // The network is put in place here, but the ad manager is left to init(), so that a test
        // can first decide whether a video is available.
        network = installFakeVideoAds();
    }
    void TearDown() override {
        ScriptRunner::resetStatics();
        PublisherTest::TearDown();
    }
    void init(bool fill) {
        // The answer is set before Init(), so that the manager meets it from its first request on.
        network->fillVideo = fill;
        com::varnok::playforge::GameAdManager::Instance().Init();
    }
    bool on(int sw) { return field.systemData().GetSwitch(sw); }
    ScriptRunner& start(const V& attrs, Trigger trigger = Trigger::TALK) {
        // Switch 1 follows the command directly, so it tells whether the script got past the video
        // or still waits at it.
        ScriptRunner& r = field.add(trigger, {{F::DEBUGFUNC, 0, attrs}, {F::SWITCH, 0, {1, 0}}});
        r.Run();
        return r;
    }

    // A video left on screen for a few passes, then closed (watched to its end or not).
    void askOnce(bool watched, int sw) {
        init(true);
        network->closeAds = false;
        network->watchVideosToEnd = watched;
        ScriptRunner& r = start({0});
        // Several passes go by with the video on screen. The count of one below shows that waiting
        // does not ask for another.
        for (int pass = 0; pass < 4; ++pass)
            r.Update();
        EXPECT_EQ(network->count("showRewarded"), 1);
        EXPECT_FALSE(on(1));
        // Closing the video sets the answer switch at once, before the runner gets its next
        // Update.
        network->closeShownAd(watched);
        EXPECT_TRUE(on(sw));
        r.Update();
        EXPECT_TRUE(on(sw));
        // Switch 900 stands for a video watched to its end, 901 for one closed early and 902 for
        // none available. Only one of them may be set.
        EXPECT_FALSE(on(sw == 900 ? 901 : 900));
        EXPECT_FALSE(on(902));
        EXPECT_TRUE(on(1));
        EXPECT_EQ(network->count("showRewarded"), 1);
    }

    com::varnok::playforge::FakeAdNetwork* network = nullptr;
    FakeScriptContext field;
};

TEST_F(Video, WithoutAVideoSwitch902IsSetAtEveryPassAndARetiredRunnerMovesOn) {
    init(false);
    ScriptRunner& r = start({0});
    for (int pass = 0; pass < 3; ++pass) {
        // Both switches are put to the wrong value before the pass, so the checks prove that this
        // pass wrote them and not an earlier one.
        field.systemData().SetSwitch(902, false);
        field.systemData().SetSwitch(900, true);
        // The pass ends as a script's end does: it holds up no page change.
        EXPECT_TRUE(r.Update());
        EXPECT_TRUE(on(902));
        EXPECT_FALSE(on(900));
        EXPECT_FALSE(on(1));
    }
    // The page changed: the runner goes to its end.
    r.removeTrigger = ScriptRunner::RemoveTrigger::ON_EXIT;
    // With the removal pending the command no longer holds the script: it runs on to the SWITCH,
    // and the runner leaves the field and drops its lock.
    r.Update();
    EXPECT_TRUE(on(1));
    EXPECT_FALSE(field.isRegistered(&r));
    EXPECT_EQ(field.playerLocked.count(), 0);
}

TEST_F(Video, AWatchedVideoIsAskedForOnceAndItsAnswerStays) {
    askOnce(true, 900);
}

TEST_F(Video, AVideoClosedEarlyIsAskedForOnceAndItsFailureStays) {
    askOnce(false, 901);
}

TEST_F(Video, ModeOtherThanZeroDoesNothingAndAnAnswerAfterTheRunnerIsGoneIsDropped) {
    init(true);
    ScriptRunner& r = start({1});
    // Switch 902 is turned on beforehand to show that mode 1 leaves the answer switches alone,
    // instead of clearing them on its way to the next command.
    field.systemData().SetSwitch(902, true);
    r.Update();
    EXPECT_TRUE(on(902));
    EXPECT_TRUE(on(1));

    network->closeAds = false;
    ScriptRunner& waiting = start({0});
    waiting.Update();
    // The runner goes away while its video is still on screen, so the answer that follows finds
    // nobody waiting and must set no switch. The references r and waiting must not be used after
    // this.
    field.runners.clear();
    network->closeShownAd(true);
    EXPECT_FALSE(on(900));
}

} // namespace
} // namespace Morva::Test
