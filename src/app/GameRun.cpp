#include "app/GameRun.h"

#include "app/DumpFile.h"
#include "field/MapScene.h"
#include "game/EntryScene.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "game/RunState.h"
#include "game/StateDump.h"
#include "host/HostResolution.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Touch.h"
#include "platform/AppLifecycle.h"
#include "platform/AudioDevice.h"
#include "platform/FrameLoop.h"
#include "platform/InputDevices.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "platform/Texture.h"
#include "publisher/PlayforgeHost.h"
#include "script/ScriptRunner.h"

#include <cctype>
#include <cstdint>
#include <iomanip>
#include <sstream>

namespace {
// One clock read of a run that must repeat, in 100-ns ticks (1 ms).
constexpr std::int64_t kWorkTick = 10000;
} // namespace

namespace Morva::App {

namespace {

using Engine::HostEntry;

// The frame target is the screen the game draws on: its size never changes, and a window only
// shows it scaled.
class DeviceDisplay : public Engine::HostDisplay {
public:
    explicit DeviceDisplay(Platform::GraphicsDevice& device) : device_(device) {}
    int screenWidth() const override { return device_.width(); }
    int screenHeight() const override { return device_.height(); }
    void setTargetFrameRate(int) override {}
    void setResolution(int, int, bool, int) override {}

private:
    Platform::GraphicsDevice& device_;
};

} // namespace

std::filesystem::path storeFileFor(const std::string& gamePath) {
    std::error_code ec;
    std::filesystem::path game = std::filesystem::absolute(gamePath, ec).lexically_normal();
    if (!game.has_filename()) game = game.parent_path();
    // The folder's name for a person looking, and a hash of the whole path so that two games of
    // one name stay apart.
    std::string name;
    for (char c : game.filename().string())
        name += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.') ? c : '_';
    // FNV-1a: the same on every build, so the saves are found again after an update.
    std::uint64_t fnv = 14695981039346656037ull;
    for (unsigned char c : game.string())
        fnv = (fnv ^ c) * 1099511628211ull;
    std::ostringstream hash;
    hash << std::hex << std::setw(16) << std::setfill('0') << fnv;
    return com::varnok::playforge::PlayforgeHost::dataFolder().parent_path() / "games" /
           (name + "-" + hash.str().substr(0, 12)) / "prefs.db";
}

void writeStateDump(const CommandLine& options, const std::string& text) {
    if (options.dumpState.empty()) return;
    std::string error;
    if (!writeDumpFile(options.dumpState, text, error)) Platform::Log::error("morva: " + error);
}

std::optional<RunInput> prepareRunInput(const CommandLine& options, std::string& error) {
    RunInput input;
    if (!options.input.empty()) {
        input.replay = Platform::InputRecording::load(options.input, error);
        if (!input.replay) return std::nullopt;
    }
    if (!options.record.empty()) {
        input.recorder = std::make_unique<Platform::InputRecorder>();
        if (!input.recorder->open(options.record, error)) return std::nullopt;
    }
    return input;
}

int runGame(const CommandLine& options, const std::string& gamePath, Platform::GraphicsDevice& device,
            RunInput input) {
    Platform::KeyValueStore store;
    {
        const std::filesystem::path file = storeFileFor(gamePath);
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        store.open(file.string());
    }
    com::varnok::playforge::PlayforgeHost::setKeyValueStore(&store);

    // A headless run must repeat exactly and is not heard: its sounds play on the frame clock
    // into a device that drops them. So does a run on a machine without a sound output.
    std::unique_ptr<Platform::AudioDevice> audio = Platform::AudioDevice::openForRun(device.headless());

    DeviceDisplay display(device);
    Engine::HostResolution::setDisplay(&display);
    Engine::GameMain::setProcessArguments(options.testPlay);
    // The freeze frame is what the main camera sees, drawn again on its own.
    HostEntry::setCameraCapture(
        [&device] { return Host::captureMainCamera(device.width(), device.height()); });

    // Runs that must repeat measure the map change's slices and the scripts' budgets by work,
    // not by the wall clock: each read of the clock counts one millisecond.
    if (device.headless() || input.replay || input.recorder)
        Engine::MapScene::countWorkInsteadOfTime(kWorkTick);
    Engine::ScriptRunner::sTrace = options.traceScripts;

    Host::loadEntryScene({gamePath, std::nullopt});

    // Touch points come from the platform's fingers and mouse; game controllers only in a window.
    BrisalIO::Touch::setPointReader(&BrisalIO::Controller::readPlatformPoint);
    Platform::InputDevices::setFrameSize(device.width(), device.height());
    if (!device.headless()) Platform::InputDevices::start();

    int status = 0;
    {
        Platform::FrameLoop loop(device);
        // A run that is recorded or replayed steps the game by 1/60 s a frame in a window too, so
        // that the recording replays headless into the same state; it still keeps to real time.
        loop.setFixedStep(input.replay.has_value() || input.recorder != nullptr);
        std::optional<Platform::InputReplay> replay;
        if (input.replay) replay.emplace(std::move(*input.replay));
        // An event belongs to the frame whose update sees it first.
        auto applyInput = [&](Platform::InputEvent event) {
            event.frame = loop.frameCount();
            if (input.recorder) input.recorder->add(event);
            Platform::InputDevices::apply(event);
        };
        Platform::FrameHooks hooks;
        hooks.event = [&](const SDL_Event& event) {
            for (Platform::InputEvent& e : Platform::InputDevices::fromSdl(event))
                if (!replay) applyInput(std::move(e));
        };
        hooks.update = [&](float elapsed) {
            if (replay)
                for (Platform::InputEvent& e : replay->take(loop.frameCount()))
                    applyInput(std::move(e));
            Host::updateFrame(elapsed);
            if (HostEntry* entry = HostEntry::self(); entry && entry->bootFailed()) {
                status = 1;
                loop.quit();
            }
        };
        hooks.draw = [&] { Host::drawFrame(device.frame()); };
        hooks.overlay = [&](Platform::OverlayQueue& queue) {
            Host::overlayFrame(queue, device.width(), device.height());
        };
        hooks.endOfFrame = [] { Host::endFrame(); };
        loop.run(hooks, options.frames);
        if (input.recorder) input.recorder->end(loop.frameCount());
        // The state as the last frame left it, before the shutdown takes it apart. A dump that
        // cannot be written is logged and leaves the run's status as the game made it.
        if (!options.dumpState.empty()) {
            const Engine::GameMain* game = HostEntry::game();
            writeStateDump(options, game ? Game::describeState(*game) : std::string(kNoGameState));
        }
        // The app's objects hear of the end while the scenes still stand (the preferences are
        // saved then).
        Platform::AppLifecycle::quit();
        if (HostEntry* entry = HostEntry::self()) entry->quit();
        if (status == 0 && !options.screenshot.empty() && loop.frameCount() > 0 &&
            !device.readFrame().savePng(options.screenshot))
            status = 1;
    }
    // Everything the run made goes before the store, the display and the sound device it points at.
    Game::resetRunState();
    audio.reset();
    return status;
}

} // namespace Morva::App
