/*
 * Nested locks add up in one count, and each change logs it combined with the event flag.
 */
#include "script/PlayerControlLock.h"

#include "platform/Log.h"

#include <string>

namespace Morva::Engine {

void PlayerControlLock::lock() {
    ++count_;
    Platform::Log::info("lock   : " + std::to_string(value()));
}

void PlayerControlLock::unlock() {
    // Going down to -1 would make isLocked() true with no locker left.
    if (count_ == 0) {
        Platform::Log::error("unlock : the player's control is not locked; the count stays 0");
        return;
    }
    --count_;
    Platform::Log::info("unlock : " + std::to_string(value()));
}

} // namespace Morva::Engine
