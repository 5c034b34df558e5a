#pragma once
// What the engine shows while no game is playing: a dark background, two coloured panels, the
// name "Morva" and a line saying that no game is loaded, in English and Japanese.
#include "platform/Font.h"
#include "platform/GraphicsDevice.h"
#include "platform/Overlay.h"

#include <memory>
#include <string>

namespace Morva::App {

class StartScreen {
public:
    // gameName: what was mounted, or empty.
    explicit StartScreen(std::string gameName);
    void prepare(Platform::GraphicsDevice& device);
    void update(float elapsed) { time_ += elapsed; }
    void overlay(Platform::OverlayQueue& queue) const;

private:
    std::string gameName_;
    std::shared_ptr<Platform::Font> font_;
    float time_ = 0;
};

} // namespace Morva::App
