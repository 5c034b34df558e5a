#pragma once
// A colour that blinks: it runs from the second colour to the first and back over 2 * time
// frames of 60 fps, for the cursors and highlights of the windows (time 30 blinks once a second).
#include "host/adapter/ColorValue.h"

#include <cstdint>

namespace Morva::Engine {

class Blinker {
public:
    using ColorValue = BrisalGfx::ColorValue;

    // Everything zero; setColor gives the colours and the period.
    Blinker() = default;
    // Shows a until the first update; the phase starts at 0.
    Blinker(ColorValue a, ColorValue b, std::int32_t t);

    // The same settings and nowColor = a; the phase keeps its value.
    void setColor(ColorValue a, ColorValue b, std::int32_t t);
    // Advances the phase by the frame's length in 60-fps frames and blends the colours: the
    // second colour at the start of a cycle, the first in its middle.
    void update();
    ColorValue getColor() const { return nowColor; }

    ColorValue fromColor;
    ColorValue toColor;
    ColorValue nowColor;
    // The half period in 60-fps frames.
    float time = 0;
    // The phase in frames, 0 .. 2 * time.
    float now = 0;
};

} // namespace Morva::Engine
