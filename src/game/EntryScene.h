#pragma once
// The scene "Entry" that the program starts: the root objects the scene bridge looks up by name
// ("MapScene", "BattleScene", "Sound", "Template", "Main Camera", which carries the main camera),
// the sun "Directional Light" and the object "Entry" with the entry object. Also the host's frame
// order around it, shared by the program and the tests.
#include "game/Boot.h"

#include <memory>

namespace Morva::Platform {
class OverlayQueue;
class RenderTarget;
class Texture;
}

namespace Morva::Host {

// Adds "Entry" to the main scene manager's build list and loads it as the only scene; the entry
// object starts in the next frame's update.
void loadEntryScene(BootOptions boot);

// The update half of one host frame: the sound device's time (when it mixes only when asked),
// components (the entry object among them), then routines.
void updateFrame(float elapsed);
// The 3D pass: what the scenes' cameras see, into `target` (a camera with a target of its own
// draws there).
void drawFrame(const Platform::RenderTarget& target);
// What the main camera alone sees, drawn now into a texture of the given size (the freeze frame
// of a scene change); null without a device or a main camera.
std::shared_ptr<Platform::Texture> captureMainCamera(int width, int height);
// The painting overlay pass into `queue` for an output of the given size.
void overlayFrame(Platform::OverlayQueue& queue, int outputWidth, int outputHeight);
// The end of a host frame: end-of-frame routine steps, then what was destroyed is released.
void endFrame();

} // namespace Morva::Host
