#pragma once
// The toast: a short note in the middle of the screen that opens over 12 frames, stays 60
// frames (or until decide or cancel) and closes by itself. Dismissed while opening, it shrinks
// back from the size it has reached. Main thread only.
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <string>

namespace Morva::Engine {

class MapScene;

class ToastWindow {
public:
    using Vector2 = BrisalMath::Vector2;

    static constexpr int DEFAULT_VIEWTIME = 60;

    enum class WindowState : std::int32_t {
        OPENING_WINDOW = 0,
        SHOW_WINDOW = 1,
        CLOSING_WINDOW = 2,
        HIDE_WINDOW = 3
    };

    // parent: the field scene (not owned; may be null).
    explicit ToastWindow(MapScene* parent = nullptr) : parent(parent) {}

    // The frame skin (record not owned; null for none); the toast stands in the screen's middle.
    void Initialize(Common::Resource::Window* winRes, int winImgId);
    // Opens with the text, sized to it.
    void show(const std::string& str);
    void Update();
    void Draw();
    bool isVisible() const { return windowState != WindowState::HIDE_WINDOW; }

    MapScene* parent = nullptr;
    WindowDrawer window;
    TextDrawer textDrawer{1};
    Vector2 windowPos;
    Vector2 windowSize;
    Vector2 maxWindowSize;
    Vector2 textOffset;
    WindowState windowState = WindowState::HIDE_WINDOW;
    float frame = 0;
    std::string text;
    std::int32_t viewTime = DEFAULT_VIEWTIME;
};

} // namespace Morva::Engine
