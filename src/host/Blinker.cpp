#include "host/Blinker.h"

#include "host/FrameStep.h"

namespace Morva::Engine {

namespace {
std::uint8_t blend(float w, std::uint8_t from, std::uint8_t to) {
    // w stays within 0..1 for a phase within the period, so the sum stays a byte.
    const float v = w * float(from) + (1 - w) * float(to);
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return std::uint8_t(v);
}
} // namespace

Blinker::Blinker(ColorValue a, ColorValue b, std::int32_t t) {
    setColor(a, b, t);
}

void Blinker::setColor(ColorValue a, ColorValue b, std::int32_t t) {
    fromColor = nowColor = a;
    toColor = b;
    time = float(t);
}

void Blinker::update() {
    // A blinker without a period (one updated before its colours are set) has no cycle to run
    // through: it shows its first colour.
    if (!(time > 0)) {
        nowColor = fromColor;
        return;
    }
    now += FrameStep::relative60FPS();
    if (now > 2 * time) now -= 2 * time;
    const float w = now < time ? now / time : 1 - (now - time) / time;
    nowColor = ColorValue(blend(w, fromColor.r, toColor.r), blend(w, fromColor.g, toColor.g),
                          blend(w, fromColor.b, toColor.b), blend(w, fromColor.a, toColor.a));
}

} // namespace Morva::Engine
