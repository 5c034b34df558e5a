#include "app/CommandLine.h"
#include "app/StartScreen.h"
#include "host/Boot.h"
#include "platform/AppLifecycle.h"
#include "platform/AssetStore.h"
#include "platform/FrameLoop.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"

#include <cstdio>
#include <filesystem>

using namespace Morva;

namespace {

// The demo game the build makes beside the executable (build/demo beside build/morva); empty
// when there is none.
std::string builtDemo() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const std::filesystem::path demo = exe.parent_path() / "demo";
    return std::filesystem::is_regular_file(demo / "assets", ec) ? demo.string() : std::string();
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::optional<App::CommandLine> options =
        App::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "morva: %s\n%s", error.c_str(), App::usage());
        return 2;
    }

    // Without a game named, the demo plays when the build made one.
    const std::string gamePath = options->game.empty() ? builtDemo() : options->game;
    std::unique_ptr<Common::Catalog> catalog;
    if (!gamePath.empty()) {
        catalog = Host::bootDatabase({gamePath, std::nullopt});
        if (!catalog) return 1;
    }
    // Without a seed the generator is seeded from the clock.
    if (options->seed) Platform::Random::setDefaultSeed(*options->seed);

    Platform::GraphicsOptions graphics;
    graphics.headless = options->headless;
    std::unique_ptr<Platform::GraphicsDevice> device = Platform::GraphicsDevice::create(graphics);
    if (!device) return 1;

    int status = 0;
    {
        // "games/forest/" names the folder "forest" just as "games/forest" does.
        std::filesystem::path game = std::filesystem::path(gamePath).lexically_normal();
        if (!game.has_filename()) game = game.parent_path();
        App::StartScreen start(game.filename().string());
        start.prepare(*device);
        Platform::FrameLoop loop(*device);
        Platform::FrameHooks hooks;
        auto& scenes = Platform::SceneManager::main();
        auto& routines = Platform::Scheduler::main();
        hooks.update = [&](float elapsed) {
            scenes.update(elapsed);
            routines.tickFrame(elapsed);
            start.update(elapsed);
        };
        hooks.overlay = [&](Platform::OverlayQueue& queue) { start.overlay(queue); };
        hooks.endOfFrame = [&] {
            routines.tickEndOfFrame();
            scenes.endFrame();
        };
        loop.run(hooks, options->frames);
        // The app's objects hear of the end while the scenes still stand (the preferences are saved then).
        Platform::AppLifecycle::quit();
        // The frame target still holds the last frame after it was shown.
        if (!options->screenshot.empty() && loop.frameCount() > 0 &&
            !device->readFrame().savePng(options->screenshot))
            status = 1;
    }
    device.reset();
    catalog.reset();
    Platform::AssetStore::unmount();
    return status;
}
