#include "app/Morva.h"

#include "app/CommandLine.h"
#include "app/GameRun.h"
#include "app/StartScreen.h"
#include "platform/AppLifecycle.h"
#include "platform/AssetStore.h"
#include "platform/FrameLoop.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "platform/StopSignal.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace Morva::App {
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

// Without any game there is only the start screen saying so.
int showStartScreen(const App::CommandLine& options, Platform::GraphicsDevice& device) {
    App::StartScreen start("");
    start.prepare(device);
    Platform::FrameLoop loop(device);
    Platform::FrameHooks hooks;
    hooks.update = [&](float elapsed) { start.update(elapsed); };
    hooks.overlay = [&](Platform::OverlayQueue& queue) { start.overlay(queue); };
    loop.run(hooks, options.frames);
    App::writeStateDump(options, App::kNoGameState);
    Platform::AppLifecycle::quit();
    if (!options.screenshot.empty() && loop.frameCount() > 0 && !device.readFrame().savePng(options.screenshot))
        return 1;
    return 0;
}

} // namespace

int runMorva(const std::vector<std::string>& args) {
    std::string error;
    std::optional<App::CommandLine> options = App::parseCommandLine(args, error);
    if (!options) {
        std::fprintf(stderr, "morva: %s\n%s", error.c_str(), App::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(App::usage(), stdout);
        return 0;
    }
    // Without a seed the generator is seeded from the clock.
    if (options->seed) Platform::Random::setDefaultSeed(*options->seed);

    // A recording that cannot be replayed as written, or an output the run could not write,
    // stops the run before it starts.
    std::optional<App::RunInput> input;
    if (App::checkOutputFiles(*options, error)) input = App::prepareRunInput(*options, error);
    if (!input) {
        std::fprintf(stderr, "morva: %s\n", error.c_str());
        return 2;
    }

    // Without a game named, the demo plays when the build made one.
    const std::string gamePath = options->game.empty() ? builtDemo() : options->game;

    // Ctrl+C and SIGTERM end the frame loop, and the run shuts down as when its window closes.
    Platform::StopSignal::install();
    Platform::GraphicsOptions graphics;
    graphics.headless = options->headless;
    if (!graphics.headless && Platform::GraphicsDevice::noDisplay())
        std::fprintf(stderr,
                     "morva: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running headless, "
                     "which shows nothing; --frames N stops after N frames, --screenshot PNG saves the "
                     "last one, and Ctrl+C stops\n");
    std::unique_ptr<Platform::GraphicsDevice> device = Platform::GraphicsDevice::create(graphics);
    if (!device) return 1;

    int status = gamePath.empty() ? showStartScreen(*options, *device)
                                  : App::runGame(*options, gamePath, *device, std::move(*input));
    device.reset();
    Platform::AssetStore::unmount();
    return status;
}

} // namespace Morva::App
