#pragma once
// The recommended-games panel: a small 2D panel of our own, drawn over the game, that shows the
// portal's game tiles, counts down from 5 and closes itself, or closes at once when the portal
// cannot be reached. It lives on a kept scene object "PFWebviewInformation"; its tiles are child
// objects "[WebBtn]" followed by their link. Main thread only.
//
// Sections: the portal's answer; opening; for the game's screens (show, update, draw, isVisible,
// click); the panel's parts and state; tiles.
//
// Layout is on the 960x540 canvas; draw maps it to output pixels with a CanvasView.
#include "platform/DrawTypes.h"
#include "platform/SceneObject.h"
#include "publisher/GameConsts.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform {
class Font;
class Image;
class OverlayQueue;
class Texture;
} // namespace Morva::Platform

namespace com::varnok::playforge {

class PViewButton;

// From the 960x540 canvas to output pixels: output = canvas * scale + offset.
struct CanvasView {
    float scale = 1;
    float offsetX = 0, offsetY = 0;
    // The centred 16:9 area of an output of that size (letterboxed like the game's own drawing).
    static CanvasView letterboxed(int outputWidth, int outputHeight);
};

class SimpleWebview : public Morva::Platform::Component {
public:
    // ---- The portal's answer ----

    struct WebAdInfo {
        struct AdItem {
            std::string Link;  // the link to open
            std::string Image; // the tile image's address
        };
        std::vector<AdItem> Items;
        std::string Layout = "layout_normal";
        std::string cfg_show_rate = "0";
    };
    // The packaged switch file "ravio_game_ad.json".
    struct RavioGameAdConf {
        bool IsShowable = true;
    };

    static constexpr int CurrentVersionCode = 2;
    static constexpr const char* SWITCH_FILE = "ravio_game_ad.json";
    static constexpr float COUNTDOWN_SECONDS = 1.0f;

    // ---- Opening ----

    // The panel of the portal's recommended games for this app and channel: the portal's
    // "/ads/?p=..&b=..&f=json&v=2&c=.." under the portal address of the settings. Without a portal
    // address the close action runs at once and nothing opens. Returns the panel, or null when
    // none was opened.
    static SimpleWebview* ShowWebviewInformation(const std::string& bundleId, const std::string& channelId,
                                                 RuntimePlatform platform, std::function<void()> closeAction);
    // The panel for a full query address. Reads the switch file first: "IsShowable" false runs the
    // close action and opens nothing (null); a missing or unreadable file shows the panel.
    static SimpleWebview* ShowWebviewInformation(const std::string& address, std::function<void()> closeAction);
    // The query address of the panel ("" without a portal address); ids are escaped.
    static std::string panelQuery(const std::string& bundleId, const std::string& channelId,
                                  RuntimePlatform platform);

    // ---- For the game's screens ----

    // The launch's panel (app bundle id, the tracker's channel, this platform); null when none opened.
    static SimpleWebview* show(std::function<void()> closeAction = {});
    // The open panel (loading or shown), or null.
    static SimpleWebview* Active();
    // True while a panel shows (from its fade-in to its close): the game's screens should then leave
    // their input alone. A panel still loading its list is open but not yet visible.
    static bool isVisible() { return Active() && Active()->createDialog; }
    // Paints the open panel, if any, into the queue (over whatever is already queued).
    static void draw(Morva::Platform::OverlayQueue& queue, const CanvasView& view);
    // A click or tap at a canvas point on the open panel: the close button closes it (once closing
    // is allowed), a tile opens its link. True when a panel is visible (it then takes every click).
    static bool click(Morva::Platform::PointF canvasPoint);

    // The font of the panel's texts; null: a sans-serif face found on first draw.
    static void setFont(std::shared_ptr<Morva::Platform::Font> font);
    // Opens a portal link; the default logs it and, when the settings allow, runs xdg-open with the
    // link as its one argument (no shell). Tests install a recorder; null goes back to the default.
    using LinkOpener = std::function<void(const std::string& link)>;
    static void setLinkOpener(LinkOpener opener);
    // Hands the link to the opener only when its scheme (any case) is https, market or itms-apps.
    static void openHPLink(const std::string& link);
    static bool isOpenableLink(std::string_view link);

    // ---- The panel's parts and state ----

    SimpleWebview();
    ~SimpleWebview() override;

    void start() override;
    // Advances the fade-in and the panel's clock (the countdown runs as a routine of the panel).
    void update(float elapsed) override;

    // Title, close button and localised texts for the settings' language.
    void OnLocalize();
    // Loads the portal's tiles from the address; see the panel's life in the source.
    void ShowWebview(const std::string& address, bool landscape);
    // Closes the panel once: only while closing is allowed and not yet closed.
    void OnCloseButton_Clicked();
    void RemoveChildren();
    void SetOnCloseListener(std::function<void()> closeAction) { onCloseEvent = std::move(closeAction); }
    // The painting of this panel.
    void paint(Morva::Platform::OverlayQueue& queue, const CanvasView& view) const;
    bool clickAt(Morva::Platform::PointF canvasPoint);

    std::string TitleText;
    std::string CloseButtonText;
    std::string ContentText;
    std::string CountDownText;
    std::string Url;
    bool landscape = true;
    bool isClickable = false; // closing allowed
    bool isClicked = false;   // already closed
    // The canvas's fading group (0 transparent .. 1 opaque) and its animator's "createDialog".
    float canvasAlpha = 0;
    bool createDialog = false;
    std::function<void()> onCloseEvent;
    std::vector<PViewButton*> viewButtons;
    // The panel's own clock in seconds (game time since it opened).
    float clock = 0;

    // Canvas rectangles of the parts for the panel's orientation.
    Morva::Platform::RectF panelRect() const;
    Morva::Platform::RectF closeButtonRect() const;
    Morva::Platform::RectF itemContentsRect() const;
    // Each tile's canvas rectangle, in tile order (hidden tiles take no room).
    std::vector<Morva::Platform::RectF> tileRects() const;

private:
    Morva::Platform::SceneObject* itemContents_ = nullptr;
};

// ---- Tiles ----

class PViewButton : public Morva::Platform::Component {
public:
    static constexpr float invertTime = 0.5f;
    static constexpr int BaseWidth = 800;

    // Fetches the item's image; on success (tile still there) shows it with the item's link.
    void HttpFetch(const SimpleWebview::WebAdInfo::AdItem& item);
    // Sizes the image view to 800 wide and (height * 800) / width high (0 for width 0).
    void SetWebData(std::shared_ptr<Morva::Platform::Image> image, const std::string& link);
    // A click at the panel's time `now` (seconds).
    void OnPointerClick(float now);

    std::shared_ptr<Morva::Platform::Image> webTexture;
    mutable std::shared_ptr<Morva::Platform::Texture> texture; // made from webTexture on first draw
    int width = 0, height = 0;                                 // the image view's size
    std::string pUrl;
    bool IsClickable = false;
    float lastTime = -1e9f;
};

} // namespace com::varnok::playforge
