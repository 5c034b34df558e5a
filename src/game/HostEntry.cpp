#include "game/HostEntry.h"

#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/SystemData.h"
#include "game/GameMain.h"
#include "host/Entry.h"
#include "host/HostResolution.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "host/adapter/Render.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/SceneManager.h"
#include "platform/Texture.h"
#include "publisher/PlayforgeHost.h"
#include "publisher/PortalSettings.h"
#include "publisher/RavioRec.h"
#include "publisher/SimpleWebview.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace Morva::Engine {

using Platform::Log;

std::unique_ptr<GameMain> HostEntry::sGame;
std::unique_ptr<Common::Catalog> HostEntry::sCatalog;

HostEntry::HostEntry(Host::BootOptions boot) : boot_(std::move(boot)) {}

HostEntry::~HostEntry() {
    if (sSelf == this) sSelf = nullptr;
}

std::string HostEntry::systemLanguage() {
    // The first locale variable that is set decides, as for any program on this system.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string_view locale;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    struct Known {
        std::string_view code;
        const char* name;
    };
    static constexpr Known known[] = {
        {"ja", "Japanese"},  {"en", "English"},  {"fr", "French"},     {"de", "German"},
        {"es", "Spanish"},   {"it", "Italian"},  {"pt", "Portuguese"}, {"ru", "Russian"},
        {"ko", "Korean"},    {"zh", "Chinese"},  {"nl", "Dutch"},      {"pl", "Polish"},
        {"sv", "Swedish"},   {"fi", "Finnish"},  {"da", "Danish"},     {"nb", "Norwegian"},
        {"tr", "Turkish"},   {"uk", "Ukrainian"}, {"cs", "Czech"},     {"hu", "Hungarian"},
    };
    const std::string_view code = locale.substr(0, locale.find_first_of("_.@"));
    for (const Known& k : known)
        if (code == k.code) return k.name;
    return "English";
}

void HostEntry::InitializeDir() {
    Host::initializeResourceDirs();
}

void HostEntry::start() {
    if (sGame || started_) return;
    started_ = true;
    Log::info("entry: start-up");

    // Render targets of the 3D pass and of the 2D overlay.
    BrisalGfx::Render::InitializeRender(*object());
    Common::HostUtil::Initialize();
    sSelf = this;
    // The host has no diagnostic log of its own to switch off; the screen never sleeps while the
    // game runs (the window keeps the screen saver off).
    HostResolution::Start();
    // The 2D drawing sizes its text for the screen from the first frame on.
    if (HostDisplay* display = HostResolution::display())
        BrisalGfx::SpriteBatch::setScreenSize(display->screenWidth(), display->screenHeight());

    // The language, the folders, the file access, the downloaded content and the catalog.
    Host::BootOptions boot = boot_;
    if (!boot.language) boot.language = systemLanguage();
    Common::GameData::GameDataManager::sSystemLanguage = *boot.language;
    sCatalog = Host::bootDatabase(boot);
    if (!sCatalog) {
        bootFailed_ = true;
        Log::error("entry: the game could not be booted: " + boot.game);
        return;
    }
    Log::info("entry: database loaded");

    // The save slots live in the same store as the publisher layer's preferences.
    Common::GameData::GameDataManager::setKeyValueStore(&com::varnok::playforge::PlayforgeHost::keyValueStore());

    if (Common::Rom::GameSettings* settings = sCatalog->getGameSettings()) {
        Common::GameData::SystemData::sDefaultBgmVolume = settings->defaultBgmVolume;
        Common::GameData::SystemData::sDefaultSeVolume = settings->defaultSeVolume;
    }

    sGame = std::make_unique<GameMain>();
    sGame->initialize();
    Log::info("entry: game main object ready");

    // ---- the publisher layer's boot object ----
    startPublisher(*boot.language);
}

void HostEntry::startPublisher(const std::string& language) {
    com::varnok::playforge::PortalSettings settings = com::varnok::playforge::PortalSettings::fromEnvironment();
    settings.language = language;
    com::varnok::playforge::PortalSettings::set(std::move(settings));
    Platform::SceneManager::main().createObject("RavioRec")->addComponent<com::varnok::playforge::RavioRec>();
}

void HostEntry::routePanelClick() {
    // A tap on the screen (640x480 touch units) is a click on the canvas.
    const TouchState touch = Touch::GetOwnState();
    if (touch.Gesture != GestureType::Tap) return;
    com::varnok::playforge::SimpleWebview::click(
        {touch.TouchBeginPosition.X * BrisalGfx::SpriteBatch::DEFAULT_SCREEN_X / 640.0f,
         touch.TouchBeginPosition.Y * BrisalGfx::SpriteBatch::DEFAULT_SCREEN_Y / 480.0f});
}

void HostEntry::update(float elapsed) {
    if (!sGame || sSelf != this) return;
    if (mUpdateSkipCount > 0) {
        --mUpdateSkipCount;
        return;
    }
    Brisal::Entry::setFrameTime(elapsed);
    HostResolution::Update(elapsed);
    // ---- the promotion panel takes the taps while it shows ----
    // The game sees no touch while the panel shows, nor in the update after it went: the keys'
    // step reads the touch of the update before, so a tap that closed the panel would decide
    // on the screen below.
    const bool panelShown = com::varnok::playforge::SimpleWebview::isVisible();
    Touch::setHeldByOverlay(panelShown || mPanelShownBefore);
    mPanelShownBefore = panelShown;
    sGame->update(elapsed);
    if (panelShown) routePanelClick();
    // A scene change inside the update ran a nested frame with elapsed time 0; what later code of
    // this frame reads is the frame's own clamped time.
    GameMain::setElapsedTime(elapsed);
}

void HostEntry::overlayPass(Platform::OverlayQueue& queue, int outputWidth, int outputHeight) {
    BrisalGfx::SpriteBatch::DrawAll(queue, outputWidth, outputHeight, [&](Platform::OverlayQueue& q) {
        drawCapturedFB(q, outputWidth, outputHeight);
    });
    // The promotion panel goes over the whole game.
    com::varnok::playforge::SimpleWebview::draw(
        queue, com::varnok::playforge::CanvasView::letterboxed(outputWidth, outputHeight));
}

void HostEntry::quit() {
    if (sSelf == this) sSelf = nullptr;
}

void HostEntry::setCameraCapture(CameraCapture capture) {
    sCameraCapture = std::move(capture);
}

void HostEntry::capture() {
    if (!Platform::SceneManager::main().find("Main Camera", true)) return;
    if (!sCameraCapture) return;
    std::shared_ptr<Platform::Texture> frame = sCameraCapture();
    if (frame) sFrameBuffer = std::move(frame);
}

void HostEntry::blackout() {
    // The drop runs at once, so the held frame is gone before the black one is made.
    Platform::Scheduler::main().start(clearFB(true));
    const std::uint8_t black[4] = {0, 0, 0, 255};
    sFrameBuffer = Platform::Texture::fromPixels(1, 1, black);
}

void HostEntry::reserveClearFB() {
    startCoroutine(clearFB(false));
}

Platform::Routine HostEntry::clearFB(bool immediate) {
    if (!immediate) co_await Platform::endOfFrame();
    sFrameBuffer.reset();
}

void HostEntry::drawCapturedFB(Platform::OverlayQueue& queue, int outputWidth, int outputHeight) {
    if (!sFrameBuffer) return;
    queue.drawQuad(sFrameBuffer, {0, 0, static_cast<float>(outputWidth), static_cast<float>(outputHeight)});
}

Platform::RoutineHandle HostEntry::startCoroutine(Platform::Routine routine) {
    const Platform::SceneObject* owner = sSelf ? sSelf->object() : nullptr;
    return Platform::Scheduler::main().start(std::move(routine), owner);
}

void HostEntry::resetStatics() {
    sGame.reset();
    sCatalog.reset();
    sFrameBuffer.reset();
    sCameraCapture = {};
    sSelf = nullptr;
}

} // namespace Morva::Engine
