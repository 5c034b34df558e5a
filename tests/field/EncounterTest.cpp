// Random encounters and the battle hand-off on a small field: the step count, the area settings,
// the weighted choice and the enemy groups, the battle's outcome applied to the party and the
// controls, the revivals of the game-over settings and the game-over picture's fade.
#include "field/WalkWorld.h"

#include "battle/BattleSequenceManager.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Event.h"
#include "data/rom/Monster.h"
#include "data/rom/Script.h"
#include "platform/Routine.h"
#include "script/ScriptRunner.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

namespace Morva::Test {
namespace {

using Common::Guid;
using Map = Common::Rom::Map;
using Result = Engine::BattleSequenceManager::BattleResultState;
using Ailments = Common::GameData::Hero::StatusAilments;
using GameOverSettings = Common::GameData::GameOverSettings;

// Puts the walking test field into an encounter setup: monsters go into the catalog and come back
// as ids for the encounter lists, and setting() is the map's own battle setting, which applies
// where no enabled area covers the hero.
struct EncounterWorld : WalkWorld {
    // A monster of that encounter type, named by its number.
    Guid monster(int encountType, const std::string& name) {
        auto m = std::make_unique<Common::Rom::Monster>();
        m->guId = Guid::NewGuid();
        m->name = name;
        m->encountType = encountType;
        m->hitpoint = 10;
        // The id is copied first because m is empty once it has been moved into the catalog.
        const Guid g = m->guId;
        catalog.addItem(std::move(m), Common::Catalog::ALWAYS);
        return g;
    }
    Engine::MapScene& field() { return *scene; }
    // Returned by reference, so a test's changes reach the map that the engine reads.
    Map::BattleSetting& setting() { return map->mapBattleSetting; }
};

bool hasAilment(const Common::GameData::Hero& h, Ailments a) {
    return (h.statusAilments & a) == a;
}

// ---- The step count ----

TEST(Encounter, StepsFrom15To25GiveFirstRollsAfter15To24Steps) {
    EncounterWorld w;
    w.setting().encountMinSteps = 15;
    w.setting().encountMaxSteps = 25;
    std::set<int> seen;
    // With ten possible values and an even draw, missing one of them in 2000 tries has a chance of
    // about 0.9^2000, so the checks below do not depend on the seed.
    for (int i = 0; i < 2000; ++i) {
        w.engine().genEncountStep();
        seen.insert(w.engine().restStep);
    }
    EXPECT_EQ(*seen.begin(), 15);
    EXPECT_EQ(*seen.rbegin(), 24) << "the upper bound is left out";
    // Lowest 15, highest 24 and ten different values together prove that no count in between is
    // left out.
    EXPECT_EQ(seen.size(), 10u);
    // A range with no room gives its minimum.
    w.setting().encountMaxSteps = 15;
    w.engine().genEncountStep();
    EXPECT_EQ(w.engine().restStep, 15);
}

TEST(Encounter, WithEncountersOffTheCountStaysAndResumesWhenOn) {
    EncounterWorld w;
    w.setting().encounts = {{10, w.monster(0, "lone")}};
    w.engine().restStep = 5;
    w.game.data->system->encountAvailable = false;
    // While encounters are off the call returns before it counts the step, so 5 stays 5. Once they
    // are on, the same call takes 5 to 4 and still starts nothing, because steps remain.
    EXPECT_FALSE(w.engine().procEncount());
    EXPECT_EQ(w.engine().restStep, 5);
    w.game.data->system->encountAvailable = true;
    EXPECT_FALSE(w.engine().procEncount());
    EXPECT_EQ(w.engine().restStep, 4);
}

// Crossing into an area whose fresh draw is 20, from an area with or without encounter entries.
TEST(Encounter, LeavingAnAreaWithEncountersNeverLengthensTheCount) {
    struct Case {
        bool fromHasEntries;
        int expected;
    };
    for (const Case c : {Case{true, 3}, Case{false, 20}}) {
        EncounterWorld w;
        // The entries go into the map's own setting, the one the hero leaves. They decide whether
        // the remaining count is kept when it is the shorter one (3 against 20) or replaced by the
        // area's draw.
        if (c.fromHasEntries) w.setting().encounts = {{10, w.monster(0, "lone")}};
        Map::AreaBattleSetting area;
        area.areaRect = {7, 0, 3, 12}; // cells x 7, 8 and 9
        // The upper bound is exclusive, so 20 to 21 can only draw 20 and the expected count is
        // exact.
        area.encountMinSteps = 20;
        area.encountMaxSteps = 21;
        w.map->areaBattleSettings.push_back(area);
        w.engine().restStep = 4;
        w.frames(12, {"Right"});
        // Frames without a key let the step that was begun come to its end before the count is
        // read.
        w.frames(20);
        // The field points straight into the map's vector, so the areas must be in place before
        // the setting is looked up; adding one later could move them and leave the pointer
        // dangling.
        EXPECT_EQ(w.field().battleSetting, &w.map->areaBattleSettings[0]);
        EXPECT_GE(w.hero().x, 7.0f);
        // One step into the area: 4 - 1 = 3 left, then the area's rule.
        EXPECT_EQ(w.engine().restStep, c.expected) << c.fromHasEntries;
    }
}

TEST(Encounter, AnAreaRectangleHoldsItsCellsOnly) {
    EncounterWorld w;
    Map::AreaBattleSetting off;
    off.enable = false;
    // The disabled area comes first and covers every tested cell. It must be passed over, or it
    // would hide the second area.
    off.areaRect = {0, 0, 12, 12};
    Map::AreaBattleSetting area;
    // Starting at x 2 with width 3 the area holds cells 2, 3 and 4, so the loop tests both edge
    // cells and the neighbour just outside each.
    area.areaRect = {2, 0, 3, 12};
    w.map->areaBattleSettings = {off, area};
    for (const auto& [x, inside] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {4, true}, {5, false}}) {
        w.hero().setPosition(static_cast<float>(x), 6);
        w.engine().updateBattleSetting();
        EXPECT_EQ(w.field().battleSetting == &w.map->areaBattleSettings[1], inside) << x;
    }
}

// ---- The weighted choice and the group ----

TEST(Encounter, WeightsPickTheFirstEntryWhoseRunningSumExceedsTheDraw) {
    const Guid a = Guid::NewGuid(), b = Guid::NewGuid();
    using Engine::MapEngine;
    struct Case {
        std::vector<Map::Encount> list;
        std::int64_t from, to;
        Guid expected;
    };
    // Weights 10 and 30 give running sums 10 and 40. A draw of 9 is below 10 and picks a; a draw
    // of 10 is not, but is below 40 and picks b; 40 is below neither and gives the empty id. Valid
    // draws therefore run from 0 to the total less one.
    const Case cases[] = {
        {{{10, a}, {30, b}}, 0, 9, a},
        {{{10, a}, {30, b}}, 10, 39, b},
        {{{10, a}, {30, b}}, 40, 41, Guid{}},
        {{{-5, a}, {10, b}}, 0, 9, b}, // a negative weight counts as 0
        {{{0, a}, {0, b}}, 0, 0, Guid{}},
    };
    for (const Case& c : cases)
        for (std::int64_t r = c.from; r <= c.to; ++r)
            EXPECT_EQ(MapEngine::pickByWeight(c.list, r), c.expected) << r;
    // The -5 adds nothing, and the other two sum to 4294967294, which needs the 64-bit total.
    EXPECT_EQ(MapEngine::totalWeight({{-5, a}, {INT_MAX, b}, {INT_MAX, a}}), 2LL * INT_MAX) << "no wrap";
}

TEST(Encounter, WeightsSummingToZeroStartNoBattleAndKeepTheCount) {
    EncounterWorld w;
    w.setting().encounts = {{0, w.monster(0, "a")}, {-3, w.monster(1, "b")}};
    w.setting().encountPercent = 100;
    w.engine().restStep = 0;
    w.game.data->system->encountAvailable = false;
    EXPECT_FALSE(w.engine().procEncount());
    EXPECT_EQ(w.engine().restStep, 0);
    EXPECT_FALSE(w.field().isBattle);
    // Weights 0 and -3 both count as 0, so no leader can be drawn and the group is empty.
    EXPECT_TRUE(w.engine().GetEncountMonsters(w.setting()).empty());
}

TEST(Encounter, TheGroupFollowsTheLeadersEncounterType) {
    // The types under test: 0 fights alone, 1 comes in a number of its own kind, and 2 leads
    // companions drawn from the other entries.
    EncounterWorld w;
    const Guid alone = w.monster(0, "alone"), pack = w.monster(1, "pack"), leader = w.monster(2, "leader"),
               other = w.monster(0, "other");
    w.setting().maxMonsters = 3;
    // Replaces the encounter list and draws 200 groups from it. The group size limit stays as last
    // set, here 3.
    auto groups = [&](std::vector<Map::Encount> list) {
        w.setting().encounts = std::move(list);
        std::vector<std::vector<Guid>> out;
        for (int i = 0; i < 200; ++i)
            out.push_back(w.engine().GetEncountMonsters(w.setting()));
        return out;
    };
    for (const auto& g : groups({{10, alone}}))
        EXPECT_EQ(g, std::vector<Guid>{alone});
    std::set<std::size_t> sizes;
    for (const auto& g : groups({{10, pack}})) {
        sizes.insert(g.size());
        for (const Guid& m : g)
            EXPECT_EQ(m, pack);
    }
    // Every size from one to the limit must turn up, so the limit itself is included, unlike the
    // upper bound of the step count.
    EXPECT_EQ(sizes, (std::set<std::size_t>{1, 2, 3}));
    for (const auto& g : groups({{1, leader}, {1000, other}, {10, pack}})) {
        if (g.empty() || g[0] != leader) continue;
        for (const Guid& m : g)
            EXPECT_NE(m, other) << "companions are of type 1 or 2";
    }
    // A huge group size is cut, and an unknown type brings nobody.
    w.setting().maxMonsters = INT_MAX;
    // With the limit at INT_MAX only the engine's own maximum bounds the group, which keeps it
    // from building a list of billions.
    w.setting().encounts = {{10, pack}};
    for (int i = 0; i < 20; ++i)
        EXPECT_LE(w.engine().GetEncountMonsters(w.setting()).size(),
                  static_cast<std::size_t>(Engine::MapEngine::MAX_ENCOUNT_MONSTERS));
    w.setting().encounts = {{10, w.monster(7, "odd")}};
    EXPECT_TRUE(w.engine().GetEncountMonsters(w.setting()).empty());
}

// ---- The battle start and its outcome ----

TEST(Encounter, ADueRollStartsTheBattleWithTheTintAndLocksTheField) {
    using BattleType = Common::Rom::GameSettings::BattleType;
    // The 2D screen tints the map black at alpha 64; behind the 3D stage the tint is clear.
    for (const auto& [type, alpha] : {std::pair{BattleType::CLASSIC, 64}, std::pair{BattleType::MODERN, 0}}) {
        EncounterWorld w;
        w.settings->battleType = type;
        w.setting().encounts = {{10, w.monster(0, "lone")}};
        w.setting().encountPercent = 100;
        // The call counts this last step down to 0 and rolls at once; at 100 percent the roll
        // cannot fail, so a single call starts the battle.
        w.engine().restStep = 1;
        EXPECT_TRUE(w.engine().procEncount());
        EXPECT_TRUE(w.field().isBattle);
        EXPECT_FALSE(w.field().isBattleLoading);
        EXPECT_EQ(w.field().screenColor.a, alpha);
        // The battle takes exactly one lock, which its end has to give back.
        EXPECT_EQ(w.field().playerLocked.value(), 1);
        EXPECT_EQ(w.field().battleSequenceManager->BattleResult, Result::NonFinish);
        EXPECT_EQ(w.field().battleSequenceManager->enemyMonsterData.size(), 1u);
        EXPECT_NE(w.field().battleSequenceManager->owner, nullptr) << "the battle plays the system sounds";
    }
}

TEST(Encounter, APercentOfZeroNeverFights) {
    EncounterWorld w;
    w.setting().encounts = {{10, w.monster(0, "lone")}};
    w.setting().encountPercent = 0;
    for (int i = 0; i < 50; ++i) {
        // The count is set to 0 before each call so that all 50 calls roll, whatever count a
        // failed roll leaves behind.
        w.engine().restStep = 0;
        EXPECT_FALSE(w.engine().procEncount());
    }
}

// A battle already under way, entered by a party with 30 of 40 hit points and 4 of 10 magic points
// whose third member is down. No fight is played; each test names the result itself.
struct Outcome : EncounterWorld {
    Outcome() {
        for (auto& m : party().members) {
            m->maxHitpoint = 40;
            m->hitpoint = 30;
            m->maxMagicpoint = 10;
            m->magicpoint = 4;
        }
        // Needs a party of at least three; the third member lets the tests tell the fallen from
        // those standing.
        party().members[2]->hitpoint = 0;
        party().members[2]->statusAilments = Ailments::DOWN;
        field().StartBattleMode(nullptr);
    }
    // The result must be written first, because ending the battle reads it to decide what happens
    // to the party and the lock.
    void end(Result r) {
        field().battleSequenceManager->BattleResult = r;
        field().EndBattleMode(0);
    }
};

TEST(BattleHandOff, LoseContinueLeavesEveryoneAt1HPWithoutDownAndUnlocksOnce) {
    Outcome w;
    EXPECT_EQ(w.field().playerLocked.value(), 1);
    w.end(Result::Lose_Continue);
    // Both directions are covered: standing members fall from 30 to 1, and the third rises from 0
    // to 1 and loses the down state.
    for (auto& m : w.party().members) {
        EXPECT_EQ(m->hitpoint, 1);
        EXPECT_FALSE(hasAilment(*m, Ailments::DOWN));
    }
    EXPECT_EQ(w.field().playerLocked.value(), 0);
    EXPECT_EQ(w.field().exclusiveRunner, nullptr);
    EXPECT_FALSE(w.field().isBattle);
}

TEST(BattleHandOff, AWinGivesMoneyToThePartyAndExperienceToThoseStanding) {
    Outcome w;
    const int money = w.party().GetMoney();
    const int downExp = w.party().members[2]->exp;
    // The rewards are set by hand since no monster was beaten; ending the battle only hands them
    // out.
    w.field().battleSequenceManager->DropMoney = 25;
    w.field().battleSequenceManager->GetExp = 7;
    w.end(Result::Win);
    EXPECT_EQ(w.party().GetMoney(), money + 25);
    // The first member receives the full 7, not a share of it.
    EXPECT_EQ(w.party().members[0]->exp, 7);
    EXPECT_EQ(w.party().members[2]->exp, downExp);
    EXPECT_EQ(w.field().playerLocked.value(), 0);
}

TEST(BattleHandOff, LoseGameOverShowsTheGameOverAndKeepsTheFieldLocked) {
    Outcome w;
    w.end(Result::Lose_GameOver);
    EXPECT_TRUE(w.field().isGameOver);
    EXPECT_TRUE(w.field().playerLocked.isLocked());
    EXPECT_EQ(w.field().gameoverColor.a, 0);
    // While a battle runs, a script's game over does nothing.
    Outcome other;
    // The constructor has already started a battle, so this call meets isBattle set and must leave
    // the field as it is.
    other.field().DoGameOver();
    EXPECT_FALSE(other.field().isGameOver);
}

TEST(GameOver, ThePictureIsWholeAfter128UpdatesAndOnlyThenDecideReturnsToTheTitle) {
    EncounterWorld w;
    w.field().DoGameOver();
    ASSERT_TRUE(w.field().isGameOver);
    for (int i = 0; i < 127; ++i) {
        // Pressing on every other update makes each Z a new press instead of one held key, so the
        // decide is really tried during the fade.
        w.keys({i % 2 ? "Z" : ""});
        w.field().ProcGameOver();
    }
    // Alpha grows by 2 per update: 127 updates give 254, and the 128th would give 256 but stops at
    // 255.
    EXPECT_EQ(w.field().gameoverColor.a, 254);
    EXPECT_EQ(w.field().reservedScene, Engine::GameMain::Scenes::NONE) << "decide before that is ignored";
    // The key is up during the last fading update, so the Z after it counts as a new press.
    w.keys({});
    w.field().ProcGameOver();
    EXPECT_EQ(w.field().gameoverColor, (Engine::FieldSeam::Color{255, 255, 255, 255}));
    w.keys({"Z"});
    w.field().ProcGameOver();
    EXPECT_EQ(w.field().reservedScene, Engine::GameMain::Scenes::TITLE);
}

// ---- Revivals ----

TEST(Revival, HitAndMagicPointsFromTheSettingsShares) {
    struct Case {
        int hpPercent, mpPercent, maxHp, maxMp, hp, mp;
    };
    // Shares are whole numbers held within bounds. 50 percent of 1 hit point is 0 and becomes 1;
    // 200 percent of 10 magic points is 20 and becomes 10. For magic -1 means leave as it is,
    // while -50 ends at 0. INT_MAX percent of INT_MAX needs a 64-bit product before it is divided
    // and capped.
    const Case cases[] = {
        {50, -1, 1, 10, 1, 4},             // at least 1 hit point; magic unchanged
        {-1, 200, 40, 10, 1, 10},          // 1 hit point; magic capped at the maximum
        {50, 50, 40, 10, 20, 5},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, // no wrap in between
        {-50, -50, 40, 10, 1, 0},
    };
    for (const Case& c : cases) {
        EncounterWorld w;
        for (auto& m : w.party().members) {
            m->maxHitpoint = c.maxHp;
            m->maxMagicpoint = c.maxMp;
            m->hitpoint = 0;
            m->magicpoint = 4;
            // Poison is added to show that revival clears only the down state and keeps other
            // ailments.
            m->statusAilments = Ailments::DOWN | Ailments::POISON;
        }
        GameOverSettings s;
        s.rivivalHp = c.hpPercent;
        s.rivivalMp = c.mpPercent;
        w.field().changePartyHpAndMp(s);
        const auto& leader = *w.party().members[0];
        EXPECT_EQ(leader.hitpoint, c.hp) << c.hpPercent;
        EXPECT_EQ(leader.magicpoint, c.mp) << c.mpPercent;
        EXPECT_EQ(leader.statusAilments, Ailments::POISON);
        EXPECT_EQ(w.party().members[1]->hitpoint, 0) << "SOLO revives the leader only";
        // The second call repeats the revival for the whole party, so the third member, still at 0
        // until now, reaches the same hit points as the leader.
        s.rivivalType = GameOverSettings::RivivalType::ALL;
        w.field().changePartyHpAndMp(s);
        EXPECT_EQ(w.party().members[2]->hitpoint, c.hp);
    }
    EncounterWorld empty;
    empty.party().members.clear();
    empty.field().changePartyHpAndMp(GameOverSettings{}); // nobody to revive, nothing breaks
}

TEST(Revival, AdvancedRevivalOnTheCurrentMapPlacesTheHeroInTheDarkAndUnlocksAfterwards) {
    Outcome w;
    // A reference into the start settings, filled in before the battle ends, since the defeat
    // reads them from there.
    GameOverSettings& s = w.game.data->start->gameOverSettings;
    s.gameOverType = GameOverSettings::GameOverType::ADVANCED_RIVIVAL;
    s.mapGuid = w.map->guId;
    s.x = 2;
    // The setting's y is the map row, which the hero holds as z.
    s.y = 3;
    w.end(Result::Lose_Advanced_GameOver);
    EXPECT_FALSE(w.field().isGameOver);
    EXPECT_TRUE(w.field().playerLocked.isLocked());
    // The hero is moved only once the screen has faded out, so the jump is not seen; the lock is
    // held through the fade back in as well.
    w.frames(61);
    EXPECT_EQ(static_cast<int>(w.hero().x), 2);
    EXPECT_EQ(static_cast<int>(w.hero().z), 3);
    w.frames(5);
    EXPECT_EQ(w.hero().getDirection(), 0) << "facing up";
    EXPECT_TRUE(w.field().playerLocked.isLocked()) << "still fading in";
    w.frames(60);
    EXPECT_EQ(w.field().playerLocked.value(), 0) << "no revival event: control comes back at once";
    EXPECT_EQ(w.field().EndExecEvent, nullptr);
}


TEST(Revival, TheRevivalEventRunsAfterTheFadeAndControlComesBackWhenItEnds) {
    Outcome w;
    // A talk event on (1, 1) whose script waits 30 frames.
    auto script = std::make_unique<Common::Rom::Script>();
    // A talk event does not start by itself, so when it runs later the revival must have called
    // it.
    script->trigger = Common::Rom::Script::Trigger::TALK;
    auto wait = script->commands.add(Common::Rom::Script::CommandList::FuncType::WAIT, 0);
    wait.pushAttr(30);
    wait.pushAttr(0);
    auto event = std::make_unique<Common::Rom::Event>();
    Common::Rom::Event::Sheet sheet;
    sheet.script = script->guId;
    event->sheetList.push_back(std::move(sheet));
    // Both ids are taken before the moves below, which leave script and event empty.
    const Guid eventGuid = event->guId;
    w.catalog.addItem(std::move(script), Common::Catalog::ALWAYS);
    w.catalog.addItem(std::move(event), Common::Catalog::ALWAYS);
    w.map->addEvent({{1, 1}, eventGuid});
    Engine::MapScene::ChangeMapParams p = Engine::MapScene::ChangeMapParams::defaultParams;
    p.guid = w.map->guId;
    p.x = 6;
    p.y = 6;
    // The event was added to the map's data after the field was built, so the map is loaded again
    // to bring it onto the field.
    w.field().ChangeMap(p);
    // Loading goes on over several scheduler ticks; the limit of 10 makes a load that never
    // finishes fail at the check below and not hang the test.
    for (int i = 0; i < 10 && w.field().isLoading; ++i)
        Platform::Scheduler::main().tickFrame(1.0f / 60);
    ASSERT_FALSE(w.field().isLoading);

    GameOverSettings& s = w.game.data->start->gameOverSettings;
    s.gameOverType = GameOverSettings::GameOverType::ADVANCED_RIVIVAL;
    s.eventGuid = eventGuid;
    s.x = 2;
    s.y = 3;
    w.end(Result::Lose_Advanced_GameOver);
    w.frames(125); // out and in again: the revival event has started
    ASSERT_NE(w.field().currentScriptRunner, nullptr);
    EXPECT_EQ(w.field().currentScriptRunner->script->name, "ExecEvent");
    EXPECT_TRUE(w.field().playerLocked.isLocked());
    // 20 of the script's 30 waiting frames have passed at most, so the lock must still hold; the
    // 30 frames after that carry it past the end.
    w.frames(20);
    EXPECT_TRUE(w.field().playerLocked.isLocked()) << "the event still waits";
    w.frames(30);
    EXPECT_EQ(w.field().currentScriptRunner, nullptr) << "retired";
    EXPECT_EQ(w.field().playerLocked.value(), 0);
}

} // namespace
} // namespace Morva::Test
