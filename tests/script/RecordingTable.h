#pragma once
// A command table for tests: the program's flow-control rows, plus two kinds of our own that
// show what ran: MESSAGE records its line and its first attribute, CHOICES takes the exclusive
// interface lock (retrying while another runner holds it) and records its line as well.
#include "script/CommandTable.h"
#include "script/FakeScriptContext.h"
#include "script/ScriptRunner.h"

#include <vector>

namespace Morva::Test {

struct Ran {
    const Engine::ScriptRunner* runner;
    int line;
    int mark;
    friend bool operator==(const Ran&, const Ran&) = default;
};

inline std::vector<Ran>& ranLines() {
    static std::vector<Ran> lines;
    return lines;
}

// The marks of the MESSAGE lines that ran, in order.
inline std::vector<int> marks() {
    std::vector<int> m;
    for (const Ran& r : ranLines())
        m.push_back(r.mark);
    return m;
}

inline const Engine::CommandTable& recordingTable() {
    using Engine::CommandResult;
    static const Engine::CommandTable table = [] {
        Engine::CommandTable t;
        Engine::registerFlowCommands(t);
        t.add(FuncType::MESSAGE, [](ScriptRunner& r, Script::ConstCommand c) {
            ranLines().push_back({&r, r.cur, c.attrList[0].GetInt()});
            return CommandResult::GoOn;
        });
        t.add(FuncType::CHOICES, [](ScriptRunner& r, Script::ConstCommand c) {
            if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
            ranLines().push_back({&r, r.cur, c.attrList[0].GetInt()});
            return CommandResult::GoOn;
        });
        return t;
    }();
    return table;
}

// One pass through the recording table.
inline bool pass(ScriptRunner& r) {
    return r.Update(recordingTable());
}

// A MESSAGE line that records mark when it runs.
inline Line mark(int m, int indent = 0) {
    return {FuncType::MESSAGE, indent, {m}};
}

} // namespace Morva::Test
