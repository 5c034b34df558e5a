// Whole battles run headless through the state machine: the opening's timing, the fallen, the
// outcomes with their handlers and flags, the hero command windows, items, escape and sleep.
#include "BattleFlowWorld.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Sound = BattleHost::SystemSound;
using GameOverType = BattleHost::GameOverType;

// Pins the opening to exact frame numbers. The world's frame count is not reset between the two
// stops, so both figures run from the start of the battle: 40 at StartFadeIn, then 40 + 30 + 1 +
// 46 = 117 at PlayerTurnStart. Lengthening any part of the opening moves the later figures too.
TEST(BattleFlow, TheFirstTurnStartsAfterTheFlashTheFadesAndTheWait) {
    FlowWorld w({{.name = "Aria"}}, {{.name = "Slime"}});
    w.start();
    EXPECT_EQ(w.manager->BattleResult, Result::NonFinish);
    EXPECT_TRUE(w.manager->IsPlayingBattleEffect);
    // The effect is already running while the battle scene is still held back. The scene flag
    // turns true by the time StartFadeIn is reached, when the flash and the fade-out are over.
    EXPECT_FALSE(w.manager->IsDrawingBattleScene);
    ASSERT_TRUE(w.runUntilState(State::StartFadeIn));
    EXPECT_EQ(w.frames, 40); // 10 frames of flash, 30 of fade-out
    EXPECT_TRUE(w.manager->IsDrawingBattleScene);
    ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
    EXPECT_EQ(w.frames, 117); // 30 frames of fade-in, one step through BattleStart, 46 of Wait
    EXPECT_EQ(w.manager->GetFadeScreenColor(), (std::array<float, 4>{0, 0, 0, 0}));
}

// The Ghost enters with 0 HP, so start itself has to mark it DOWN and give it the Cancel command
// before a single frame runs. The Slime's 500 HP keep the battle open, so that a full turn of down
// checks passes over a monster that is already down.
TEST(BattleFlow, AMonsterThatStartsAtZeroIsDownBeforeTheFirstTurnAndTheDefeatSoundPlaysOnce) {
    FlowWorld w({{.name = "Aria", .power = 200}}, {{.name = "Ghost", .hp = 0}, {.name = "Slime", .hp = 500}});
    w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
    w.start();
    BattleEnemyData& ghost = *w.manager->enemyMonsterData[0];
    EXPECT_TRUE(ghost.isStatusExactly(Ailment::DOWN));
    EXPECT_EQ(ghost.selectedBattleCommandType, BattleCommandType::Cancel);
    EXPECT_EQ(w.host.sounds[Sound::defeat], 1);
    // Stopping first at SetEnemyBattleCommand, in the middle of the turn, makes the next stop at
    // PlayerTurnStart the beginning of the following turn. Several tests here use this pair of
    // stops to run exactly one turn.
    ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
    ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart)); // a whole turn with its down checks
    EXPECT_EQ(w.host.sounds[Sound::defeat], 1);
    // Comparing with a one-element list checks two things: the Ghost was faded out once, not again
    // at each down check, and the living Slime was not faded out.
    EXPECT_EQ(w.viewer.fadedOut, std::vector<BattleEnemyData*>{&ghost});
    EXPECT_EQ(w.count("Ghost attacks"), 0);
}

// An escaped monster is removed from the manager's list and from the hero's list of opponents,
// which leaves nobody to fight. That counts as a win, but without pay. The Imp carries 50 money
// and 9 experience so that the zeros on the result screen show that the reward was withheld, not
// that there was none.
TEST(BattleFlow, WhenTheLastMonsterEscapesTheBattleIsAWinWithoutRewardsAndTheResultScreenOpens) {
    FlowWorld w({{.name = "Aria"}},
                {{.name = "Imp", .action = Monster::ActionType::ESCAPE, .money = 50, .exp = 9}});
    w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
    w.start();
    ASSERT_TRUE(w.runUntilState(State::Result));
    EXPECT_EQ(w.count("Imp flees"), 1);
    EXPECT_EQ(w.host.sounds[Sound::escape], 1);
    EXPECT_TRUE(w.manager->enemyMonsterData.empty());
    EXPECT_TRUE(w.hero(0).enemyPartyMember.empty());
    EXPECT_EQ(w.count("Aria attacks"), 0); // her target was gone: the finish came first
    EXPECT_EQ(w.result.starts, 1);
    EXPECT_EQ(w.result.exp, 0);
    EXPECT_EQ(w.result.money, 0);
    EXPECT_EQ(w.manager->GetExp, 0);
    EXPECT_EQ(w.manager->BattleResult, Result::NonFinish); // until the screen is closed
    // Decide is pressed after the checks on the open result screen, because closing that screen is
    // what turns NonFinish into Win and stops the scene from being drawn.
    w.host.decide = true;
    ASSERT_TRUE(w.runToEnd());
    EXPECT_EQ(w.manager->BattleResult, Result::Win);
    EXPECT_FALSE(w.manager->IsDrawingBattleScene);
}

// Follows the rewards of a killed monster into the manager's totals. Both drop slots are filled,
// but just one can yield an item, so the list of drops must hold the gem alone.
TEST(BattleFlow, AWinPaysTheMonstersMoneyAndExperienceAndDrawsTheDrops) {
    FlowWorld w({{.name = "Aria", .power = 200}}, {{.name = "Slime", .hp = 5, .money = 12, .exp = 7}});
    Common::Rom::Item* gem = w.potion(0);
    auto* slime = w.catalog.getItemFromGuid<Monster>(w.monsterGuids[0]);
    slime->dropItemA = gem->guId;
    slime->dropItemAPercent = 50;
    slime->dropItemB = Common::Guid::NewGuid(); // names nothing: drawn for, never dropped
    slime->dropItemBPercent = 100;
    w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
    w.start();
    // The draws are queued only when the finish check is reached, so that no roll made during the
    // fight can use them up. 49 lies within the 50 percent of the first slot, and 0 within the 100
    // percent of the second.
    ASSERT_TRUE(w.runUntilState(State::BattleFinishCheck1));
    w.rnd->push(49).push(0); // the two drop draws
    ASSERT_TRUE(w.runUntilState(State::Result));
    EXPECT_EQ(w.manager->GetExp, 7);
    EXPECT_EQ(w.manager->DropMoney, 12);
    ASSERT_EQ(w.manager->DropItems.size(), 1u);
    EXPECT_EQ(w.manager->DropItems[0], gem);
    // An empty queue proves that the second slot was rolled as well, even though its guid names no
    // item. Skipping that roll would shift every later draw.
    EXPECT_EQ(w.rnd->remaining(), 0u);
}

// The Ogre's 400 attack and 50 speed against 1 HP make the loss certain and quick. The result
// depends on two settings: with gameoverOnLose set, the host's game over type picks between the
// plain and the advanced game over; in the case without it, the loss is one that goes on.
TEST(BattleFlow, ALossEndsAtOnceAndOnlyTheGameOverCallsItsHandlers) {
    struct Case {
        bool gameoverOnLose;
        GameOverType type;
        Result expected;
    };
    for (const Case c : {Case{true, GameOverType::DEFAULT, Result::Lose_GameOver},
                         Case{true, GameOverType::RIVIVAL, Result::Lose_Advanced_GameOver},
                         Case{false, GameOverType::DEFAULT, Result::Lose_Continue}}) {
        FlowWorld w({{.name = "Aria", .hp = 1, .power = 0}}, {{.name = "Ogre", .attack = 400, .speed = 50}});
        w.host.gameOver = c.type;
        int gameOvers = 0;
        w.manager->BattleResultLoseGameOverEvents.subscribe([&] { gameOvers += 1; });
        w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
        w.start(true, c.gameoverOnLose);
        // Waits for the result instead of a state, because a loss changes no state: the manager is
        // still in BattleFinishCheck1 afterwards, with no result screen and no closing fade.
        ASSERT_TRUE(w.runUntil([&] { return w.manager->BattleResult != Result::NonFinish; }));
        EXPECT_EQ(w.manager->BattleResult, c.expected);
        EXPECT_FALSE(w.manager->IsPlayingBattleEffect);
        EXPECT_FALSE(w.manager->IsDrawingBattleScene);
        EXPECT_EQ(w.manager->GetBattleState(), State::BattleFinishCheck1);
        EXPECT_EQ(gameOvers, c.expected == Result::Lose_GameOver ? 1 : 0);
        EXPECT_EQ(w.manager->isContinuable(), c.expected != Result::Lose_GameOver);
        // The write-back: a fallen hero is exactly DOWN at 0 HP.
        EXPECT_EQ(w.party.members[0]->hitpoint, 0);
        EXPECT_EQ(w.party.members[0]->statusAilments, Ailment::DOWN);
        // Stepping on does nothing more.
        w.step();
        EXPECT_EQ(gameOvers, c.expected == Result::Lose_GameOver ? 1 : 0);
    }
}

// ReleaseImageData also empties the event lists, so anyone who wants to hear of the next battle
// has to subscribe again after it. Both runs go as far as Wait, which lies past the point where
// the start event is raised.
TEST(BattleFlow, AHandlerSubscribedForOneBattleIsNotCalledInTheNext) {
    FlowWorld w({{.name = "Aria"}}, {{.name = "Slime"}});
    int starts = 0;
    w.manager->BattleStartEvents.subscribe([&] { starts += 1; });
    w.start();
    ASSERT_TRUE(w.runUntilState(State::Wait));
    EXPECT_EQ(starts, 1);
    w.manager->ReleaseImageData();
    EXPECT_TRUE(w.manager->BattleStartEvents.empty());
    w.start();
    ASSERT_TRUE(w.runUntilState(State::Wait));
    EXPECT_EQ(starts, 1);
}

// Bran has no commands, so the chooser must not be called for him, yet he still takes a place in
// each turn and waits. Power 0 and attack 0 against 900 HP keep the fight going for the three
// turns.
TEST(BattleFlow, AHeroWithoutBattleCommandsNeverSeesTheWindowAndWaitsEveryTurn) {
    FlowWorld w({{.name = "Aria", .power = 0}, {.name = "Bran", .commands = false}},
                {{.name = "Slime", .hp = 900, .attack = 0}});
    std::vector<std::string> chosenBy;
    w.chooser = [&](BattlePlayerData& h) {
        chosenBy.push_back(h.Name);
        attackFirst(*w.manager, h);
    };
    w.start();
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
        ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
    }
    EXPECT_EQ(chosenBy, (std::vector<std::string>{"Aria", "Aria", "Aria"}));
    EXPECT_EQ(w.count("Bran waits"), 3);
}

TEST(BattleFlow, OnlyTheFirstChoosingHeroIsOfferedEscapeAndItFollowsTheSetting) {
    for (bool escapeAvailable : {true, false}) {
        FlowWorld w({{.name = "Aria", .commands = false}, {.name = "Bran"}, {.name = "Cora"}},
                    {{.name = "Slime"}});
        std::vector<std::pair<std::string, BattleCommand::CommandType>> closing;
        w.chooser = [&](BattlePlayerData& h) {
            // The chooser runs while this hero's window is filled, so the last command in the list
            // is the entry that closes the window. Aria has no commands and is passed over, which
            // makes Bran the first to choose: his list ends with ESCAPE, and Cora's with BACK.
            closing.emplace_back(h.Name, w.manager->playerBattleCommand.back()->type);
            attackFirst(*w.manager, h);
        };
        w.start(escapeAvailable);
        ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
        using T = BattleCommand::CommandType;
        EXPECT_EQ(closing, (std::vector<std::pair<std::string, T>>{{"Bran", T::ESCAPE}, {"Cora", T::BACK}}));
        EXPECT_EQ(w.viewer.BallonImageReverse, false); // Cora, the third, stands on the left
    }
}

TEST(BattleFlow, BackReturnsToTheNearestEarlierHeroWhoCanChoose) {
    FlowWorld w({{.name = "Aria"}, {.name = "Bran", .status = Ailment::PARALYSIS}, {.name = "Cora"}},
                {{.name = "Slime"}});
    w.rnd->push(99); // Bran stays paralysed
    std::vector<std::string> choosing;
    w.chooser = [&](BattlePlayerData& h) {
        choosing.push_back(h.Name);
        // Cora goes back on her first window only, when two choices have been recorded. Without
        // the count she would go back each time and the choosing would not end. Paralysed Bran is
        // skipped in both directions, which gives Aria, Cora, Aria, Cora.
        if (h.Name == "Cora" && choosing.size() == 2)
            h.selectedBattleCommandType = BattleCommandType::Back;
        else
            attackFirst(*w.manager, h);
    };
    w.start();
    ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
    EXPECT_EQ(choosing, (std::vector<std::string>{"Aria", "Cora", "Aria", "Cora"}));
}

// One hero's decision to run settles the choice for the whole party: Cora gets no window and is
// set to Skip, and Bran moves to the front of the acting order, so the attempt comes before any
// attack.
TEST(BattleFlow, AHeroWhoRunsMakesTheOthersSkipAndTheRollDecides) {
    struct Case {
        int roll;
        bool escapes;
    };
    for (const Case c : {Case{50, true}, Case{51, false}}) {
        // Aria is down, so Bran is the first to choose and the one offered escape.
        FlowWorld w({{.name = "Aria", .hp = 0}, {.name = "Bran"}, {.name = "Cora"}},
                    {{.name = "Slime", .attack = 1, .speed = 10}});
        int escapes = 0;
        w.manager->BattleResultEscapeEvents.subscribe([&] { escapes += 1; });
        std::vector<std::string> choosing;
        w.chooser = [&](BattlePlayerData& h) {
            choosing.push_back(h.Name);
            h.selectedBattleCommandType = BattleCommandType::PlayerEscape;
        };
        w.start();
        ASSERT_TRUE(w.runUntilState(State::ReadyExecuteCommand));
        EXPECT_EQ(choosing, std::vector<std::string>{"Bran"});
        EXPECT_EQ(w.hero(2).selectedBattleCommandType, BattleCommandType::Skip);
        EXPECT_EQ(w.manager->battleEntryCharacters.front(), &w.hero(1));
        ASSERT_TRUE(w.runUntilState(State::PlayerChallengeEscape));
        // The chance: 0 + (1.5 - 10 / 10) * 100 = 50 against a draw below 100.
        w.rnd->push(c.roll);
        // This single step makes the roll, so the draw queued just before it cannot go to anything
        // else. A draw equal to the chance still succeeds: 50 against 50 gets away, 51 does not.
        w.step();
        EXPECT_EQ(escapes, c.escapes ? 1 : 0);
        if (c.escapes) {
            EXPECT_EQ(w.viewer.messages.back(), "The party got away");
            ASSERT_TRUE(w.runToEnd());
            EXPECT_EQ(w.manager->BattleResult, Result::Escape);
            EXPECT_TRUE(w.manager->isContinuable());
            EXPECT_EQ(w.host.sounds[Sound::escape], 1);
        } else {
            EXPECT_EQ(w.viewer.messages.back(), "No way out");
            ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
            EXPECT_EQ(w.count("Cora attacks"), 0);
            EXPECT_EQ(w.count("Slime attacks"), 1); // the monster still acts
            EXPECT_EQ(w.manager->playerEscapeFailedCount, 1);
            // The next turn's choice starts again with the first hero: the fallen Aria keeps
            // her place out of the turn instead of being left waiting.
            w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
            ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
            EXPECT_EQ(w.hero(0).selectedBattleCommandType, BattleCommandType::Nothing_Down);
            ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
            EXPECT_EQ(w.count("Aria waits"), 0);
            EXPECT_EQ(w.count("Cora attacks"), 1);
        }
    }
}

// Both heroes pick the same stack before either has acted, so the stack has to be looked at again
// when each one acts. Speeds 20 and 10 put Aria first. With a stack of 1 she heals from 5 to 15,
// while Bran waits and stays at 5; with 3, both heal and one potion is left.
TEST(BattleFlow, TwoHeroesChoosingTheSamePotionUseWhatTheStackHolds) {
    struct Case {
        int stack;
        int left;
        int brenWaits; // the second hero finds the stack empty and does nothing
    };
    for (const Case c : {Case{1, 0, 1}, Case{2, 0, 0}, Case{3, 1, 0}}) {
        FlowWorld w({{.name = "Aria", .speed = 20}, {.name = "Bran", .speed = 10}},
                    {{.name = "Slime", .hp = 900, .attack = 0, .speed = 1}});
        Common::Rom::Item* potion = w.potion(c.stack);
        w.chooser = [&](BattlePlayerData& h) {
            h.HitPoint = 5;
            h.selectedBattleCommandType = BattleCommandType::Item;
            h.selectedItem = w.party.items.front();
            // Each hero aims the potion at itself. Clearing first drops the targets left over from
            // an earlier choice, and the hero is added to the candidates before being selected.
            w.manager->commandTargetSelector->Clear();
            w.manager->commandTargetSelector->AddBattleCharacter(&h);
            w.manager->commandTargetSelector->SetSelect(&h);
        };
        w.start();
        ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
        // The item chooser also sets HitPoint to 5, so it is replaced once this turn's choices are
        // made. Another call to it would overwrite the healed values checked below.
        w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
        ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
        EXPECT_EQ(w.party.GetItemNum(potion->guId, false), c.left) << c.stack;
        EXPECT_EQ(w.count("Aria uses Potion"), 1);
        EXPECT_EQ(w.count("Bran waits"), c.brenWaits) << c.stack;
        EXPECT_EQ(w.hero(0).HitPoint, 15);
        EXPECT_EQ(w.hero(1).HitPoint, c.brenWaits ? 5 : 15);
    }
}

// Covers three ways for a command to lose what it refers to: a null skill, a command whose guid
// finds no skill, and an empty item. Each must end in a plain wait that leaves the Slime at 900
// HP, not in a failure halfway through the action.
TEST(BattleFlow, ACommandWhoseSkillOrItemIsGoneActsAsNothing) {
    enum class Gone { Skill, CommandSkill, Item };
    for (Gone gone : {Gone::Skill, Gone::CommandSkill, Gone::Item}) {
        FlowWorld w({{.name = "Aria"}}, {{.name = "Slime", .hp = 900, .attack = 0, .speed = 1}});
        BattleCommand* ownSkill = w.command("Spin", BattleCommand::CommandType::SKILL);
        ownSkill->refGuid = Common::Guid::NewGuid(); // names nothing
        w.chooser = [&](BattlePlayerData& h) {
            // Makes a complete, valid attack choice first, target included, and then overrides the
            // command. The missing skill or item is then the one thing wrong with the choice.
            attackFirst(*w.manager, h);
            switch (gone) {
            case Gone::Skill:
                h.selectedBattleCommandType = BattleCommandType::Skill;
                h.selectedSkill = nullptr;
                break;
            case Gone::CommandSkill:
                h.selectedBattleCommandType = BattleCommandType::SameSkillEffect;
                h.selectedBattleCommand = ownSkill;
                break;
            case Gone::Item:
                h.selectedBattleCommandType = BattleCommandType::Item;
                h.selectedItem = {};
                break;
            }
        };
        w.start();
        ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
        ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
        EXPECT_EQ(w.count("Aria waits"), 1) << static_cast<int>(gone);
        EXPECT_EQ(w.manager->enemyMonsterData[0]->HitPoint, 900);
    }
}

// No chooser is set, because a sleeping hero gets no command window. Her command is Nothing, but
// the sleep message takes the place of the usual waiting message, and the turn goes on to the
// Slime.
TEST(BattleFlow, ASleepingFightersTurnPassesAfterItsMessage) {
    FlowWorld w({{.name = "Aria", .status = Ailment::SLEEP}}, {{.name = "Slime", .attack = 0}});
    w.rnd->push(99); // the turn-start roll: she sleeps on
    w.start();
    ASSERT_TRUE(w.runUntilState(State::SetEnemyBattleCommand));
    EXPECT_EQ(w.hero(0).selectedBattleCommandType, BattleCommandType::Nothing);
    ASSERT_TRUE(w.runUntilState(State::PlayerTurnStart));
    const auto& m = w.viewer.messages;
    const auto asleep = std::find(m.begin(), m.end(), "Aria is asleep");
    ASSERT_NE(asleep, m.end());
    EXPECT_EQ(w.count("Aria waits"), 0);
    EXPECT_EQ(w.count("Slime attacks"), 1);
}

// With 100 HP and 10 percent, the poison takes 10 and leaves 90. The Slime's attack of 0 keeps
// other damage out of the sum. HitPoint drops first, and the displayed copy in battleStatusData
// has caught up by the next down check.
TEST(BattleFlow, APoisonedHeroLosesHpAfterActingAndTheGaugeFollows) {
    FlowWorld w({{.name = "Aria", .hp = 100, .power = 0, .status = Ailment::POISON}},
                {{.name = "Slime", .hp = 900, .attack = 0, .speed = 1}});
    w.party.members[0]->rom->poisonDamegePercent = 10;
    w.chooser = [&](BattlePlayerData& h) { attackFirst(*w.manager, h); };
    w.start();
    ASSERT_TRUE(w.runUntilState(State::DisplayStatusDamage));
    EXPECT_EQ(w.viewer.messages.back(), "Aria is poisoned");
    EXPECT_EQ(w.hero(0).HitPoint, 90);
    ASSERT_TRUE(w.runUntilState(State::CheckBattleCharacterDown2));
    EXPECT_EQ(w.hero(0).battleStatusData.HitPoint, 90);
}

TEST(BattleFlow, TheFadeColourShowsOnlyInTheOpeningAndClosingStates) {
    FlowWorld w({{.name = "Aria"}}, {{.name = "Slime"}});
    w.start();
    for (int s = 0; s < Manager::BattleStateCount; ++s) {
        w.manager->battleState = static_cast<State>(s);
        // The states are set directly by number, without stepping, so these bounds depend on the
        // order of the State enum. Adding or moving a state means adjusting 2 and 38.
        const bool fading = s <= 2 || s >= 38;
        EXPECT_EQ(w.manager->GetFadeScreenColor()[3] > 0, fading) << s;
    }
}

// The list holds 14 guids: 12 that name the Slime and two that must be skipped. Both of those sit
// among the first nine, so a limit applied before the skipping would leave seven monsters instead
// of nine.
TEST(BattleFlow, BattleStartSkipsGuidsThatNameNoMonsterAndTakesNoMoreThanTheScreenHolds) {
    FlowWorld w({{.name = "Aria"}}, {{.name = "Slime"}});
    std::vector<Common::Guid> many(12, w.monsterGuids[0]);
    many.insert(many.begin(), Common::Guid::NewGuid());
    many.insert(many.begin() + 3, w.settings->guId); // a record, but no monster
    w.manager->BattleStart(&w.party, many, nullptr, true, true, nullptr);
    EXPECT_EQ(w.manager->enemyMonsterData.size(), 9u);
    // One hero and nine monsters make ten fighters, so the last one's number is 10: the skipped
    // guids have used up no numbers.
    EXPECT_EQ(w.manager->enemyMonsterData.back()->UniqueID, 10);
}

// A win answers false as well, so isContinuable cannot be used to ask whether the battle went well
// or is over. It singles out the escape and the two losses after which play goes on.
TEST(BattleFlow, IsContinuableForEscapeAndTheLossesThatGoOn) {
    FlowWorld w({{.name = "Aria"}}, {{.name = "Slime"}});
    for (auto [r, continuable] : {std::pair{Result::Standby, false},
                                  {Result::NonFinish, false},
                                  {Result::Win, false},
                                  {Result::Lose_GameOver, false},
                                  {Result::Lose_Continue, true},
                                  {Result::Escape, true},
                                  {Result::Lose_Advanced_GameOver, true}}) {
        w.manager->BattleResult = r;
        EXPECT_EQ(w.manager->isContinuable(), continuable) << static_cast<int>(r);
    }
}

} // namespace
} // namespace Morva::Test
