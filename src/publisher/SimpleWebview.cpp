// The panel's life: created (transparent, not closable) -> loading (tiles requested) -> shown (after
// 0.2 s: closable, the countdown from 5 running) -> closed (close action run, object destroyed).
// Offline, an unreachable portal, a failing status, an invalid answer or an empty list go from
// created straight to closed. Tiles whose images fail stay hidden; the panel still counts down.
#include "publisher/SimpleWebview.h"

#include "platform/Font.h"
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "platform/Texture.h"
#include "publisher/FrameworkUtils.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeTrackerMgr.h"
#include "publisher/PortalSettings.h"
#include "publisher/RavioAdAdc.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <spawn.h>
#include <sys/wait.h>

// Opens a panel of game tiles over the running game, fills it from a web request and closes it by
// button, by countdown or on failure. The static entry points build the scene objects and start
// the request; its callback creates the tiles, each of which fetches its own image, and then
// starts the routine that unlocks clicks and counts down. Drawing and clicking go through one
// shared pointer to the newest panel, and both use the same canvas rectangles. Every way of
// closing ends in OnCloseButton_Clicked, which acts only while isClickable is set and isClicked is
// not.
extern char** environ;

namespace com::varnok::playforge {

using namespace Morva::Platform;

namespace {

// All three never destroyed: panels torn down at exit may still reach them.
SimpleWebview*& activePanel() {
    static SimpleWebview* panel = nullptr;
    return panel;
}

std::shared_ptr<Font>& panelFont() {
    static auto* font = new std::shared_ptr<Font>;
    return *font;
}

SimpleWebview::LinkOpener& linkOpener() {
    static auto* opener = new SimpleWebview::LinkOpener;
    return *opener;
}

constexpr float kCanvasWidth = 960, kCanvasHeight = 540;
constexpr float kTileGap = 10;
constexpr float kTitleSize = 22, kButtonTextSize = 20, kCountSize = 26;

// The right and bottom edges are outside, so a rectangle of zero size contains no point; clickAt
// relies on this for hidden tiles.
bool contains(const RectF& r, PointF p) {
    return p.x >= r.x && p.x < r.right() && p.y >= r.y && p.y < r.bottom();
}

// Position is scaled and shifted, size only scaled. With scale 2 and offset (0, 60), {60, 24, 840,
// 492} becomes {120, 108, 1680, 984}.
RectF toOutput(const RectF& r, const CanvasView& v) {
    return {r.x * v.scale + v.offsetX, r.y * v.scale + v.offsetY, r.width * v.scale, r.height * v.scale};
}

PointF toOutput(PointF p, const CanvasView& v) {
    return {p.x * v.scale + v.offsetX, p.y * v.scale + v.offsetY};
}

// Multiplies the colour's own alpha instead of replacing it, so the 0.6 backdrop is at 0.3 halfway
// through the fade.
Color faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

// The switch file: missing, empty or unreadable means showable.
bool panelIsShowable() {
    const std::string text = PFCoreUtils::ReadTextFileFromAssets(SimpleWebview::SWITCH_FILE);
    if (text.empty()) return true;
    try {
        const nlohmann::json j = nlohmann::json::parse(FrameworkUtils::trimByteOrderMarks(text));
        auto it = j.find("IsShowable");
        // The type is checked before reading, so a value such as the text "false" or the number 0
        // is ignored and the panel stays showable.
        if (j.is_object() && it != j.end() && it->is_boolean()) return it->get<bool>();
    } catch (const std::exception& e) {
        Log::error(std::string("[SimpleWebview] ") + SimpleWebview::SWITCH_FILE + " does not parse: " + e.what());
    }
    return true;
}

// Runs xdg-open with the link as its one argument, without a shell, and reaps it once it ends.
Routine reap(pid_t pid) {
    // Polls once a frame without blocking the game, for at most 3600 frames, about a minute at 60
    // frames a second. waitpid gives 0 while the program runs; the process id once it is reaped,
    // or -1 on an error, ends the loop.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) co_return;
        co_await nextFrame();
    }
}

void openWithDesktop(const std::string& link) {
    Log::info("[SimpleWebview] open link: " + link);
    if (!PortalSettings::current().openLinks) return;
    // Local copies, because the argument array needs writable char pointers and the link is const.
    std::string program = "xdg-open";
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // The error number is the return value, not errno, which is why strerror gets it directly.
    const int error = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (error != 0) {
        Log::error(std::string("[SimpleWebview] openHPLink: call method error. ") + std::strerror(error));
        return;
    }
    // Started without an owner object, unlike the panel's countdown, so the wait is not tied to
    // the panel that opened the link.
    Scheduler::main().start(reap(pid));
}

// Shows 5, 4, 3, 2, 1, 0 for one second each, so it closes six seconds after it starts. The last
// step goes through the same method as the button, so the close action still runs once.
Routine selfClose(SimpleWebview* panel) {
    for (int n = 5; n >= 0; --n) {
        panel->CountDownText = std::to_string(n);
        co_await seconds(SimpleWebview::COUNTDOWN_SECONDS);
    }
    panel->CountDownText = "0";
    if (panel->isClickable) panel->OnCloseButton_Clicked();
}

// Waits as long as the fade-in takes, then unlocks the close button and the tiles together. With
// the countdown that follows, an untouched panel closes about 6.2 seconds after its list arrives.
Routine coroShowWebview(SimpleWebview* panel) {
    co_await seconds(0.2f);
    panel->isClickable = true;
    for (PViewButton* tile : panel->viewButtons)
        tile->IsClickable = true;
    co_await selfClose(panel);
}

} // namespace

// ---- CanvasView ----

CanvasView CanvasView::letterboxed(int outputWidth, int outputHeight) {
    CanvasView v;
    // The smaller ratio keeps the whole canvas inside the output, and the spare room is split
    // evenly. For 1920x1200 the ratios are 2 and 2.22, so scale is 2, offsetX 0 and offsetY (1200
    // - 1080) / 2 = 60.
    v.scale = std::min(outputWidth / kCanvasWidth, outputHeight / kCanvasHeight);
    v.offsetX = (outputWidth - kCanvasWidth * v.scale) / 2;
    v.offsetY = (outputHeight - kCanvasHeight * v.scale) / 2;
    return v;
}

// ---- Opening ----

std::string SimpleWebview::panelQuery(const std::string& bundleId, const std::string& channelId,
                                      RuntimePlatform platform) {
    // The configuration query with the panel's version before the channel.
    std::string query = RavioAdAdc::configQuery(bundleId, channelId, platform);
    if (query.empty()) return query;
    // Searches from the end for the channel parameter, so "...&f=json&c=x" becomes
    // "...&f=json&v=2&c=x". The insertion needs "&c=" to be in the query: without it the position
    // is npos and insert throws.
    const size_t channel = query.rfind("&c=");
    return query.insert(channel, "&v=" + std::to_string(CurrentVersionCode));
}

SimpleWebview* SimpleWebview::ShowWebviewInformation(const std::string& bundleId, const std::string& channelId,
                                                     RuntimePlatform platform, std::function<void()> closeAction) {
    const std::string address = panelQuery(bundleId, channelId, platform);
    if (address.empty()) {
        Log::info("[SimpleWebview] no portal address is set: no recommended games");
        if (closeAction) closeAction();
        return nullptr;
    }
    return ShowWebviewInformation(address, std::move(closeAction));
}

SimpleWebview* SimpleWebview::ShowWebviewInformation(const std::string& address, std::function<void()> closeAction) {
    // Checked before any scene object exists, so a switched-off panel leaves nothing to clean up.
    if (!panelIsShowable()) {
        if (closeAction) closeAction();
        return nullptr;
    }
    SceneManager& scenes = SceneManager::main();
    SceneObject* root = scenes.createObject("PFWebviewInformation");
    scenes.dontDestroyOnLoad(root);
    // Our canvas is always 16:9, so the landscape layout is the one in use.
    const bool landscape = kCanvasWidth > kCanvasHeight;
    SceneObject* panelObject = root->createChild(landscape ? "WebviewPanel_landscape" : "WebviewPanel_portrait");
    auto* panel = panelObject->addComponent<SimpleWebview>();
    panel->itemContents_ = panelObject->createChild("ItemContents");
    // Must be set before ShowWebview, which offline closes the panel within the call and would
    // otherwise find no action to run.
    panel->onCloseEvent = std::move(closeAction);
    panel->ShowWebview(address, landscape);
    return panel;
}

SimpleWebview* SimpleWebview::show(std::function<void()> closeAction) {
    const std::string channel = PlayforgeTrackerMgr::Instance().GetChannelID().value_or("");
    return ShowWebviewInformation(GameConsts::BUNDLE_ID, channel, GameConsts::currentPlatform(),
                                  std::move(closeAction));
}

// ---- For the game's screens ----

SimpleWebview* SimpleWebview::Active() {
    // A panel counts as gone as soon as it is clicked closed or its object is marked destroyed,
    // even if the shared pointer still refers to it.
    SimpleWebview* panel = activePanel();
    if (!panel || panel->isClicked || !panel->object() || panel->object()->isDestroyed()) return nullptr;
    return panel;
}

void SimpleWebview::draw(OverlayQueue& queue, const CanvasView& view) {
    if (SimpleWebview* panel = Active()) panel->paint(queue, view);
}

bool SimpleWebview::click(PointF canvasPoint) {
    SimpleWebview* panel = Active();
    // Before the list has arrived createDialog is false, so clicks are left to the game.
    return panel && panel->createDialog && panel->clickAt(canvasPoint);
}

void SimpleWebview::setFont(std::shared_ptr<Font> font) {
    panelFont() = std::move(font);
}

void SimpleWebview::setLinkOpener(LinkOpener opener) {
    linkOpener() = std::move(opener);
}

bool SimpleWebview::isOpenableLink(std::string_view link) {
    std::string lower(link.substr(0, 16));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::string_view scheme : {"https://", "market://", "itms-apps://"})
        if (lower.starts_with(scheme)) return true;
    return false;
}

void SimpleWebview::openHPLink(const std::string& link) {
    if (!isOpenableLink(link)) {
        Log::warning("[SimpleWebview] a link of another kind is not opened: " + link);
        return;
    }
    // An empty opener tests false, which leads to the desktop default below.
    if (const LinkOpener& opener = linkOpener()) {
        opener(link);
        return;
    }
    openWithDesktop(link);
}

// ---- The panel ----

SimpleWebview::SimpleWebview() {
    // A newer panel takes the place of an older one still open.
    activePanel() = this;
    canvasAlpha = 0;
    OnLocalize();
}

SimpleWebview::~SimpleWebview() {
    // An older panel may be destroyed after a newer one has registered; the check keeps it from
    // clearing the newer one's entry.
    if (activePanel() == this) activePanel() = nullptr;
}

void SimpleWebview::start() {}

// The clock runs during loading too, while the fade waits for createDialog. An elapsed time of
// 0.05 adds 0.25 to the alpha, so four such updates make the panel opaque.
void SimpleWebview::update(float elapsed) {
    clock += elapsed;
    // The dialog's animator fades the canvas in over 0.2 s.
    if (createDialog) canvasAlpha = std::min(1.0f, canvasAlpha + elapsed / 0.2f);
}

// Any language name not matched here, including an empty one, gets the English texts.
void SimpleWebview::OnLocalize() {
    const std::string& language = PortalSettings::current().language;
    if (language == "ChineseTraditional") {
        TitleText = "遊戲推荐";
        CloseButtonText = "關閉";
    } else if (language == "Chinese" || language == "ChineseSimplified") {
        TitleText = "游戏推荐";
        CloseButtonText = "关闭";
    } else if (language == "Japanese") {
        TitleText = "おすすめ人気ゲーム";
        CloseButtonText = "閉じる";
    } else {
        TitleText = "Recommended\nGames";
        CloseButtonText = "Close";
    }
}

void SimpleWebview::RemoveChildren() {
    for (PViewButton* tile : viewButtons)
        if (tile->object()) tile->object()->destroy();
    viewButtons.clear();
}

void SimpleWebview::ShowWebview(const std::string& address, bool isLandscape) {
    landscape = isLandscape;
    RemoveChildren();
    // Shared by the failed request, the unparsable answer and the empty list. It sets isClickable
    // first because OnCloseButton_Clicked does nothing without it, and holds its own copy of the
    // address because it runs after this method has returned.
    auto unreachable = [this, address] {
        Log::error("Url is not reachable " + address + " skip loading");
        isClickable = true;
        OnCloseButton_Clicked();
    };
    if (!PortalSettings::current().online) {
        Log::error("[SimpleWebview] the internet is not reachable, no panel for " + address);
        isClickable = true;
        OnCloseButton_Clicked();
        return;
    }
    RavioAdAdc::HTTPReqJson(
        address,
        [this, address, unreachable](const std::string& text) {
            WebAdInfo info;
            try {
                info = RavioAdMsgParser::ParseJson(text);
            } catch (const std::exception& e) {
                Log::error(std::string("[SimpleWebview] the portal's answer does not parse: ") + e.what());
                unreachable();
                return;
            }
            if (info.Items.empty()) {
                unreachable();
                return;
            }
            for (const WebAdInfo::AdItem& item : info.Items) {
                SceneObject* tileObject = itemContents_->createChild("[WebBtn]" + item.Link);
                // Stays inactive until its image arrives; tileRects gives inactive tiles no room,
                // so a failed image leaves no gap.
                tileObject->setActive(false);
                auto* tile = tileObject->addComponent<PViewButton>();
                tile->HttpFetch(item);
                viewButtons.push_back(tile);
            }
            // Closing stays locked and the alpha at 0 until the routine started below and update()
            // take over; createDialog is what makes the panel visible and clickable to the static
            // methods.
            isClickable = false;
            Url = address;
            canvasAlpha = 0;
            createDialog = true;
            ContentText.clear();
            Scheduler::main().start(coroShowWebview(this), object());
        },
        [unreachable](const std::string&) { unreachable(); }, object());
}

void SimpleWebview::OnCloseButton_Clicked() {
    if (!isClickable || isClicked) return;
    // Set before the close action runs, so a second close from inside it returns at once, and
    // Active() no longer gives this panel there.
    isClicked = true;
    if (onCloseEvent) onCloseEvent();
    isClickable = false;
    // The panel sits under the kept root object, so the root is destroyed to take the panel and
    // its tiles with it.
    SceneObject* root = object() && object()->parent() ? object()->parent() : object();
    if (root) root->destroy();
}

// ---- Layout and painting ----

RectF SimpleWebview::panelRect() const {
    return landscape ? RectF{60, 24, 840, 492} : RectF{20, 20, 920, 500};
}

RectF SimpleWebview::closeButtonRect() const {
    const RectF p = panelRect();
    // In landscape the panel ends at (900, 516), which puts the button at {720, 464, 160, 40}.
    return {p.right() - 180, p.bottom() - 52, 160, 40};
}

RectF SimpleWebview::itemContentsRect() const {
    const RectF p = panelRect();
    // Leaves 72 above for the title and 64 below for the button. In landscape this is {80, 96,
    // 800, 356}.
    return {p.x + 20, p.y + 72, p.width - 40, p.height - 72 - 64};
}

// Stacks the tiles downwards, scaling the 800-wide tile size to the area's width: 1 in landscape,
// 880 / 800 = 1.1 in the other layout. Painting and clicking both call this, so they agree on
// positions. In landscape two tiles 200 high start at y 96 and 306.
std::vector<RectF> SimpleWebview::tileRects() const {
    std::vector<RectF> rects;
    const RectF area = itemContentsRect();
    const float scale = area.width / PViewButton::BaseWidth;
    float y = area.y;
    for (const PViewButton* tile : viewButtons) {
        if (!tile->object() || !tile->object()->activeSelf() || tile->height <= 0) {
            // An empty rectangle keeps the result index for index with viewButtons, as paint and
            // clickAt expect; y does not move.
            rects.push_back({area.x, y, 0, 0});
            continue;
        }
        const RectF r{area.x, y, tile->width * scale, tile->height * scale};
        rects.push_back(r);
        y += r.height + kTileGap;
    }
    return rects;
}

void SimpleWebview::paint(OverlayQueue& queue, const CanvasView& view) const {
    const float a = canvasAlpha;
    if (a <= 0) return;
    std::shared_ptr<Font>& font = panelFont();
    // The font is shared between panels, so it is looked up once when found. If none is found, the
    // texts are skipped and the rest is still painted.
    if (!font) font = Font::fromFamily("DejaVu Sans");

    queue.drawRect(toOutput(RectF{0, 0, kCanvasWidth, kCanvasHeight}, view), faded({0, 0, 0, 0.6f}, a));
    const RectF panel = panelRect();
    queue.drawRect(toOutput(panel, view), faded(Color::fromBytes(24, 30, 46, 245), a));
    queue.drawRect(toOutput(RectF{panel.x, panel.y, panel.width, 4}, view), faded(Color::fromBytes(240, 176, 64), a));

    auto text = [&](const std::string& s, float size, Color color, PointF at) {
        if (!font || s.empty()) return;
        // Both size and position are converted here, so callers pass canvas units.
        queue.drawText(font, s, size * view.scale, faded(color, a), toOutput(at, view));
    };
    text(TitleText, kTitleSize, {1, 1, 1, 1}, {panel.x + 20, panel.y + 14});
    if (!CountDownText.empty())
        text(CountDownText, kCountSize, Color::fromBytes(240, 176, 64), {panel.right() - 48, panel.y + 18});
    text(ContentText, kButtonTextSize, {1, 1, 1, 1}, {panel.x + 20, panel.bottom() - 46});

    const RectF area = itemContentsRect();
    // Already in output pixels, like the quads' destinations, so tiles reaching past the list area
    // are cut at its edge.
    const std::optional<RectF> clip = toOutput(area, view);
    queue.drawRect(*clip, faded(Color::fromBytes(12, 16, 26, 255), a));
    const std::vector<RectF> rects = tileRects();
    for (size_t i = 0; i < viewButtons.size(); ++i) {
        const PViewButton* tile = viewButtons[i];
        if (rects[i].height <= 0 || !tile->webTexture) continue;
        // The texture is made once a graphics device exists and then kept in the tile for later
        // frames.
        if (!tile->texture && GraphicsDevice::current()) tile->texture = Texture::fromImage(*tile->webTexture);
        QuadCall call;
        call.texture = tile->texture;
        call.destination = toOutput(rects[i], view);
        call.color = faded({1, 1, 1, 1}, a);
        call.clip = clip;
        queue.add(std::move(call));
    }

    const RectF button = closeButtonRect();
    queue.drawRect(toOutput(button, view),
                   faded(isClickable ? Color::fromBytes(64, 120, 200) : Color::fromBytes(70, 74, 84), a));
    if (font) {
        const TextSize size = font->measure(CloseButtonText, kButtonTextSize);
        text(CloseButtonText, kButtonTextSize, {1, 1, 1, 1},
             {button.x + (button.width - size.width) / 2, button.y + (button.height - size.height) / 2});
    }
}

bool SimpleWebview::clickAt(PointF p) {
    // Tested before the tiles, so the button wins wherever they might overlap. The result is true
    // even for a miss, since the panel takes the click anyway.
    if (contains(closeButtonRect(), p)) {
        OnCloseButton_Clicked();
        return true;
    }
    const std::vector<RectF> rects = tileRects();
    for (size_t i = 0; i < viewButtons.size(); ++i)
        if (contains(rects[i], p)) {
            viewButtons[i]->OnPointerClick(clock);
            break;
        }
    return true;
}

// ---- Tiles ----

void PViewButton::HttpFetch(const SimpleWebview::WebAdInfo::AdItem& item) {
    // Copied because the callback runs later, when the parsed answer holding the item may be gone.
    const std::string link = item.Link;
    RavioAdAdc::HTTPFetchTexture(
        object(), item.Image,
        [this, link](SceneObject* parent, std::shared_ptr<Image> image) {
            // The request belongs to the tile's object: it is still there when this runs.
            parent->setActive(true);
            SetWebData(std::move(image), link);
        },
        [](const std::string&) {});
}

void PViewButton::SetWebData(std::shared_ptr<Image> image, const std::string& link) {
    width = BaseWidth;
    // 64-bit values keep height times 800 from overflowing int. An image of 400x300 gives 300 *
    // 800 / 400 = 600; a missing image or one of width 0 gives height 0, which tileRects treats as
    // hidden.
    const long long w = image ? image->width() : 0, h = image ? image->height() : 0;
    height = w == 0 ? 0 : static_cast<int>(h * BaseWidth / w);
    webTexture = std::move(image);
    // Drops the texture of any earlier image so the next paint makes one from the new image.
    texture.reset();
    pUrl = link;
}

void PViewButton::OnPointerClick(float now) {
    // Ignores clicks within half a second of the last accepted one. After a click at 1.0, one at
    // 1.3 is dropped without moving lastTime, and one at 1.5 counts. The very low starting
    // lastTime lets the first click through.
    if (now - lastTime < invertTime) return;
    lastTime = now;
    if (!pUrl.empty() && IsClickable) {
        SimpleWebview::openHPLink(pUrl);
        return;
    }
    Log::info("Open http Url OnPointerClick, args:pUrl->" + pUrl + ", IsClickable->" +
              (IsClickable ? "True" : "False"));
}

} // namespace com::varnok::playforge
