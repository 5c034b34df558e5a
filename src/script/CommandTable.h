#pragma once
// The dispatch of script commands: one row per command kind, each naming the handler that runs
// the command. Each group of commands (flow control today; data, movement and camera,
// presentation and game flow as they are built) registers its own rows in its own file. A kind
// without a row runs the "not yet" handler, which logs the kind once and goes on; a kind
// outside the list does nothing.
#include "data/rom/Script.h"

#include <array>

namespace Morva::Engine {

class ScriptRunner;

// What a handler tells the runner after running its command.
enum class CommandResult {
    // The runner advances to the next line and goes on, unless the command set a waiter.
    GoOn,
    // The command's lock is held (the lock test stepped cur back): the runner ends its pass,
    // and the same command runs again in the next one.
    RetryNextFrame,
    // The pass ends on this command, which runs again in the next pass; Update returns false.
    EndPass,
    // The same, but Update returns true, as at the end of a script.
    EndPassAsEnded,
};

using CommandHandler = CommandResult (*)(ScriptRunner& runner, Common::Rom::Script::ConstCommand command);

class CommandTable {
public:
    using FuncType = Common::Rom::Script::Command::FuncType;
    static constexpr int KIND_COUNT = 92;

    // A second row for one kind, or a kind outside 0..91, is a programming error
    // (std::logic_error).
    void add(FuncType kind, CommandHandler handler);
    // The kind's handler; null for a kind without a row or outside the list.
    CommandHandler find(FuncType kind) const;
    bool has(FuncType kind) const { return find(kind) != nullptr; }

    // Runs the command through its row: the "not yet" handler for a kind without one, nothing
    // (GoOn) for a kind outside the list.
    CommandResult dispatch(ScriptRunner& runner, Common::Rom::Script::ConstCommand command) const;

private:
    std::array<CommandHandler, KIND_COUNT> rows_{};
};

// The program's table, built on first use from every group's rows.
const CommandTable& commandTable();

// The groups' registrations, one per file.
void registerFlowCommands(CommandTable& table);
void registerPresentationCommands(CommandTable& table);
void registerDataCommands(CommandTable& table);
void registerMoveCommands(CommandTable& table);
void registerShopCommands(CommandTable& table);
void registerGameFlowCommands(CommandTable& table);

// Forgets which kinds the "not yet" handler has logged (the run-state reset).
void resetNotYetLogged();

} // namespace Morva::Engine
