/*
 * Keeps the scale in one function-local static that both accessors share.
 */
#include "platform/GameTime.h"

#include "platform/Log.h"

#include <cmath>
#include <string>

namespace Morva::Platform {
namespace {

float& scaleValue() {
    static float scale = 1.0f;
    return scale;
}

} // namespace

float GameTime::timeScale() {
    return scaleValue();
}

void GameTime::setTimeScale(float scale) {
    // NaN fails every ordered comparison, so the sign test alone would accept it.
    if (!std::isfinite(scale) || scale < 0) {
        Log::error("game time: refused time scale " + std::to_string(scale));
        return;
    }
    scaleValue() = scale;
}

} // namespace Morva::Platform
