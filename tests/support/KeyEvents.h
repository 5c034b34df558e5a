#pragma once
// A key pressed or let go through the input devices, as the host hands a keyboard event on.
#include "platform/InputDevices.h"

#include <string>

namespace Morva::Test {

inline void applyKey(const std::string& name, bool down) {
    Platform::InputEvent e;
    e.device = Platform::InputEvent::Device::Key;
    e.state = down ? Platform::InputEvent::State::Down : Platform::InputEvent::State::Up;
    e.name = name;
    Platform::InputDevices::apply(e);
}

} // namespace Morva::Test
