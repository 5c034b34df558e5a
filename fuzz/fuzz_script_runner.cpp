// Runs arbitrary command lists through script runners on the fake field for a few frames: up to
// four scripts of any triggers, commands of any kind (and kinds beyond the list), indent and
// attribute lists of any length (GUID attributes name the other scripts, their events, the
// records the commands look up: two maps, an effect, a hero in the party, a picture, or
// nothing), on characters that are events or common events. Each frame schedules the runners as the field does, through what the field seam was
// told (exclusivity, the control lock); between frames the input pauses, resumes, retires,
// saves and restores, and finalizes runners, and asks the seam for what windows and transfers
// do: pausing and resuming a character's runners, exclusivity, a message that holds the player,
// a map change that drops the runners it does not keep. Every pass must keep within its time
// budget, measured on the fake clock; the control lock must never go below zero, and once every
// runner is finalized and every message closed nothing may hold it. The game-flow commands get a
// field whose battles end with any outcome (or run on, their closing effect playing), whose
// stages take steps to prepare, whose save screen closes, and two compiled-in routines; the field
// ends a finished battle itself, as its player step does, beside the commands' own ending.
#include "script/FakeScriptContext.h"

#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/resource/Sprite.h"
#include "data/rom/Effect.h"
#include "data/rom/Hero.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "platform/Log.h"
#include "script/ScriptHooks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Morva;
using Morva::Test::FakeScriptContext;

constexpr int SCRIPTS = 4;
constexpr int FRAMES = 30;
constexpr int MAX_COMMANDS = 64;
// Small, so that a looping script spends its budget quickly; ticks are clock reads.
constexpr int BUDGET = 400;
// The records the commands look up, after the scripts' and events' GUIDs in the pool.
constexpr int RECORDS = 6;
constexpr std::size_t POOL = 2 * SCRIPTS + RECORDS + 1;

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ == end_; }
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }

private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

Common::Guid numbered(std::uint8_t kind, std::uint8_t n) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[0] = kind;
    bytes[1] = n;
    bytes[15] = 1;
    return Common::Guid::fromBytes(bytes.data());
}

// Mostly small numbers, which hit label numbers, loop lines, variables and wait lengths.
std::int32_t number(Input& in) {
    const std::uint8_t b = in.byte();
    if (b < 200) return b % 110 - 5;
    return in.int32();
}

// Mostly short lists; any length up to 255 now and then, so that counted lists (options,
// follower entries, battle layouts) run past and short of their counts.
int attrCount(Input& in) {
    const std::uint8_t b = in.byte();
    return b < 224 ? b % 10 : in.byte();
}

void addAttrs(Test::Script::Command c, Input& in, const std::array<Common::Guid, POOL>& pool) {
    const int count = attrCount(in);
    for (int i = 0; i < count; ++i) {
        switch (in.byte() % 4) {
        case 0:
        case 1:
            c.pushAttr(number(in));
            break;
        case 2:
            c.pushAttr(pool[in.byte() % pool.size()]);
            break;
        default: {
            // Letters, line feeds and placeholder braces.
            const std::size_t length = in.byte() % 4;
            c.pushAttr(std::string(length, "a\n{"[in.byte() % 3]));
            break;
        }
        }
    }
}

bool checkPass(FakeScriptContext& field, Engine::ScriptRunner& r) {
    const std::int64_t before = field.ticks;
    // The pass may end with the runner removed; then its budget is not read.
    const auto alive = r.watch();
    const bool ended = r.Update();
    if (!*alive) return ended;
    // One read starts the pass and one precedes each command; the one that finds the budget
    // spent is the last. A sound effect restarts the budget (its loading is not counted), so
    // the reads are counted from the last restart.
    if (field.ticks - std::max(before, r.budgetStart()) > Engine::ScriptRunner::sTimeoutTick + 2) __builtin_trap();
    return ended;
}

using Engine::ScriptRunner;
using Trigger = Test::Script::Trigger;

// One frame as the field schedules it: the runners that take the interface (the first that is
// still running holds the later ones back; one that ends closes the pass), then the ones that
// move in parallel (only while none of those runs and the player is free), then the background
// ones. The exclusive runner filters the first and the last pass.
void fieldFrame(FakeScriptContext& field) {
    field.runTasks();
    std::vector<ScriptRunner*> order;
    for (const auto& r : field.runners)
        order.push_back(r.get());
    auto admitted = [&field](const ScriptRunner* r) {
        if (!field.isRegistered(r)) return false;
        if (!field.exclusiveRunner) return true;
        return (r == field.exclusiveRunner) != field.exclusiveInverse;
    };
    bool busy = false;
    for (ScriptRunner* r : order) {
        if (!admitted(r) || r->isParallelTriggers()) continue;
        if (checkPass(field, *r)) break;
        if (field.isRegistered(r) && r->state == ScriptRunner::ScriptState::Running) {
            busy = true;
            break;
        }
    }
    if (!busy && !field.playerLocked.isLocked())
        for (ScriptRunner* r : order)
            if (field.isRegistered(r) && r->Trigger() == Trigger::PARALLEL_MV) checkPass(field, *r);
    for (ScriptRunner* r : order)
        if (admitted(r) && (r->Trigger() == Trigger::NONE || r->Trigger() == Trigger::PARALLEL))
            checkPass(field, *r);
}

// A transfer as the field's map change treats the runners: the exclusive runner (for a common
// event, the runner of its caller) goes on until its script ends, the common events' runners
// stay, and the others are finalized and dropped; the interface and camera locks and the
// exclusivity are released.
void changeMap(FakeScriptContext& field) {
    ScriptRunner* keep = nullptr;
    if (ScriptRunner* ex = field.exclusiveRunner; ex && ex != &field.heldAll) {
        keep = ex;
        if (field.isCommonEvent(ex->mapChr)) {
            keep = nullptr;
            for (const auto& r : field.runners)
                if (r->mapChr && r->mapChr == ex->followChr) {
                    keep = r.get();
                    break;
                }
        }
    }
    std::vector<Common::Guid> dropped;
    for (const auto& r : field.runners) {
        if (r.get() == keep || field.isCommonEvent(r->mapChr)) continue;
        r->finalize();
        dropped.push_back(r->key);
    }
    for (const Common::Guid& key : dropped)
        field.unregisterScriptRunner(key);
    ScriptRunner::excludedScript = nullptr;
    ScriptRunner::cameraControlledScript = nullptr;
    if (keep) keep->removeTrigger = ScriptRunner::RemoveTrigger::ON_EXIT;
    field.ExclusionAllEvents(nullptr, false);
}

// The current map, which places the first script's event, and another map; an effect of a few
// frames with a target colour; a hero in the party; a picture whose file is not there.
void addRecords(FakeScriptContext& field, std::array<Common::Guid, POOL>& pool) {
    for (int i = 0; i < RECORDS; ++i)
        pool[static_cast<std::size_t>(2 * SCRIPTS + i)] = numbered(4, static_cast<std::uint8_t>(i));
    const auto at = [&pool](int i) { return pool[static_cast<std::size_t>(2 * SCRIPTS + i)]; };
    auto& here = field.addRecord<Common::Rom::Map>(at(0));
    Common::Rom::Map::EventRef placed;
    placed.guId = pool[SCRIPTS];
    here.addEvent(placed);
    field.mapGuid = here.guId;
    field.addRecord<Common::Rom::Map>(at(1));
    auto& effect = field.addRecord<Common::Rom::Effect>(at(2));
    effect.getFrameByTiming(0, true)->targetFlash = Common::Rom::Effect::FlashDef{};
    effect.getFrameByTiming(3, true);
    field.party().AddMember(&field.addRecord<Common::Rom::Hero>(at(3)));
    field.addRecord<Common::Resource::Sprite>(at(4)).path = "res/image/none.png";
    field.addRecord<Common::Rom::Monster>(at(5));
}

// The routines a script hook can name ("a", "aa" and "aaa" are what the input's texts spell): one
// that waits for a few polls, one without an update.
void addHooks() {
    auto polls = std::make_shared<int>(0);
    Engine::ScriptHooks::add("LUMO.a", {[polls](Engine::FieldSeam&) { *polls = 0; },
                                        [polls](Engine::FieldSeam&) { return ++*polls < 4; }});
    Engine::ScriptHooks::add("LUMO.aa", {[](Engine::FieldSeam&) {}, {}});
}

// What the battle and the save screen do between frames, from one input byte; then the field
// ends a finished battle whose effect has played, as its player step does.
void battleFrame(FakeScriptContext& field, std::uint8_t b) {
    // Running, won, lost and continued, escaped, revived; never the game over, which keeps the
    // control locked for good.
    static constexpr int outcomes[] = {1, 1, 2, 4, 5, 6};
    if (field.battleOutcome != 0) field.battleOutcome = outcomes[b % 6];
    field.battleEffectPolls = b / 6 % 3;
    field.stageDiffers = (b & 0x40) != 0;
    field.prepareSteps = b / 18 % 4;
    if (b & 0x80) field.saveScreenUp = false;
    if (field.inBattleMode && field.battleOutcome != 1 && field.battleEffectPolls == 0) field.leaveBattleMode();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
    Engine::ScriptRunner::resetStatics();
    Engine::ScriptRunner::sTimeoutTick = BUDGET;
    addHooks();
    Input in(data, size);
    {
        FakeScriptContext field;
        std::array<Common::Guid, POOL> pool{};
        for (int i = 0; i < SCRIPTS; ++i) {
            pool[static_cast<std::size_t>(i)] = numbered(1, static_cast<std::uint8_t>(i));
            pool[static_cast<std::size_t>(SCRIPTS + i)] = numbered(2, static_cast<std::uint8_t>(i));
        }
        addRecords(field, pool);
        pool[POOL - 1] = numbered(3, 0); // names nothing

        std::array<Common::Guid, SCRIPTS> keys{};
        for (int i = 0; i < SCRIPTS && !in.empty(); ++i) {
            auto script = std::make_unique<Test::Script>();
            script->guId = pool[static_cast<std::size_t>(i)];
            script->trigger = static_cast<Test::Script::Trigger>(in.byte() % 9);
            const int commands = in.byte() % MAX_COMMANDS;
            for (int k = 0; k < commands; ++k) {
                const std::uint8_t kind = in.byte();
                auto c = script->commands.add(static_cast<Test::FuncType>(kind % 96), in.byte() % 4);
                addAttrs(c, in, pool);
            }
            const std::uint8_t flags = in.byte();
            Engine::MapCharacter* chr = field.addCharacter(
                FakeScriptContext::event(pool[static_cast<std::size_t>(SCRIPTS + i)], (flags & 1) != 0));
            keys[static_cast<std::size_t>(i)] = script->guId;
            Engine::ScriptRunner& runner = field.add(std::move(script), chr);
            if (flags & 2) runner.Run();
        }

        Engine::FieldSeam& seam = field;
        Common::GameData::Event saved;
        int openMessages = 0;
        for (int frame = 0; frame < FRAMES; ++frame) {
            field.frameStep = static_cast<float>(in.byte() % 5);
            // What the player does: a key held, a choice made, a text entered.
            const std::uint8_t player = in.byte();
            field.keyDown = player % 8 - 1;
            field.choiceResult = player / 8 % 5 - 1;
            field.inputFinished = (player & 0x80) != 0;
            const std::uint8_t action = in.byte();
            const bool flag = (action & 0x40) != 0;
            Engine::ScriptRunner* target = field.GetScriptRunner(keys[action % SCRIPTS]);
            // What windows and transfers ask of the field.
            switch ((action >> 2) % 16) {
            case 8:
                if (target)
                    seam.PauseAllScript(target->mapChr, flag ? target : nullptr, (action & 0x80) != 0);
                break;
            case 9:
                if (target) seam.ResumeAllScript(target->mapChr, flag);
                break;
            case 10:
                seam.ExclusionAllEvents(target, flag);
                break;
            case 11:
                seam.ExclusionAllEvents();
                break;
            case 12:
                seam.PushMessage("", 0, 0);
                seam.LockControl();
                ++openMessages;
                break;
            case 13:
                if (openMessages > 0) {
                    seam.CloseMessageWindow();
                    seam.UnlockControl();
                    --openMessages;
                }
                break;
            case 14:
                changeMap(field);
                break;
            default:
                break;
            }
            // The transfer may have dropped it.
            target = field.GetScriptRunner(keys[action % SCRIPTS]);
            if (target) {
                switch ((action >> 2) % 16) {
                case 0:
                    target->Run();
                    break;
                case 1:
                    target->Pause((action & 0x40) != 0);
                    break;
                case 2:
                    target->Resume((action & 0x40) != 0);
                    break;
                case 3:
                    target->removeTrigger = Engine::ScriptRunner::RemoveTrigger::ON_EXIT;
                    break;
                case 4:
                    target->removeTrigger = Engine::ScriptRunner::RemoveTrigger::ON_COMPLETE_CURRENT_LINE;
                    break;
                case 5:
                    target->save(saved);
                    break;
                case 6:
                    target->load(saved);
                    break;
                case 7:
                    target->finalize();
                    break;
                default:
                    break;
                }
            }
            fieldFrame(field);
            battleFrame(field, in.byte());
            if (field.playerLocked.count() < 0) __builtin_trap();
        }
        for (const auto& r : field.runners)
            r->finalize();
        // A battle whose runner was stopped still ends, and gives the control back.
        field.battleOutcome = 2;
        field.leaveBattleMode();
        for (; openMessages > 0; --openMessages)
            seam.UnlockControl();
        if (field.playerLocked.count() != 0) __builtin_trap();
    }
    Engine::ScriptRunner::resetStatics();
    Engine::ScriptHooks::clear();
    Platform::Log::setSink({});
    return 0;
}
