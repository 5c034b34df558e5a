#pragma once
// One running instance of an event script for one map character. The field scene creates the
// runners, keeps them in its registry under the script's GUID, starts them on their trigger and
// calls Update once per frame. A pass runs commands one after another until a command has to
// wait, the script ends or the frame's time budget is spent; later passes resume there.
//
// Blocks are expressed by the commands' indentation; loops by a stack of the LOOP lines
// entered; labels are recorded on their first visit. Three process-wide locks let one runner
// at a time own the message and menu interface, the dialogue pictures and the camera.
//
// Sections: states and constants; life (and the pass); the locks; block, loop and label moves;
// clean-up; saved position; helpers for the handlers; fields; process-wide state.
#include "data/Guid.h"
#include "data/rom/Script.h"
#include "script/ScriptContext.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Morva::Common::GameData {
class Event;
}

namespace Morva::Engine {

class CommandTable;
class EffectDrawer;
class MapCharacter;

class ScriptRunner {
public:
    using Script = Common::Rom::Script;
    using FuncType = Script::Command::FuncType;

    // ---- States and constants ----

    enum class ScriptState : std::int32_t { Stopped = 0, Paused = 1, Running = 2, DeepPaused = 3 };
    enum class RemoveTrigger : std::int32_t { NONE = 0, ON_EXIT = 1, ON_COMPLETE_CURRENT_LINE = 2 };

    static constexpr int DEFAULT_TIMEOUT = 300000;
    static constexpr int INITIAL_TIMEOUT = 50000000;
    static constexpr int HUNDRED_NS_TO_MS = 10000;
    static constexpr int COND_EQUAL = 0;
    static constexpr int COND_NOT_EQUAL = 1;

    // ---- Life ----

    // A Stopped runner of script for mapChr; key is the script's GUID (empty without a script).
    // owner, mapChr and script are not owned and must outlive the runner.
    ScriptRunner(ScriptContext* owner, MapCharacter* mapChr, Script* script);
    // Releases the locks this runner holds, and ends the waits of runners that wait for it.
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Starts a Stopped runner from its first command: a TALK script turns its character toward
    // the hero, and a script of a trigger that is not parallel locks the player's control once.
    // False, with nothing changed, in any other state.
    bool Run();
    // One pass. True when the script came to its end in it (also when a repeating script then
    // restarted, or a command ended the pass as an end); false when not running, still
    // waiting, out of time, or a command left a waiter or must be retried.
    bool Update();
    // The same pass through another command table (tests).
    bool Update(const CommandTable& table);
    // Stops the runner for good: when Running or paused, unlocks the control (not parallel
    // triggers), hides the dialogue pictures and runs every queued finalizer; always releases its
    // sound and effect player. The state becomes Stopped.
    void finalize();
    // Running becomes DeepPaused (automatic) or Paused (by hand); DeepPaused becomes Paused by
    // hand. Resume: Paused runs again only by hand, DeepPaused only automatically.
    void Pause(bool callByAuto);
    void Resume(bool callByAuto);

    Script::Trigger Trigger() const { return script ? script->trigger : Script::Trigger::NONE; }
    // NONE, PARALLEL and PARALLEL_MV: such runners never lock or unlock the player's control.
    bool isParallelTriggers() const;
    // The program counter is at or past the end and no waiter is set.
    bool isFinished() const { return cur >= commandCount() && !waiter; }
    // The character that commands about "this event" act on: followChr for a common event.
    MapCharacter* selfChr() const;

    // ---- The locks ----

    // When the lock is held (by any runner, this one included), steps cur back by one and
    // returns true: the handler then returns RetryNextFrame and the command runs again in the
    // next pass. Otherwise takes the lock and returns false.
    bool ScriptMutexLock(ScriptRunner*& lock);
    // The same test without taking the lock.
    bool CheckScriptMutexLock(ScriptRunner*& lock);
    // Releases the lock when this runner holds it.
    void ScriptMutexUnlock(ScriptRunner*& lock);

    // ---- Block, loop and label moves ----

    // From curCommand's line, moves cur to the next ELSE or ENDIF of its indent, or to the end.
    void SearchElseOrEndIf();
    // After a choice of option b > 0 (cur on the line after the CHOICES command, curCommand
    // still it): moves cur past that option's BRANCH, or onto the block's ENDIF.
    void SearchBranch(int b);
    // BREAK: moves cur to the ENDLOOP that closes the innermost loop; nothing without one.
    void SearchEndLoop();
    // Records label n at line with a copy of loopStack (first visit only; n outside 0..99 does
    // nothing).
    void PushLabel(int n, const std::vector<int>& loopStack, int line);
    // Jumps to label n (recorded, or searched after cur); nothing when not found.
    void JumpLabel(int n);
    void SearchLabel(int n);
    // The direction in which chr faces tgt (reverse: away from it); ties take the Z axis.
    int calcDir(const MapCharacter* tgt, const MapCharacter* chr, bool reverse) const;

    // ---- Clean-up ----

    // Queues an undo action; the number names it for executeFinalizer.
    int addFinalizer(std::function<void()> action);
    // Runs the action and removes it when it is still queued; otherwise nothing. A command that
    // completes normally calls this for its own finalizer, so that each runs exactly once.
    void executeFinalizer(int id);
    // Releases the dialogue lock when this runner holds it, moving the speaker pictures out.
    void hideDialogueCharacters();
    // Queues the release of the loaded sound effect once it has stopped playing.
    void unloadSound();
    // Queues the release of the effect player 10 seconds later.
    void unloadBattleEffect();

    // ---- Saved position ----

    // Writes state, a copy of the loop stack and cur into the event's saved record.
    void save(Common::GameData::Event& e) const;
    // Ends the command in progress (its undo actions run, its wait is dropped), then restores
    // them, first locking or unlocking the control as the state changes between
    // stopped and not stopped (not parallel triggers). A state, line or loop line that does not
    // fit the script is logged and replaced: an unknown state by Stopped, cur held to -1..the
    // command count, loop lines outside the script dropped.
    void load(const Common::GameData::Event& e);

    // ---- Helpers for the handlers ----

    int commandCount() const { return script ? static_cast<int>(script->commands.size()) : 0; }
    Script::ConstCommand command(int line) const {
        return std::as_const(script->commands)[static_cast<std::size_t>(line)];
    }
    // The command being dispatched, or the last one dispatched; only valid once one has been.
    Script::ConstCommand curCommand() const { return command(curLine); }
    // The event under whose GUID event-local switches and variables are read and written.
    Common::Guid eventGuid() const { return owner->eventGuidOf(mapChr); }
    // The registered runner of a script key, else the runner of the event with that GUID.
    ScriptRunner* findRunner(const Common::Guid& guid) const;
    // A reference that reads null once this runner is destroyed, for waits on other runners.
    std::shared_ptr<ScriptRunner* const> watch() const { return self_; }
    // The pass's time budget counts from now on (after work that should not count, as loading a
    // sound).
    void restartBudget() { passStart_ = now(); }
    // The clock reading the pass's budget counts from (its start, or the last restart).
    std::int64_t budgetStart() const { return passStart_; }

    // ---- Fields ----

    MapCharacter* mapChr;
    MapCharacter* followChr = nullptr;
    Script* script;
    ScriptContext* owner;
    ScriptState state = ScriptState::Stopped;
    // The LOOP lines entered, innermost last.
    std::vector<int> stack;
    // The program counter; -1 after Run until the first pass.
    int cur = -1;
    // Slot n: the loop stack at label n with the label's line on top, once recorded.
    std::array<std::optional<std::vector<int>>, Script::MAX_LABEL> labels;
    // Polled at the start of each pass while set: true means the command is still waiting.
    std::function<bool()> waiter;
    // Undo actions of commands whose effect must be completed if the runner stops early.
    struct Finalizer {
        int id;
        std::function<void()> action;
    };
    std::deque<Finalizer> finalizerQueue;
    // The line of curCommand; -1 before the first dispatch.
    int curLine = -1;
    int loadedSeId = -1;
    // Shared with the task that releases it; its deleter finalizes the player.
    std::shared_ptr<EffectDrawer> efDrawer;
    RemoveTrigger removeTrigger = RemoveTrigger::NONE;
    Common::Guid key;

    // ---- Process-wide state ----

    // The time budget of one pass, in 100-ns ticks.
    static inline int sTimeoutTick = DEFAULT_TIMEOUT;
    static inline ScriptRunner* dialoguePushedRunner = nullptr;
    static inline ScriptRunner* excludedScript = nullptr;
    static inline ScriptRunner* cameraControlledScript = nullptr;
    // The clock the budget is measured with, in 100-ns ticks; the steady clock unless a test
    // sets another.
    static inline std::function<std::int64_t()> sClock;
    // Each dispatched command is written to the log.
    static inline bool sTrace = false;
    // The steady clock in 100-ns ticks.
    static std::int64_t steadyTicks();
    static std::int64_t now() { return sClock ? sClock() : steadyTicks(); }
    // Back to how a run starts: the default budget, no lock held, the steady clock, no trace.
    static void resetStatics();

private:
    // The end of the script (the pass's last step).
    bool endScript();
    // Runs every queued undo action once, in queue order, and empties the queue.
    void runFinalizers();

    std::shared_ptr<ScriptRunner*> self_;
    int nextFinalizerId_ = 0;
    // When the current pass's budget started counting.
    std::int64_t passStart_ = 0;
};

} // namespace Morva::Engine
