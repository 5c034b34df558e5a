/*
 * Executes one script's command list in passes, one per Update call. Run arms a stopped runner and
 * takes the control lock unless the trigger is a parallel one; Update then dispatches commands
 * until a handler ends the pass or sets a waiter, the time budget is spent, or the script ends and
 * endScript gives the lock back. Handlers steer by moving cur, while stack holds the lines of the
 * open loops and labels remembers where each label stands. Whatever stops a runner must give back
 * its control lock exactly once, and state is what tells whether it is still held.
 */
#include "script/ScriptRunner.h"

#include "data/gamedata/StartSettings.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/SpriteManager.h"
#include "platform/Log.h"
#include "script/CommandTable.h"

#include <chrono>
#include <cmath>
#include <string>

namespace Morva::Engine {

using Common::Rom::Script;
using Platform::Log;

// self_ is a shared cell holding this pointer; the destructor nulls it, so whoever keeps a copy of
// the cell can tell that the runner is gone.
ScriptRunner::ScriptRunner(ScriptContext* owner, MapCharacter* mapChr, Script* script)
    : mapChr(mapChr), script(script), owner(owner), self_(std::make_shared<ScriptRunner*>(this)) {
    if (script) key = script->guId;
}

ScriptRunner::~ScriptRunner() {
    // A lock must never name a runner that is gone; nobody else could release it.
    for (ScriptRunner** lock : {&dialoguePushedRunner, &excludedScript, &cameraControlledScript})
        if (*lock == this) *lock = nullptr;
    *self_ = nullptr;
}

// ---- Life ----

bool ScriptRunner::Run() {
    if (state != ScriptState::Stopped) return false;
    state = ScriptState::Running;
    // -1 marks a run that has not begun; the first Update turns it into a real line.
    cur = -1;
    waiter = nullptr;
    if (Trigger() == Script::Trigger::TALK && owner->showsCharacterGraphic(mapChr)) {
        if (MapCharacter* hero = owner->GetHero())
            owner->setDirection(mapChr, calcDir(hero, mapChr, false), false, false);
    }
    if (!isParallelTriggers()) owner->LockControl();
    if (sTrace) Log::info("script " + key.ToString() + " starts (" + (script ? script->name : "") + ")");
    return true;
}

// A trigger of NONE counts as parallel too. Run, endScript, finalize and load all ask here, so the
// answer must not change while a runner is active, or locks and unlocks no longer pair up.
bool ScriptRunner::isParallelTriggers() const {
    const Script::Trigger t = Trigger();
    return t == Script::Trigger::NONE || t == Script::Trigger::PARALLEL || t == Script::Trigger::PARALLEL_MV;
}

MapCharacter* ScriptRunner::selfChr() const {
    return owner->isCommonEvent(mapChr) ? followChr : mapChr;
}

// A manual pause outranks an automatic one: DeepPaused becomes Paused, and the automatic Resume
// then no longer wakes the runner. The reverse does not happen, as an automatic pause leaves
// Paused alone.
void ScriptRunner::Pause(bool callByAuto) {
    if (state == ScriptState::Running)
        state = callByAuto ? ScriptState::DeepPaused : ScriptState::Paused;
    else if (state == ScriptState::DeepPaused && !callByAuto)
        state = ScriptState::Paused;
}

void ScriptRunner::Resume(bool callByAuto) {
    if ((state == ScriptState::Paused && !callByAuto) || (state == ScriptState::DeepPaused && callByAuto))
        state = ScriptState::Running;
}

void ScriptRunner::finalize() {
    // A paused runner is stopped early too: it still holds its lock and its undo actions.
    if (state != ScriptState::Stopped) {
        if (!isParallelTriggers()) owner->UnlockControl();
        hideDialogueCharacters();
        runFinalizers();
    }
    // Outside the test above, because a script that ran to its end is already Stopped but may
    // still have a sound or effect loaded.
    unloadSound();
    unloadBattleEffect();
    state = ScriptState::Stopped;
}

// ---- The pass ----

bool ScriptRunner::Update() {
    return Update(commandTable());
}

bool ScriptRunner::Update(const CommandTable& table) {
    if (state != ScriptState::Running) return false;
    // cur moved on when the waiter was set, so once the wait is over this same pass continues with
    // the following line.
    if (waiter && waiter()) return false;
    const int count = commandCount();
    if (cur < 0) cur = removeTrigger != RemoveTrigger::NONE ? count : 0;
    // Consecutive dialogue lines keep the speaker pictures on screen.
    if (cur >= count || command(cur).type != FuncType::DIALOGUE) hideDialogueCharacters();

    passStart_ = now();
    // Cleared before the loop, so that a waiter seen after dispatch is one the handler has just
    // set.
    waiter = nullptr;
    for (;;) {
        if (isFinished() || removeTrigger == RemoveTrigger::ON_COMPLETE_CURRENT_LINE) return endScript();
        // Checked between commands only, so a single slow command can overrun the budget. cur is
        // kept, and the next pass resumes there.
        if (now() - passStart_ > sTimeoutTick) return false;
        // Only a handler that steps back from line 0 leaves the counter below it.
        if (cur < 0) cur = 0;
        curLine = cur;
        const Script::ConstCommand c = command(cur);
        if (sTrace)
            Log::info("script " + key.ToString() + " line " + std::to_string(cur) + ": " +
                      Script::Command::funcTypeName(c.type));
        const CommandResult result = table.dispatch(*this, c);
        // Both of these results leave cur exactly as the handler set it and read nothing more of
        // this runner.
        if (result == CommandResult::EndPass) return false;
        if (result == CommandResult::EndPassAsEnded) return true;
        ++cur;
        if (result == CommandResult::RetryNextFrame || waiter) return false;
    }
}

bool ScriptRunner::endScript() {
    if (!isParallelTriggers()) owner->UnlockControl();
    // Must come before Run, which refuses a runner that is not Stopped. On an AUTO_REPEAT restart
    // the unlock above is matched by the new lock in Run; PARALLEL takes no part in either.
    state = ScriptState::Stopped;
    if (removeTrigger == RemoveTrigger::NONE) {
        const Script::Trigger t = Trigger();
        if (t == Script::Trigger::AUTO_REPEAT || t == Script::Trigger::PARALLEL) {
            Run();
            return true;
        }
        return isFinished();
    }
    // With state already Stopped, finalize does not unlock a second time; it only unloads the
    // sound and the effect.
    finalize();
    const bool finished = isFinished();
    // The registry may destroy this runner: nothing of it is touched afterwards.
    ScriptContext* context = owner;
    const Common::Guid k = key;
    context->unregisterScriptRunner(k);
    return finished;
}

// ---- The locks ----

bool ScriptRunner::ScriptMutexLock(ScriptRunner*& lock) {
    // True means the lock was taken already and this runner did not get it, even when the holder
    // is this runner itself. False means it is now the holder.
    if (CheckScriptMutexLock(lock)) return true;
    lock = this;
    return false;
}

bool ScriptRunner::CheckScriptMutexLock(ScriptRunner*& lock) {
    if (!lock) return false;
    --cur;
    return true;
}

void ScriptRunner::ScriptMutexUnlock(ScriptRunner*& lock) {
    if (lock == this) lock = nullptr;
}

// ---- Block, loop and label moves ----

namespace {

// A LABEL line with exactly one integer attribute; its number, or none.
std::optional<int> labelNumber(Script::ConstCommand c) {
    if (c.type != Script::Command::FuncType::LABEL || c.attrList.size() != 1 ||
        c.attrList[0].type() != Script::Attr::ATTR_INT)
        return std::nullopt;
    return c.attrList[0].GetInt();
}

bool isLabelNumber(int n) {
    return n >= 0 && n < Script::MAX_LABEL;
}

} // namespace

// Comparing the indent skips the ELSE and ENDIF of nested blocks. Without a match cur ends up at
// the line count.
void ScriptRunner::SearchElseOrEndIf() {
    const int indent = curCommand().indent;
    const int count = commandCount();
    do {
        ++cur;
    } while (cur < count && !(command(cur).indent == indent &&
                              (command(cur).type == FuncType::ELSE || command(cur).type == FuncType::ENDIF)));
}

void ScriptRunner::SearchBranch(int b) {
    const int indent = curCommand().indent;
    const int count = commandCount();
    // The last line is not examined; a search that finds nothing comes to rest on it. A match
    // leaves cur just behind the BRANCH line, while an ENDIF leaves it on the ENDIF itself.
    for (; cur >= 0 && cur < count - 1; ++cur) {
        const Script::ConstCommand c = command(cur);
        if (c.indent != indent) continue;
        if (c.type == FuncType::ENDIF) return;
        if (c.type == FuncType::BRANCH && c.attrList.size() == 1 &&
            c.attrList[0].type() == Script::Attr::ATTR_INT && c.attrList[0].GetInt() == b) {
            ++cur;
            return;
        }
    }
}

void ScriptRunner::SearchEndLoop() {
    std::vector<int> copy = stack;
    const std::size_t depth = copy.size();
    if (depth == 0) return;
    const int count = commandCount();
    for (int i = cur + 1; i < count; ++i) {
        const Script::ConstCommand c = command(i);
        if (c.type == FuncType::LOOP) {
            copy.push_back(i);
        } else if (const std::optional<int> n = labelNumber(c)) {
            PushLabel(*n, copy, i);
        } else if (c.type == FuncType::ENDLOOP && !copy.empty()) {
            copy.pop_back();
            if (copy.size() == depth - 1) {
                stack = std::move(copy);
                cur = i;
                return;
            }
        }
    }
}

void ScriptRunner::PushLabel(int n, const std::vector<int>& loopStack, int line) {
    if (!isLabelNumber(n) || labels[static_cast<std::size_t>(n)]) return;
    std::vector<int> slot = loopStack;
    slot.push_back(line);
    labels[static_cast<std::size_t>(n)] = std::move(slot);
}

void ScriptRunner::JumpLabel(int n) {
    if (!isLabelNumber(n)) return;
    const std::optional<std::vector<int>>& slot = labels[static_cast<std::size_t>(n)];
    if (!slot) {
        // The search only looks ahead of cur, so a label further back is reachable only if its
        // slot was recorded earlier. If nothing is found, neither cur nor stack changes.
        SearchLabel(n);
        return;
    }
    // The slot always has at least the label's line, so dropping its last element is valid.
    // Restoring the stack lets a jump enter or leave loops with the right nesting.
    stack.assign(slot->begin(), slot->end() - 1);
    cur = slot->back();
}

void ScriptRunner::SearchLabel(int n) {
    if (!isLabelNumber(n)) return;
    std::vector<int> copy = stack;
    const int count = commandCount();
    for (int i = cur + 1; i < count; ++i) {
        const Script::ConstCommand c = command(i);
        if (c.type == FuncType::LOOP) {
            copy.push_back(i);
        } else if (c.type == FuncType::ENDLOOP) {
            if (!copy.empty()) copy.pop_back();
        } else if (labelNumber(c) == n) {
            PushLabel(n, copy, i);
            // The slot is now filled, so this call back into JumpLabel takes the jump and does not
            // search again.
            JumpLabel(n);
            return;
        }
    }
}

// Gives the direction chr must turn to face tgt, or to face away with reverse. With chr at (5, 2)
// and tgt at (3, 1), dx is 2 and dz is 1, so the answer is 2, toward -X. Equal distances go by z,
// and a shared cell gives 0.
int ScriptRunner::calcDir(const MapCharacter* tgt, const MapCharacter* chr, bool reverse) const {
    const ScriptContext::CellPosition t = owner->characterPosition(tgt);
    const ScriptContext::CellPosition c = owner->characterPosition(chr);
    float dx = c.x - t.x;
    float dz = c.z - t.z;
    if (reverse) {
        dx = -dx;
        dz = -dz;
    }
    if (std::fabs(dx) > std::fabs(dz)) return dx < 0 ? 3 : 2;
    return dz < 0 ? 1 : 0;
}

ScriptRunner* ScriptRunner::findRunner(const Common::Guid& guid) const {
    if (ScriptRunner* r = owner->GetScriptRunner(guid)) return r;
    return owner->GetEventScriptRunner(guid);
}

// ---- Clean-up ----

int ScriptRunner::addFinalizer(std::function<void()> action) {
    const int id = nextFinalizerId_++;
    finalizerQueue.push_back({id, std::move(action)});
    return id;
}

void ScriptRunner::executeFinalizer(int id) {
    for (auto it = finalizerQueue.begin(); it != finalizerQueue.end(); ++it) {
        if (it->id != id) continue;
        // Taken out of the queue before it runs, since the action may change the queue and
        // invalidate the iterator. An id no longer queued does nothing.
        Finalizer f = std::move(*it);
        finalizerQueue.erase(it);
        if (f.action) f.action();
        return;
    }
}

void ScriptRunner::hideDialogueCharacters() {
    // Update calls this on many passes; the test makes repeats harmless and leaves another
    // runner's pictures alone.
    if (dialoguePushedRunner != this) return;
    dialoguePushedRunner = nullptr;
    SpriteManager& sprites = owner->GetSpriteManager();
    const SpriteManager::ColorValue clear(255, 255, 255, 0);
    sprites.Move(SpriteManager::DIALOGUE_SPRITE_A, 100, 100, 15, clear, 160, 292);
    sprites.Move(SpriteManager::DIALOGUE_SPRITE_B, -100, 100, 15, clear, 800, 292);
}

void ScriptRunner::unloadSound() {
    if (loadedSeId == -1) return;
    // The sound service is process-wide: the task needs nothing of this runner or its field.
    owner->pushTask([id = loadedSeId] {
        // Returning true keeps the task queued, so the sound plays to its end before it is
        // unloaded.
        if (Audio::IsSePlaying(id)) return true;
        Audio::UnloadSound(id);
        return false;
    });
    loadedSeId = -1;
}

void ScriptRunner::unloadBattleEffect() {
    if (!efDrawer) return;
    // The closure owns the drawer and its own running total, so the effect outlives the runner
    // until the total reaches 10.
    owner->pushTask([drawer = std::move(efDrawer), elapsed = 0.0f]() mutable {
        elapsed += GameMain::getElapsedTime();
        if (elapsed < 10) return true;
        drawer.reset();
        return false;
    });
    efDrawer = nullptr;
}

// ---- Saved position ----

void ScriptRunner::save(Common::GameData::Event& e) const {
    e.scriptState = static_cast<std::int32_t>(state);
    // A copy: the runner's later loops must not change what was saved.
    e.scriptStack = stack;
    // The waiter is not saved. cur already stands behind a waiting command, so a loaded runner
    // goes on with the next line.
    e.scriptCur = cur;
}

void ScriptRunner::runFinalizers() {
    // Each leaves the queue before it runs, so that none runs twice even if it stops the runner
    // again.
    while (!finalizerQueue.empty()) {
        Finalizer f = std::move(finalizerQueue.front());
        finalizerQueue.pop_front();
        if (f.action) f.action();
    }
}

void ScriptRunner::load(const Common::GameData::Event& e) {
    // The saved position replaces the command in progress: its undo actions run (a lock it took
    // is given back) and its wait ends.
    runFinalizers();
    waiter = nullptr;
    const int count = commandCount();
    auto saved = static_cast<ScriptState>(e.scriptState);
    if (e.scriptState < 0 || e.scriptState > static_cast<std::int32_t>(ScriptState::DeepPaused)) {
        Log::error("script " + key.ToString() + ": saved state " + std::to_string(e.scriptState) +
                   " is unknown; the script stays stopped");
        saved = ScriptState::Stopped;
    }
    if (!isParallelTriggers()) {
        // Running or paused, a runner holds one lock until it stops.
        const bool held = state != ScriptState::Stopped;
        const bool holds = saved != ScriptState::Stopped;
        if (holds && !held)
            owner->LockControl();
        else if (held && !holds)
            owner->UnlockControl();
    }
    // Set directly, because Run would put cur back to -1 and take the lock a second time.
    state = saved;

    stack.clear();
    for (const std::int32_t line : e.scriptStack) {
        if (line >= 0 && line < count)
            stack.push_back(line);
        else
            Log::error("script " + key.ToString() + ": saved loop line " + std::to_string(line) +
                       " is outside the script; dropped");
    }
    cur = e.scriptCur;
    // Both ends are valid: -1 is not yet begun and count is behind the last line. With 10 lines, a
    // saved 14 becomes 10 and -3 becomes -1.
    if (cur < -1 || cur > count) {
        Log::error("script " + key.ToString() + ": saved line " + std::to_string(cur) +
                   " is outside the script");
        cur = cur < -1 ? -1 : count;
    }
}

// ---- Process-wide state ----

std::int64_t ScriptRunner::steadyTicks() {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    // One tick is 100 ns, so 10,000 make a millisecond. The steady clock does not jump when the
    // system time is changed, which keeps the pass budget reliable.
    return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Clears the three locks without telling their holders.
void ScriptRunner::resetStatics() {
    sTimeoutTick = DEFAULT_TIMEOUT;
    dialoguePushedRunner = nullptr;
    excludedScript = nullptr;
    cameraControlledScript = nullptr;
    sClock = nullptr;
    sTrace = false;
}

} // namespace Morva::Engine
