#pragma once
// The field's message window, as far as the on-screen controller and the field read it today:
// its state. No message is shown yet, so it stays hidden.
#include <cstdint>

namespace Morva::Engine {

class MapScene;

class MessageWindow {
public:
    enum class WindowState : std::int32_t {
        SHOW_WINDOW = 0,
        SHOW_PAGEMARK = 1,
        HIDE_PAGEMARK = 2,
        HIDE_WINDOW = 3
    };

    // parent: the field scene that owns the window (not owned).
    explicit MessageWindow(MapScene* parent) : parent(parent) {}

    WindowState getWndowState() const { return windowState; }
    // True unless the window is hidden.
    bool isVisible() const { return windowState != WindowState::HIDE_WINDOW; }

    MapScene* parent;
    WindowState windowState = WindowState::HIDE_WINDOW;
};

} // namespace Morva::Engine
