#pragma once
// The field's message window: a text, its placeholders replaced, is word-wrapped into pages of
// three lines and queued; each page opens the window (or is typed into the open one), is typed
// out at the player's message speed (at once while dash is held) and waits for decide; then the
// window closes, stays for the next page of the same place and kind, or stays open while the
// choices window keeps it. From its first opening frame to the end of its closing it holds one
// lock of the player's control. Times are 60-fps frames unless said otherwise. Main thread only.
//
// Sections: kinds; life; queue; per frame; accessors; text helpers; fields.
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"
#include "ui/WindowDrawer.h"
#include "ui/WindowOwner.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Resource {
class Character;
}

namespace Morva::Engine {

class MapScene;

class MessageWindow {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;
    using Window = Common::Resource::Window;

    // ---- Kinds ----

    static constexpr int WINDOW_WIDTH = 720;
    static constexpr int WINDOW_HEIGHT = 160;
    static constexpr int WINDOW_OFFSET_Y = 32;
    static constexpr int TEXT_OFFSET = 8;
    static constexpr int LINES_PER_PAGE = 3;

    enum class WindowState : std::int32_t {
        SHOW_WINDOW = 0,
        SHOW_PAGEMARK = 1,
        HIDE_PAGEMARK = 2,
        HIDE_WINDOW = 3
    };
    enum class WindowType : std::int32_t { NONE = 0, MESSAGE = 1, DIALOGUE = 2 };

    // One page: up to three lines joined by "\n"; winVAligh 0 top, 1 middle, 2 bottom.
    struct MessageEntry {
        std::int32_t id = 0;
        std::string text;
        std::int32_t winVAligh = 0;
        WindowType winType = WindowType::NONE;
    };

    // ---- Life ----

    // The window of a field scene (not owned; null for none): its game and control lock.
    explicit MessageWindow(MapScene* parent);
    // The window of another owner (not owned).
    explicit MessageWindow(EventWindowOwner* owner);
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    // winRes frames dialogues and gives the text its offset, winRes2 frames messages; each text
    // colour is black on a light skin, else white. pageRes describes the page mark's animation,
    // pageImgId is its image as a grid. Records are not owned and may be null.
    void Initialize(Window* winRes, int winImgId, Window* winRes2, int winImgId2,
                    Common::Resource::Character* pageRes, int pageImgId);

    // ---- Queue ----

    // Queues the text as pages of three wrapped lines; returns the id of the last page.
    int PushMessage(const std::string& str, int winAlign, WindowType winType);
    // True while a page of that id waits in the queue (the page shown stays queued until
    // accepted).
    bool IsQueuedMessage(int id) const;
    // Closes a window left open, unless hidden or the next queued page will use it.
    void Close();
    void SetKeepWindowFlag(bool p) { keepWindow = p; }

    // ---- Per frame ----

    void Update();
    void Draw();

    // ---- Accessors ----

    bool isVisible() const { return windowState != WindowState::HIDE_WINDOW; }
    WindowState getWndowState() const { return windowState; }
    WindowType getWndowType() const { return curMessage.winType; }
    bool isKeepWindow() const { return keepWindow; }
    void SetWindowPos(int x, int y) { windowPos = Vector2(float(x), float(y)); }
    void SetWindowSize(int x, int y) { windowSize = Vector2(float(x), float(y)); }
    void SetWindowVisible(WindowState p) { windowState = p; }
    void SetMessageText(const std::string& p) { messageText = p; }
    // Characters typed per frame at the player's message speed.
    float getMessageSpeed() const;

    // ---- Text helpers ----

    // The text cut into lines no wider than width: at its line breaks, then between words, a
    // word too wide for a line between characters; an ideographic comma or full stop never
    // starts a line. Every line holds at least one character.
    static std::vector<std::string> SplitStringInnerWidth(const std::string& text, int width,
                                                          const TextDrawer& textDrawer);
    static bool isWord(char32_t p);
    static bool isNotGoodForPrefix(char32_t p);
    // The brightness 0..255 of the image at path, averaged over resolution x resolution pixels
    // spread over its middle; 0 when it has no pixels.
    static int getAverageColor(int resolution, const std::string& path);

    // ---- Fields ----

    Vector2 windowPos;
    Vector2 windowSize;
    Vector2 textOffset;
    std::string messageText;
    WindowState windowState = WindowState::HIDE_WINDOW;
    MessageEntry curMessage;
    std::int32_t messageCount = 0;
    std::deque<MessageEntry> messageQueue;
    std::function<bool()> messageSequencer;
    WindowDrawer msgWindow;
    WindowDrawer window;
    TextDrawer textDrawer{1};
    MapScene* parent = nullptr;
    bool keepWindow = false;
    // Seconds the window has been visible; drives the page mark.
    float count = 0;
    Common::Resource::Character* pageRes = nullptr;
    std::int32_t pageImgId = -1;
    ColorValue msgTextColor{255, 255, 255, 255};
    ColorValue textColor{255, 255, 255, 255};

private:
    void ProcMessage();
    bool pageStep();
    bool closeStep();

    std::unique_ptr<EventWindowOwner> ownOwner;
    EventWindowOwner* owner = nullptr;
    // The running step's phase and frames.
    int phase = 0;
    float frame = 0;
    int closeCalls = 0;
};

} // namespace Morva::Engine
