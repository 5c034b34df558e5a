#pragma once
// The field's choices window: a vertical list of options placed on a 3 x 3 grid of screen
// positions, opened over 12 frames, moved over with up and down (wrapping), taken with decide or
// a second tap, and closed over 12 frames; there is no cancel. While the options can be chosen
// it holds one lock of the player's control; after closing it sets the result and asks the
// message window kept open for it to close. Main thread only.
#include "host/Blinker.h"
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/WindowDrawer.h"
#include "ui/WindowOwner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Engine {

class MapScene;

class ChoicesWindow {
public:
    using Vector2 = BrisalMath::Vector2;
    using Window = Common::Resource::Window;

    static constexpr int SELECTION_POS_CENTER = 4;
    static constexpr int CHOICES_SELECTING = -1;
    static constexpr int WINDOW_WIDTH = 360;
    static constexpr int WINDOW_HEIGHT = 160;
    static constexpr int TEXT_OFFSET = 8;
    static constexpr int LINE_HEIGHT = 48;
    static constexpr int WINDOW_MARGIN = 32;

    enum class WindowState : std::int32_t {
        SHOW_WINDOW = 0,
        SHOW_CHOICES = 1,
        HIDE_CHOICES = 2,
        HIDE_WINDOW = 3
    };

    // Read by the next Show: the grid position 0..8 (4 the centre), and whether the top-right
    // position leaves room for the money window. The script's commands set them.
    static inline std::int32_t nextPosition = SELECTION_POS_CENTER;
    static inline bool topMarginForMoneyWindow = false;

    // The window of a field scene (not owned; null for none): its sounds, skins and lock.
    explicit ChoicesWindow(MapScene* parent);
    // The window of another owner (not owned).
    explicit ChoicesWindow(EventWindowOwner* owner);
    ChoicesWindow(const ChoicesWindow&) = delete;
    ChoicesWindow& operator=(const ChoicesWindow&) = delete;

    // The frame skin and the highlight skin (records not owned; null for none).
    void Initialize(Window* winRes, int winImgId, Window* selRes, int selImgId);
    // Lays the options out at nextPosition and starts opening. A choice shown again while one
    // runs starts over, still holding a single lock.
    void Show(const std::vector<std::string>& strs);
    // -1 until the window has closed, then the chosen index.
    int GetResult() const { return result; }
    bool IsActive() const { return windowState != WindowState::HIDE_WINDOW; }
    bool isVisible() const { return windowState != WindowState::HIDE_WINDOW; }
    WindowState getWindowState() const { return windowState; }
    // Takes the highlighted option as if decide were pressed; nothing while hidden.
    void Close();
    void Update();
    void Draw();
    void SetWindowPos(int x, int y) { windowPos = Vector2(float(x), float(y)); }
    void SetWindowSize(int x, int y) { windowSize = Vector2(float(x), float(y)); }
    void SetWindowVisible(WindowState p) { windowState = p; }

    MapScene* parent = nullptr;
    WindowDrawer window;
    WindowDrawer selBox;
    TextDrawer textDrawer{1};
    Vector2 windowPos;
    Vector2 windowSize;
    Vector2 maxWindowSize;
    Vector2 textOffset;
    Vector2 textSize;
    Vector2 boxOffset;
    std::function<bool()> messageSequencer;
    Blinker blinker{{255, 255, 255, 255}, {127, 127, 127, 127}, 30};
    std::int32_t nowSelected = 0;
    std::int32_t result = CHOICES_SELECTING;
    bool forceProgress = false;
    std::vector<std::string> choices;
    WindowState windowState = WindowState::HIDE_WINDOW;

private:
    bool step();
    // Phase 1: a tap, then the keys; true when an option is taken.
    bool select();
    void playSelect() const;

    std::unique_ptr<EventWindowOwner> ownOwner;
    EventWindowOwner* owner = nullptr;
    int phase = 0;
    float frame = 0;
    // This window holds one lock of the player's control.
    bool holdsLock = false;
};

} // namespace Morva::Engine
