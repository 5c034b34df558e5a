/*
 * Stores the clamped frame time: 0.1 s is kept as 1/15 s.
 */
#include "host/GameMain.h"

#include <algorithm>

namespace Morva::Engine {

float GameMain::sLastElapsed = GameMain::INITIAL_ELAPSED;

void GameMain::setElapsedTime(float elapsed) {
    sLastElapsed = std::min(elapsed, MAX_ELAPSED);
}

} // namespace Morva::Engine
