#pragma once
// The entry object: the one place where the host's life cycle reaches the game. It is a
// component on the object "Entry" of the scene "Entry" (made by the program, which plays the part
// of the boot scene): once at start it boots the database and makes the one game main object;
// each frame after two skipped ones it ticks that object; in each painting overlay pass it hands
// the queued 2D drawing to the host; at quit it lets go of itself.
//
// It also owns the freeze frame (a captured image of the last rendered frame, or a black image)
// that covers the screen while a map changes or a battle starts, and runs routines for code that
// has no host object of its own. Main thread only.
#include "game/Boot.h"
#include "host/HostUtil.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"

#include <functional>
#include <memory>

namespace Morva::Platform {
class OverlayQueue;
class Texture;
} // namespace Morva::Platform

namespace Morva::Common {
class Catalog;
}

namespace Morva::Engine {

class GameMain;

class HostEntry : public Platform::Component {
public:
    // Frames skipped after start-up before the first game update.
    static constexpr int UPDATE_SKIP_FRAMES = 2;

    // Renders the main camera once into an image of the screen's size; null when it cannot.
    using CameraCapture = std::function<std::shared_ptr<Platform::Texture>()>;

    explicit HostEntry(Host::BootOptions boot);
    ~HostEntry() override;

    // The game main object, or null before start-up.
    static GameMain* game() { return sGame.get(); }
    // The running entry object, or null.
    static HostEntry* self() { return sSelf; }
    // The catalog booted at start-up, or null.
    static Common::Catalog* catalog() { return sCatalog.get(); }
    // True when start-up could not boot the game (no game mounted); the game main object does
    // not exist then and the program should end.
    bool bootFailed() const { return bootFailed_; }

    // Start-up, once: the render targets "defaultRender" and "guiRender", the scene bridge's
    // roots, the resolution keeper, the language, the database, the default volumes, and the
    // game main object. Nothing when a game main object already exists.
    void start() override;
    // One frame: skips the first two, then steps the resolution keeper and the game main object
    // with the unclamped frame time, and stores the frame's clamped time afterwards.
    void update(float elapsed) override;
    // The painting 2D overlay pass: the freeze frame, then the queued draw calls, into `queue`
    // for an output of the given pixel size.
    void overlayPass(Platform::OverlayQueue& queue, int outputWidth, int outputHeight);
    // Quit: the entry object is no longer the running one.
    void quit();

    // The catalog's resource folders under "assets/resources".
    static void InitializeDir();

    // ---- Freeze frame ----

    // How the host renders the main camera for a capture; none: captures do nothing.
    static void setCameraCapture(CameraCapture capture);
    // A freeze frame of the main camera; nothing when the scene has no "Main Camera".
    static void capture();
    // Replaces any freeze frame by a black image at once.
    static void blackout();
    // Drops the freeze frame at the end of the current frame (also one captured after this call
    // in the same frame).
    static void reserveClearFB();
    static bool isFBCaptured() { return sFrameBuffer != nullptr; }
    // Paints the freeze frame, if any, over the whole output.
    static void drawCapturedFB(Platform::OverlayQueue& queue, int outputWidth, int outputHeight);
    static const std::shared_ptr<Platform::Texture>& frameBuffer() { return sFrameBuffer; }

    // ---- Routines and modes ----

    // Runs the routine on the entry object: its first step at once, the later ones once per
    // frame after the wait each step asks for. Runs unowned when there is no entry object.
    static Platform::RoutineHandle startCoroutine(Platform::Routine routine);
    static bool IsImportMapScene() { return Common::HostUtil::IsImportMapScene(); }
    static bool IsReimportMapScene() { return false; }
    // Map visuals come from separate pre-built map scenes (never in the games we build).
    static bool IsDivideMapScene() { return Common::HostUtil::IsDivideMapScene(); }

    // The device's language as the file access names it ("Japanese", "English", ...), from the
    // locale environment; "English" when none is set.
    static std::string systemLanguage();

    // Forgets the game main object, the catalog and the freeze frame (the run-state reset).
    static void resetStatics();

private:
    static Platform::Routine clearFB(bool immediate);
    // ---- the publisher layer: its boot object and the promotion panel's taps ----
    void startPublisher(const std::string& language);
    static void routePanelClick();

    Host::BootOptions boot_;
    int mUpdateSkipCount = UPDATE_SKIP_FRAMES;
    // The promotion panel showed at the last update (the touch stays held one update longer).
    bool mPanelShownBefore = false;
    bool started_ = false;
    bool bootFailed_ = false;

    static inline HostEntry* sSelf = nullptr;
    static std::unique_ptr<GameMain> sGame;
    static std::unique_ptr<Common::Catalog> sCatalog;
    static inline std::shared_ptr<Platform::Texture> sFrameBuffer;
    static inline CameraCapture sCameraCapture;
};

} // namespace Morva::Engine
