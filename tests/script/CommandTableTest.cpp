// The command table: one row per kind, every kind with its row, and the "not yet" handler for
// kinds a table has no row for; and the player's control lock that runners take.
#include "script/FakeScriptContext.h"

#include "platform/Log.h"
#include "script/CommandTable.h"
#include "script/PlayerControlLock.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::CommandResult;
using Engine::CommandTable;

// A handler for tests that look only at registration; what it does when run is of no interest to
// them.
CommandResult goOn(ScriptRunner&, Script::ConstCommand) {
    return CommandResult::GoOn;
}

TEST(CommandTable, EveryFlowKindHasItsRowAndASecondRegistrationIsAnError) {
    const CommandTable& table = Engine::commandTable();
    for (const FuncType kind :
         {FuncType::IF, FuncType::LOOP, FuncType::LABEL, FuncType::JUMP, FuncType::BREAK, FuncType::EXEC,
          FuncType::PAUSE, FuncType::RESUME, FuncType::END, FuncType::WAIT, FuncType::FIELD, FuncType::ELSE,
          FuncType::ENDIF, FuncType::ENDLOOP, FuncType::BRANCH, FuncType::BLANK})
        EXPECT_TRUE(table.has(kind)) << Script::Command::funcTypeName(kind);

    // A table of its own, so the refused registrations leave the shared one untouched.
    CommandTable t;
    t.add(FuncType::MESSAGE, goOn);
    EXPECT_THROW(t.add(FuncType::MESSAGE, goOn), std::logic_error);
    // Numbers outside the range of kinds are refused with the same error as a duplicate, at either
    // end of the range.
    EXPECT_THROW(t.add(static_cast<FuncType>(92), goOn), std::logic_error);
    EXPECT_THROW(t.add(static_cast<FuncType>(-1), goOn), std::logic_error);
    CommandTable flow;
    Engine::registerFlowCommands(flow);
    // Registering the whole group again fails as well, since its kinds already have their rows.
    EXPECT_THROW(Engine::registerFlowCommands(flow), std::logic_error);
}

TEST(CommandTable, EveryKindHasItsRow) {
    // Goes through the numbers instead of a list of names, so a kind added later without a handler
    // fails here with no change to the test.
    for (int kind = 0; kind < CommandTable::KIND_COUNT; ++kind)
        EXPECT_TRUE(Engine::commandTable().has(static_cast<FuncType>(kind)))
            << Script::Command::funcTypeName(static_cast<FuncType>(kind));
}

TEST(CommandTable, AKindNotBuiltYetIsLoggedOnceAndSkippedAndAnUnknownKindIsSkipped) {
    std::vector<std::string> warnings;
    // The sink writes to a local vector and has to be taken off again before that vector goes out
    // of scope.
    Platform::Log::setSink([&](Platform::LogLevel level, std::string_view m) {
        if (level == Platform::LogLevel::Warning) warnings.emplace_back(m);
    });
    // What has been logged is remembered beyond a single runner, so an earlier warning about SAVE
    // would otherwise swallow the one expected here.
    Engine::resetNotYetLogged();
    // A table with the flow rows only: every other kind is "not yet" there.
    CommandTable flowOnly;
    Engine::registerFlowCommands(flowOnly);
    FakeScriptContext field;
    ScriptRunner& r = field.add(Script::Trigger::NONE, {{FuncType::SAVE, 0, {}},
                                                        {FuncType::SAVE, 0, {}},
                                                        {static_cast<FuncType>(92), 0, {}},
                                                        {static_cast<FuncType>(-3), 0, {}},
                                                        {FuncType::SW_MENU, 0, {}}});
    r.Run();
    // None of the five lines makes the runner wait: one pass skips them all and reaches the end.
    EXPECT_TRUE(r.Update(flowOnly));
    EXPECT_EQ(r.state, State::Stopped);
    // The second run meets the same kinds again and must add no warning, which leaves one for SAVE
    // and one for SW_MENU. The numbers 92 and -3 give none.
    r.Run();
    r.Update(flowOnly);
    Platform::Log::setSink({});
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("SAVE"), std::string::npos);
    EXPECT_NE(warnings[1].find("SW_MENU"), std::string::npos);
}

TEST(PlayerControlLock, KeepsTheEventFlagApartFromTheCountAndRefusesAnExtraUnlock) {
    std::vector<std::string> lines;
    Platform::Log::setSink([&](Platform::LogLevel level, std::string_view m) {
        lines.push_back((level == Platform::LogLevel::Error ? "error " : "") + std::string(m));
    });
    Engine::PlayerControlLock lock;
    lock.lock();
    lock.setLockedByEvent(true);
    // The event flag adds 65536 to the count, so one lock and the flag together read 65537, and
    // 65536 is left after the unlock.
    EXPECT_EQ(lock.value(), 65537);
    lock.unlock();
    EXPECT_EQ(lock.value(), 65536);
    EXPECT_TRUE(lock.isLocked());
    lock.unlock(); // one more than was locked
    EXPECT_EQ(lock.count(), 0);
    EXPECT_EQ(lock.value(), 65536);
    lock.setLockedByEvent(false);
    EXPECT_FALSE(lock.isLocked());
    lock.lock();
    // The refused unlock did not push the count below zero; otherwise this lock would bring it
    // back to 0 instead of 1.
    EXPECT_EQ(lock.value(), 1);
    Platform::Log::setSink({});
    // The event flag is changed without a log line, so the two calls that set and clear it do not
    // appear. The logged number is the combined value, not the count.
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "lock   : 1", "unlock : 65536",
                  "error unlock : the player's control is not locked; the count stays 0", "lock   : 1"}));
}

} // namespace
} // namespace Morva::Test
