// The flow-control commands on the fake field: blocks, loops, labels and jumps, the start, pause
// and resumption of other scripts, the end, and the conditions of IF.
#include "script/FakeScriptContext.h"
#include "script/IfConditions.h"
#include "script/RecordingTable.h"

#include "data/gamedata/Hero.h"
#include "data/rom/Hero.h"

#include <gtest/gtest.h>

#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;

// Scripts here contain mark lines that record a number when they run, so the list of marks shows
// which path was taken. Expected lists therefore prove both what ran and what was skipped.
class Flow : public testing::Test {
protected:
    // The marks live outside the fixture and would otherwise carry over from the test before.
    void SetUp() override { ranLines().clear(); }

    // Runs the script to its end (or for at most 20 passes) and returns the marks that ran.
    std::vector<int> run(const std::vector<Line>& lines, Engine::MapCharacter* chr = nullptr) {
        // The runner stays registered after the call, so later runs in a test share the field with
        // earlier ones. Marks are not cleared either; a test that runs several scripts does that
        // in between.
        ScriptRunner& r = field.add(Trigger::NONE, lines, chr);
        r.Run();
        // The limit keeps a script that never stops from hanging the test.
        for (int i = 0; i < 20 && r.state == State::Running; ++i)
            pass(r);
        return marks();
    }

    // The attributes are the kind of condition (0 for a switch), the switch index, and 0 to ask
    // for the switch being on.
    static Line ifSwitch(int index, int indent = 0) { return {F::IF, indent, {0, index, 0}}; }
    static Line line(F type, int indent = 0, std::vector<AttrValue> attrs = {}) {
        return {type, indent, attrs};
    }

    FakeScriptContext field;
};

// Switch 1 is on and switch 2 is never set. In the first script mark 1 runs, and the ELSE then
// reached skips mark 2. In the nested script the false outer IF must pass the ELSE at indent 1 and
// stop at the one at indent 0, giving 3 and 4; a search blind to indent would have run mark 2.
TEST_F(Flow, AnIfRunsItsBlockOrMovesToItsElseOrEndIf) {
    field.systemData().SetSwitch(1, true);
    // IF on / IF off, each with and without an ELSE.
    EXPECT_EQ(run({ifSwitch(1), mark(1, 1), line(F::ELSE), mark(2, 1), line(F::ENDIF), mark(3)}),
              (std::vector<int>{1, 3}));
    ranLines().clear();
    EXPECT_EQ(run({ifSwitch(2), mark(1, 1), line(F::ELSE), mark(2, 1), line(F::ENDIF), mark(3)}),
              (std::vector<int>{2, 3}));
    ranLines().clear();
    EXPECT_EQ(run({ifSwitch(2), mark(1, 1), line(F::ENDIF), mark(3)}), (std::vector<int>{3}));
    ranLines().clear();
    // Inner blocks and lines of deeper indent are passed over.
    EXPECT_EQ(run({ifSwitch(2), ifSwitch(1, 1), mark(1, 2), line(F::ELSE, 1), mark(2, 2), line(F::ENDIF, 1),
                   line(F::ELSE), mark(3, 1), line(F::ENDIF), mark(4)}),
              (std::vector<int>{3, 4}));
}

TEST_F(Flow, AFalseIfWithNoEndIfAtItsIndentEndsTheScript) {
    // The ENDIF sits at indent 1 and so does not close the IF at indent 0. The search finds no end
    // and mark 2 is never reached.
    ScriptRunner& r = field.add(Trigger::AUTO, {ifSwitch(2), mark(1, 1), line(F::ENDIF, 1), mark(2, 1)});
    r.Run();
    EXPECT_TRUE(pass(r));
    EXPECT_TRUE(ranLines().empty());
    EXPECT_EQ(r.state, State::Stopped);
    // A script that ends this way must not leave a control lock behind.
    EXPECT_EQ(field.playerLocked.count(), 0);
}

// No choice is applied here: control falls from CHOICES into the first block, and the BRANCH after
// it leads to the ENDIF. The leading 0 in the expected list comes from the CHOICES line, as the
// script has no mark 0.
TEST_F(Flow, ABranchReachedInNormalFlowSkipsTheOtherBranches) {
    EXPECT_EQ(run({line(F::CHOICES, 0, {0}), mark(1, 1), line(F::BRANCH, 0, {1}), mark(2, 1),
                   line(F::BRANCH, 0, {2}), mark(3, 1), line(F::ENDIF), mark(4)}),
              (std::vector<int>{0, 1, 4}));
}

TEST_F(Flow, AChoiceMovesPastItsBranchOrOntoTheBlocksEnd) {
    const std::vector<Line> lines{line(F::CHOICES, 0, {0}), mark(1, 1), line(F::BRANCH, 0, {1}), mark(2, 1),
                                  line(F::BRANCH, 0, {2}),  mark(3, 1), line(F::ENDIF),          mark(4)};
    ScriptRunner& r = field.add(Trigger::NONE, lines);
    struct Case {
        int option, cur;
    };
    for (const Case c : {Case{1, 3}, Case{2, 5}, Case{3, 6}}) {
        // SearchBranch moves cur, so each case first restores the position just after the CHOICES
        // line: that line as the current one, the next as the one to run.
        r.curLine = 0;
        r.cur = 1;
        r.SearchBranch(c.option);
        EXPECT_EQ(r.cur, c.cur) << c.option;
    }
}

// Marks 9 and 8 must not appear: the first follows the BREAK within the inner loop, the second
// lies between the outer ENDLOOP and the label that the jump goes to.
TEST_F(Flow, ALoopRepeatsUntilABreakLeavesTheInnermostOne) {
    // The inner loop breaks at once, into the outer loop, which a jump then leaves.
    EXPECT_EQ(run({line(F::LOOP), mark(1, 1), line(F::LOOP, 1), mark(2, 2), line(F::BREAK, 2), mark(9, 2),
                   line(F::ENDLOOP, 1), mark(3, 1), line(F::JUMP, 1, {0, 5}), line(F::ENDLOOP), mark(8),
                   line(F::LABEL, 0, {5}), mark(4)}),
              (std::vector<int>{1, 2, 3, 4}));
    ScriptRunner& r = *field.runners.back();
    EXPECT_TRUE(r.stack.empty()); // the jump left the outer loop too
}

// With no loop entered, both commands are passed over and the script carries on with the next
// line.
TEST_F(Flow, ABreakOrEndLoopOutsideALoopDoesNothing) {
    EXPECT_EQ(run({line(F::BREAK), mark(1), line(F::ENDLOOP), mark(2)}), (std::vector<int>{1, 2}));
}

TEST_F(Flow, AJumpLandsOnItsOwnLabelAndReturnsToTheDepthOfItsFirstVisit) {
    // JUMP to 2 with labels 3 and 2 after it: lands on 2.
    EXPECT_EQ(run({line(F::JUMP, 0, {0, 2}), mark(1), line(F::LABEL, 0, {3}), mark(2), line(F::LABEL, 0, {2}),
                   mark(3)}),
              (std::vector<int>{3}));
    ranLines().clear();
    // Label 2 is first met inside a loop; a later jump to it from outside the loop returns to
    // that loop's depth.
    ScriptRunner& r = field.add(Trigger::NONE, {line(F::LOOP),              // 0
                                                line(F::LABEL, 1, {2}),     // 1
                                                mark(1, 1),                 // 2
                                                ifSwitch(3, 1),             // 3
                                                line(F::END, 2),            // 4
                                                line(F::ENDIF, 1),          // 5
                                                line(F::JUMP, 1, {0, 7}),   // 6: out of the loop
                                                line(F::ENDLOOP),           // 7
                                                line(F::LABEL, 0, {7}),     // 8
                                                mark(2),                    // 9
                                                line(F::WAIT, 0, {0, 0}),   // 10
                                                line(F::JUMP, 0, {0, 2})}); // 11
    r.Run();
    pass(r);
    EXPECT_EQ(marks(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(r.stack.empty());
    // Without the switch the second visit would take the jump out of the loop again instead of
    // reaching END.
    field.systemData().SetSwitch(3, true);
    pass(r); // back to label 2, inside the loop again, and on to its END
    EXPECT_EQ(marks(), (std::vector<int>{1, 2, 1}));
    // The entry is the index of the LOOP line. It shows that the backward jump restored the loop
    // as well as the position.
    EXPECT_EQ(r.stack, std::vector<int>{0});
}

TEST_F(Flow, AJumpTakesItsLabelFromAVariableAndIgnoresWhatItCannotReach) {
    auto* chr = field.addCharacter(FakeScriptContext::event(Common::Guid::NewGuid()));
    // The value 4 is stored for this event's GUID, so the jump finds its label only when the
    // variable is read for the character the script runs on.
    field.systemData().SetVariable(65536, 4, FakeScriptContext::of(chr).event);
    EXPECT_EQ(run({line(F::JUMP, 0, {1, 65536}), mark(1), line(F::LABEL, 0, {4}), mark(2)}, chr),
              (std::vector<int>{2}));
    // A label behind the jump that never ran, a number outside 0..99, a wrong attribute count.
    for (const std::vector<Line>& lines :
         {std::vector<Line>{line(F::LABEL, 0, {}), line(F::JUMP, 0, {0, 0}), mark(1)},
          std::vector<Line>{line(F::JUMP, 0, {0, 100}), mark(1), line(F::LABEL, 0, {100}), mark(2)},
          std::vector<Line>{line(F::JUMP, 0, {0, -1}), mark(1), line(F::LABEL, 0, {-1}), mark(2)},
          std::vector<Line>{line(F::JUMP, 0, {0}), mark(1), line(F::LABEL, 0, {0}), mark(2)},
          std::vector<Line>{line(F::JUMP, 0, {0, 1, 2}), mark(1), line(F::LABEL, 0, {0}), mark(2)}}) {
        // Needed for front() below, which would otherwise see a mark from the run before. A first
        // mark of 1 proves that the jump was ignored and the next line ran.
        ranLines().clear();
        EXPECT_EQ(run(lines).front(), 1);
    }
}

TEST_F(Flow, EndStopsTheScript) {
    EXPECT_EQ(run({mark(1), line(F::END), mark(2)}), std::vector<int>{1});
}

// The called script belongs to a common event and acts for the caller's character while it runs.
// The second attribute of EXEC, 1, asks to wait, so mark 2 of the called script has to come before
// mark 1 of the caller.
TEST_F(Flow, ExecStartsAnotherScriptForThisEventAndWaitsWhileItRuns) {
    auto* common = field.addCharacter(FakeScriptContext::event(Common::Guid::NewGuid(), true));
    auto* caller = field.addCharacter(FakeScriptContext::event(Common::Guid::NewGuid()));
    ScriptRunner& called = field.add(Trigger::NONE, {{F::WAIT, 0, {2, 0}}, mark(2)}, common);
    ScriptRunner& r = field.add(Trigger::NONE, {line(F::EXEC, 0, {called.key, 1}), mark(1)}, caller);
    r.Run();
    pass(r);
    EXPECT_EQ(called.state, State::Running);
    EXPECT_EQ(called.followChr, caller);
    EXPECT_EQ(called.selfChr(), caller);
    // The two runners are passed by hand in turn; four rounds cover the called script's wait of 2
    // and the caller's next line.
    for (int frame = 0; frame < 4; ++frame) {
        pass(r);
        pass(called);
    }
    EXPECT_EQ(marks(), (std::vector<int>{2, 1}));
}

// The first EXEC starts the runner by event GUID with wait flag 0, so mark 1 follows at once. The
// second finds it already running, and the third names no runner at all; neither may hold up its
// caller despite the wait flag.
TEST_F(Flow, ExecFindsAnEventsRunnerAndDoesNotWaitForOneAlreadyRunning) {
    auto* other = field.addCharacter(FakeScriptContext::event(Common::Guid::NewGuid()));
    ScriptRunner& called = field.add(Trigger::NONE, {{F::WAIT, 0, {5, 0}}}, other);
    EXPECT_EQ(run({line(F::EXEC, 0, {FakeScriptContext::of(other).event, 0}), mark(1)}), std::vector<int>{1});
    EXPECT_EQ(called.state, State::Running); // started through its event's GUID
    ranLines().clear();
    // Already running: the wait flag does not wait for it.
    EXPECT_EQ(run({line(F::EXEC, 0, {called.key, 1}), mark(1)}), std::vector<int>{1});
    ranLines().clear();
    EXPECT_EQ(run({line(F::EXEC, 0, {Common::Guid::NewGuid(), 1}), mark(1)}), std::vector<int>{1});
}

TEST_F(Flow, AWaitForAScriptThatGoesAwayEnds) {
    ScriptRunner& called = field.add(Trigger::NONE, {{F::WAIT, 0, {100, 0}}});
    ScriptRunner& r = field.add(Trigger::NONE, {line(F::EXEC, 0, {called.key, 1}), mark(1)});
    r.Run();
    pass(r);
    // The called script is never given a pass, so its wait cannot end and the caller has to stay
    // where it is.
    pass(r);
    EXPECT_TRUE(ranLines().empty());
    // Destroys the called runner, so the reference to it must not be used after this line. The
    // caller's wait ends because the key no longer finds a runner.
    field.unregisterScriptRunner(called.key);
    pass(r);
    EXPECT_EQ(marks(), std::vector<int>{1});
}

// An empty GUID addresses the scripts of the character that runs the command, so the sibling is
// affected while the runner on the hero is not. Any other GUID addresses a single script.
TEST_F(Flow, PauseAndResumeActOnOneScriptOrOnEveryScriptOfThisCharacter) {
    auto* chr = field.addCharacter(FakeScriptContext::event(Common::Guid::NewGuid()));
    ScriptRunner& sibling = field.add(Trigger::PARALLEL, {{F::WAIT, 0, {100, 0}}}, chr);
    ScriptRunner& elsewhere = field.add(Trigger::PARALLEL, {{F::WAIT, 0, {100, 0}}});
    sibling.Run();
    elsewhere.Run();
    run({line(F::PAUSE, 0, {Common::Guid{}})}, chr);
    EXPECT_EQ(sibling.state, State::Paused);
    EXPECT_EQ(elsewhere.state, State::Running);
    run({line(F::RESUME, 0, {Common::Guid{}})}, chr);
    EXPECT_EQ(sibling.state, State::Running);

    struct Case {
        F kind;
        State from, to;
    };
    for (const Case c :
         {Case{F::PAUSE, State::Running, State::Paused}, Case{F::PAUSE, State::DeepPaused, State::Paused},
          Case{F::PAUSE, State::Stopped, State::Stopped}, Case{F::RESUME, State::Paused, State::Running},
          Case{F::RESUME, State::DeepPaused, State::DeepPaused}}) {
        // The state is written directly so that each case has its own starting point. PAUSE turns
        // DeepPaused into Paused, RESUME does not lift DeepPaused, and a stopped script stays
        // stopped.
        elsewhere.state = c.from;
        run({line(c.kind, 0, {elsewhere.key})});
        EXPECT_EQ(elsewhere.state, c.to);
    }
    // Without attributes, or naming no runner: nothing.
    run({line(F::PAUSE), line(F::PAUSE, 0, {Common::Guid::NewGuid()}), line(F::RESUME)});
    EXPECT_EQ(sibling.state, State::Running);
}

// The first attribute selects the kind: 0 a switch, 1 a variable, 2 money. For a variable the
// third says whether the fourth is a constant (0) or a variable index (1), and the last is the
// comparison. With 10 on the left, comparison 2 holds against 10 but not 11, 4 holds against 9 but
// not 10, and 5 holds against 11. The row ending in 1, 2, 4 compares variable 1 with variable 2,
// 10 > 7.
TEST_F(Flow, IfConditionsCompareWithConstantsAndVariables) {
    Common::GameData::SystemData& data = field.systemData();
    data.SetSwitch(4, true);
    data.SetVariable(1, 10);
    data.SetVariable(2, 7);
    field.party().SetMoney(500);
    using V = std::vector<AttrValue>;
    struct Case {
        V attrs;
        bool holds;
    };
    const Case cases[] = {
        {V{0, 4, 0}, true},
        {V{0, 4, 1}, false},
        {V{0, 5, 0}, false},
        {V{0, 5, 1}, true},
        {V{1, 1, 0, 10, 0}, true},
        {V{1, 1, 0, 10, 1}, false},
        {V{1, 1, 0, 10, 2}, true},
        {V{1, 1, 0, 11, 2}, false},
        {V{1, 1, 0, 10, 3}, true},
        {V{1, 1, 0, 9, 4}, true},
        {V{1, 1, 0, 10, 4}, false},
        {V{1, 1, 0, 11, 5}, true},
        {V{1, 1, 0, 10, 6}, false},
        {V{1, 1, 1, 2, 4}, true},
        {V{1, 1, 1, 2, 0}, false},
        {V{1, 1, 7, 99, 4}, false},
        {V{1, 1, 7, 99, 0}, false},
        {V{2, 0, 500, 0}, true},
        {V{2, 0, 501, 5}, true},
        {V{9, 0, 0, 0}, true},
        {V{-1, 0, 1, 0}, false},
        {V{3, Common::Guid::NewGuid(), 0, 0, 0}, true},
        {V{4, Common::Guid::NewGuid(), 0}, false},
        {V{5, Common::Guid::NewGuid(), 1, 0, 1, 0}, false},
        {V{}, false},
    };
    for (const Case& c : cases) {
        auto script = makeScript(Trigger::NONE, {{F::IF, 0, c.attrs}});
        // The runner is built without being registered and is never run; it only gives FuncIf the
        // context and the command to judge.
        ScriptRunner r(&field, field.heroChr, script.get());
        EXPECT_EQ(Engine::FuncIf(r, r.command(0)), c.holds)
            << testing::PrintToString(c.attrs.size()) << " attrs, "
            << std::get<int>(c.attrs.empty() ? AttrValue{0} : c.attrs[0]);
    }
}

TEST_F(Flow, IfConditionsReadPartyMembersAndTheirStatus) {
    auto rom = std::make_unique<Common::Rom::Hero>();
    Common::Rom::Hero* heroRom = rom.get();
    // The GUID and the raw pointer are taken before the record moves into the catalog, because rom
    // is empty afterwards.
    const Common::Guid hero = rom->guId;
    field.catalog().addItem(std::move(rom), Common::Catalog::NEVER);
    Common::GameData::Hero* member = field.party().AddMember(heroRom);
    ASSERT_NE(member, nullptr);
    // The rows rest on these two values: at level 12, equality with 12 holds and "less than 12"
    // does not. The hero is poisoned, so the condition for status 0 holds while status 1 holds
    // only in its negated form. Status 7 and kind 11 are unknown and give false.
    member->level = 12;
    member->statusAilments = Common::GameData::Hero::StatusAilments::POISON;
    using V = std::vector<AttrValue>;
    struct Case {
        V attrs;
        bool holds;
    };
    const Case cases[] = {
        {V{4, hero, 0}, true},           {V{4, hero, 1}, false},           {V{5, hero, 0, 0, 0}, true},
        {V{5, hero, 0, 1, 0}, false},    {V{5, hero, 0, 1, 1}, true},      {V{5, hero, 0, 7, 0}, false},
        {V{5, hero, 1, 0, 12, 0}, true}, {V{5, hero, 1, 0, 12, 5}, false}, {V{5, hero, 11, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        auto script = makeScript(Trigger::NONE, {{F::IF, 0, c.attrs}});
        ScriptRunner r(&field, field.heroChr, script.get());
        EXPECT_EQ(Engine::FuncIf(r, r.command(0)), c.holds) << std::get<int>(c.attrs[2]);
    }
}

} // namespace
} // namespace Morva::Test
