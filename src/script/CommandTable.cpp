/*
 * Turns a script command's kind into a call of the handler registered for it. The first call of
 * commandTable() builds the table by letting the command groups add their rows; after that callers
 * get it by const reference. dispatch() falls back to notYet() for an empty row, and the memory of
 * what that has logged lives in sNotYetLogged, outside the table, until resetNotYetLogged() clears
 * it.
 */
#include "script/CommandTable.h"

#include "platform/Log.h"
#include "script/ScriptRunner.h"

#include <bitset>
#include <stdexcept>
#include <string>

namespace Morva::Engine {

namespace {

using Common::Rom::Script;

// The one range test for add, find, dispatch and notYet, which index the array or the bitset only
// with its result; -1 stands for a kind outside 0 to 91.
int indexOf(CommandTable::FuncType kind) {
    const auto i = static_cast<int>(kind);
    return i >= 0 && i < CommandTable::KIND_COUNT ? i : -1;
}

// The kinds the "not yet" handler has named in the log.
std::bitset<CommandTable::KIND_COUNT> sNotYetLogged;

// A kind whose handlers are still to be built: skipped like a blank line, named once a run.
CommandResult notYet(ScriptRunner&, Script::ConstCommand command) {
    const int i = indexOf(command.type);
    if (i >= 0 && !sNotYetLogged.test(static_cast<std::size_t>(i))) {
        sNotYetLogged.set(static_cast<std::size_t>(i));
        Platform::Log::warning("script command " + Script::Command::funcTypeName(command.type) +
                               " is not built yet; it is skipped");
    }
    return CommandResult::GoOn;
}

} // namespace

void CommandTable::add(FuncType kind, CommandHandler handler) {
    const int i = indexOf(kind);
    if (i < 0) throw std::logic_error("no command kind " + std::to_string(static_cast<int>(kind)));
    // A clash throws instead of letting a later group silently replace the handler, so the result
    // cannot depend on the order of registration.
    if (rows_[static_cast<std::size_t>(i)])
        throw std::logic_error("command " + Script::Command::funcTypeName(kind) + " already has a handler");
    rows_[static_cast<std::size_t>(i)] = handler;
}

CommandHandler CommandTable::find(FuncType kind) const {
    const int i = indexOf(kind);
    return i < 0 ? nullptr : rows_[static_cast<std::size_t>(i)];
}

CommandResult CommandTable::dispatch(ScriptRunner& runner, Script::ConstCommand command) const {
    if (indexOf(command.type) < 0) return CommandResult::GoOn;
    const CommandHandler handler = find(command.type);
    return handler ? handler(runner, command) : notYet(runner, command);
}

const CommandTable& commandTable() {
    static const CommandTable table = [] {
        CommandTable t;
        registerFlowCommands(t);
        registerPresentationCommands(t);
        registerDataCommands(t);
        registerMoveCommands(t);
        registerShopCommands(t);
        registerGameFlowCommands(t);
        return t;
    }();
    return table;
}

void resetNotYetLogged() {
    sNotYetLogged.reset();
}

} // namespace Morva::Engine
