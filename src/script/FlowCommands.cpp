// The flow-control commands: conditional blocks, loops, labels and jumps, the start, pause and
// resumption of other scripts, the end of the script and waits.
#include "data/gamedata/SystemData.h"
#include "script/CommandTable.h"
#include "script/IfConditions.h"
#include "script/ScriptRunner.h"

namespace Morva::Engine {

namespace {

using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using State = ScriptRunner::ScriptState;

CommandResult nothing(ScriptRunner&, Script::ConstCommand) {
    return CommandResult::GoOn;
}

CommandResult funcIf(ScriptRunner& r, Script::ConstCommand c) {
    if (!FuncIf(r, c)) r.SearchElseOrEndIf();
    return CommandResult::GoOn;
}

// An ELSE or BRANCH met in normal flow: the branch that ran is over; skip the others.
CommandResult skipOtherBranches(ScriptRunner& r, Script::ConstCommand) {
    r.SearchElseOrEndIf();
    return CommandResult::GoOn;
}

CommandResult loop(ScriptRunner& r, Script::ConstCommand) {
    r.stack.push_back(r.cur);
    return CommandResult::GoOn;
}

CommandResult endLoop(ScriptRunner& r, Script::ConstCommand) {
    if (!r.stack.empty()) r.cur = r.stack.back();
    return CommandResult::GoOn;
}

CommandResult breakLoop(ScriptRunner& r, Script::ConstCommand) {
    r.SearchEndLoop();
    return CommandResult::GoOn;
}

CommandResult label(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.size() == 1) r.PushLabel(c.attrList[0].GetInt(), r.stack, r.cur);
    return CommandResult::GoOn;
}

// Attribute 0: 0 for a label number in attribute 1, else attribute 1 names the variable that
// holds it.
CommandResult jump(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.size() != 2) return CommandResult::GoOn;
    const int number = c.attrList[1].GetInt();
    r.JumpLabel(c.attrList[0].GetInt() == 0 ? number
                                            : r.owner->systemData().GetVariable(number, r.eventGuid()));
    return CommandResult::GoOn;
}

// Starts another script for this event; with the wait flag, waits while it runs.
CommandResult exec(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.size() != 2) return CommandResult::GoOn;
    ScriptRunner* target = r.findRunner(c.attrList[0].GetGuid());
    if (!target) return CommandResult::GoOn;
    target->followChr = r.selfChr();
    if (target->Run() && c.attrList[1].GetInt() != 0) {
        r.waiter = [watched = target->watch()] {
            const ScriptRunner* t = *watched;
            return t && t->state == State::Running;
        };
    }
    return CommandResult::GoOn;
}

// The empty GUID pauses every other script of this character.
CommandResult pause(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    const Common::Guid guid = c.attrList[0].GetGuid();
    if (guid.isEmpty()) {
        r.owner->PauseAllScript(r.mapChr, &r, false);
    } else if (ScriptRunner* target = r.findRunner(guid)) {
        if (target->state == State::Running || target->state == State::DeepPaused)
            target->state = State::Paused;
    }
    return CommandResult::GoOn;
}

// The empty GUID resumes every script of this character.
CommandResult resume(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.empty()) return CommandResult::GoOn;
    const Common::Guid guid = c.attrList[0].GetGuid();
    if (guid.isEmpty()) {
        r.owner->ResumeAllScript(r.mapChr, false);
    } else if (ScriptRunner* target = r.findRunner(guid)) {
        if (target->state == State::Paused) target->state = State::Running;
    }
    return CommandResult::GoOn;
}

CommandResult end(ScriptRunner& r, Script::ConstCommand) {
    r.cur = r.commandCount();
    return CommandResult::GoOn;
}

// Attribute 0: the amount; attribute 1: 1 when it is in milliseconds, else frames. Each poll
// takes the frame's length off; the wait ends once nothing is left, so a wait of 0 still ends
// the pass.
CommandResult wait(ScriptRunner& r, Script::ConstCommand c) {
    if (c.attrList.size() != 2) return CommandResult::GoOn;
    const int amount = c.attrList[0].GetInt();
    float frames =
        c.attrList[1].GetInt() == 1 ? static_cast<float>(amount) * 60 / 1000 : static_cast<float>(amount);
    ScriptContext* context = r.owner;
    r.waiter = [context, frames]() mutable {
        frames -= context->getRelativeParam60FPS();
        return frames > 0;
    };
    return CommandResult::GoOn;
}

} // namespace

void registerFlowCommands(CommandTable& t) {
    t.add(FuncType::IF, funcIf);
    t.add(FuncType::ELSE, skipOtherBranches);
    t.add(FuncType::BRANCH, skipOtherBranches);
    t.add(FuncType::ENDIF, nothing);
    t.add(FuncType::BLANK, nothing);
    t.add(FuncType::FIELD, nothing);
    t.add(FuncType::LOOP, loop);
    t.add(FuncType::ENDLOOP, endLoop);
    t.add(FuncType::BREAK, breakLoop);
    t.add(FuncType::LABEL, label);
    t.add(FuncType::JUMP, jump);
    t.add(FuncType::EXEC, exec);
    t.add(FuncType::PAUSE, pause);
    t.add(FuncType::RESUME, resume);
    t.add(FuncType::END, end);
    t.add(FuncType::WAIT, wait);
}

} // namespace Morva::Engine
