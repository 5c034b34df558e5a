#pragma once
// The demo's event scripts written as rows: one line per command, its attributes in the
// interpreter's order, and the event-page condition on a game-wide switch.
#include "data/rom/Event.h"
#include "data/rom/Script.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Demo {

// One attribute of a command line.
struct Arg {
    enum class Kind { INT, TEXT, ID, NONE } kind;
    std::int32_t number = 0;
    std::string text;
};
inline Arg num(std::int32_t v) {
    return {Arg::Kind::INT, v, {}};
}
inline Arg text(std::string s) {
    return {Arg::Kind::TEXT, 0, std::move(s)};
}
// A GUID attribute naming the demo record of that id.
inline Arg ref(int id) {
    return {Arg::Kind::ID, id, {}};
}
// A GUID attribute that names no record.
inline Arg noRecord() {
    return {Arg::Kind::NONE, 0, {}};
}

struct Line {
    Common::Rom::Script::Command::FuncType type;
    std::vector<Arg> args;
};

// A script of the lines; the indents follow from the blocks (the reader recomputes them too).
std::unique_ptr<Common::Rom::Script> makeScript(int id, const std::string& name, Common::Rom::Script::Trigger trigger,
                                                const std::vector<Line>& lines);

// The page condition "the game-wide switch is on".
Common::Rom::Event::Condition switchOnCondition(std::int32_t index);

} // namespace Morva::Demo
