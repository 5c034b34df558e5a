// The scripts that the field runs for event pages that move by themselves.
#include "data/Util.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"

namespace Morva::Common {

using Rom::Script;
using FuncType = Script::Command::FuncType;
using StepKind = Script::Command::MoveType;

// Builds a loop whose every pass makes ten moves, eight of the kind picked from moveType and then
// two random ones, each handed on to addWait for its pause. With timing 0 that gives 22 commands,
// LOOP and ENDLOOP included; with timing 3 addWait adds nothing and 12 remain.
std::unique_ptr<Script> Util::createMoveScript(Rom::EventMoveType moveType, int timing,
                                               std::span<const std::int32_t> movingLimits,
                                               std::string_view motion) {
    auto script = std::make_unique<Script>();
    script->name = "AutoMove";
    script->trigger = Script::Trigger::PARALLEL_MV;
    // LOOP and ENDLOOP stand at indent 0 and the commands between them at 1, the same levels the
    // script loader recomputes from the block structure.
    script->commands.add(FuncType::LOOP, 0);

    StepKind kind = StepKind::UP;
    switch (moveType) {
    case Rom::EventMoveType::RANDOM:
        kind = StepKind::RANDOM;
        break;
    case Rom::EventMoveType::FOLLOW:
        kind = StepKind::FOLLOW;
        break;
    case Rom::EventMoveType::ESCAPE:
        kind = StepKind::ESCAPE;
        break;
    // A move type without a case here keeps UP.
    default:
        break;
    }
    for (int i = 0; i < 8; ++i) {
        addMove(*script, static_cast<int>(kind), movingLimits, motion);
        addWait(*script, timing);
    }
    // Then two random steps, whatever the move type.
    for (int i = 0; i < 2; ++i) {
        addMove(*script, static_cast<int>(StepKind::RANDOM), movingLimits, motion);
        addWait(*script, timing);
    }
    script->commands.add(FuncType::ENDLOOP, 0);
    return script;
}

// Appends one ROUTE_MOVE. The number of limits is not stored, so the place of motion shifts with
// it: third attribute without limits, fifth with two.
void Util::addMove(Script& script, int type, std::span<const std::int32_t> movingLimits,
                   std::string_view motion) {
    Script::Command move = script.commands.add(FuncType::ROUTE_MOVE, 1);
    move.pushAttr(static_cast<std::int32_t>(type));
    move.pushAttr(std::int32_t{1});
    for (std::int32_t limit : movingLimits)
        move.pushAttr(limit);
    move.pushAttr(motion);
}

// The higher the timing, the shorter the pause: -3 waits 120, 0 waits 60, 2 waits 15. Values
// outside -3 to 3 wait 30, like timing 1.
void Util::addWait(Script& script, int timing) {
    int frames;
    switch (timing) {
    case -3:
        frames = 120;
        break;
    case -2:
        frames = 100;
        break;
    case -1:
        frames = 80;
        break;
    case 0:
        frames = 60;
        break;
    case 1:
        frames = 30;
        break;
    case 2:
        frames = 15;
        break;
    case 3:
        return; // as fast as the event can walk
    default:
        frames = 30;
        break;
    }
    Script::Command wait = script.commands.add(FuncType::WAIT, 1);
    wait.pushAttr(std::int32_t{frames});
    wait.pushAttr(std::int32_t{0});
}

} // namespace Morva::Common
