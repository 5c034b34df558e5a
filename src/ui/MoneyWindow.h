#pragma once
// The field's money window: a strip in the top-right corner with the party's money and the
// currency's name, opened and closed over 12 frames. Main thread only.
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/WindowDrawer.h"
#include "ui/WindowOwner.h"

#include <cstdint>
#include <memory>

namespace Morva::Engine {

class MapScene;

class MoneyWindow {
public:
    using Vector2 = BrisalMath::Vector2;

    static constexpr int WINDOW_WIDTH = 200;
    static constexpr int WINDOW_HEIGHT = 32;
    static constexpr int TEXT_OFFSET = 8;

    enum class WindowState : std::int32_t {
        OPENING_WINDOW = 0,
        SHOW_WINDOW = 1,
        CLOSING_WINDOW = 2,
        HIDE_WINDOW = 3
    };

    // The window of a field scene (not owned; null for none): the party's money.
    explicit MoneyWindow(MapScene* parent);
    // The window of another owner (not owned).
    explicit MoneyWindow(EventWindowOwner* owner);
    MoneyWindow(const MoneyWindow&) = delete;
    MoneyWindow& operator=(const MoneyWindow&) = delete;

    // The frame skin (record not owned; null for none); the strip stands 12 pixels from the
    // right edge and 2 from the top.
    void Initialize(Common::Resource::Window* winRes, int winImgId);
    // Start opening, or closing, whatever the current state.
    void show();
    void hide();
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

private:
    std::unique_ptr<EventWindowOwner> ownOwner;
    EventWindowOwner* owner = nullptr;
};

} // namespace Morva::Engine
