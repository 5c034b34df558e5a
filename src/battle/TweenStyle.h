#pragma once
#include <cstdint>

namespace Morva::Engine {

// What a tween does at the end of each pass.
enum class TweenStyle : std::int32_t {
    Liner = 0,    // the next pass starts again from the start value
    PingPong = 1, // start and end are exchanged, so the next pass runs back
};

} // namespace Morva::Engine
