#pragma once
// A whole headless frame of a game as the program paints it: the update, the 3D pass, the 2D
// overlay, the end of the frame and the present, either as our code alone (the 3D pass walks and
// sorts without issuing GL calls, the overlay lays its calls out without drawing them) or with the
// GL work, waited for to its end.
#include "BenchSupport.h"
#include "game/EntryScene.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "game/RunState.h"
#include "host/HostResolution.h"
#include "platform/AudioDevice.h"
#include "platform/GraphicsDevice.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "platform/OverlayRenderer.h"
#include "platform/Renderer3D.h"
#include "publisher/PlayforgeHost.h"

#include <epoxy/gl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Morva::Bench {

class FixedDisplay : public Engine::HostDisplay {
public:
    explicit FixedDisplay(const Platform::GraphicsDevice& device) : device_(device) {}
    int screenWidth() const override { return device_.width(); }
    int screenHeight() const override { return device_.height(); }
    void setTargetFrameRate(int) override {}
    void setResolution(int, int, bool, int) override {}

private:
    const Platform::GraphicsDevice& device_;
};

// The game in `folder` booted on a headless device, with a store file of its own; the caller
// steps its frames. Without a device (device() null) nothing else is made.
class DemoGame {
public:
    DemoGame(std::vector<std::string> arguments, const std::string& folder) {
        Platform::Log::setEnabled(false);
        Platform::GraphicsOptions options;
        options.headless = true;
        device_ = Platform::GraphicsDevice::create(options);
        if (!device_) return;
        display_ = std::make_unique<FixedDisplay>(*device_);
        audio_ = Platform::AudioDevice::openForRun(true);
        store_ = std::filesystem::temp_directory_path() / ("morva-bench-frame-" + std::to_string(::getpid()) + ".db");
        std::filesystem::remove(store_);
        keyValues_.open(store_.string());
        com::varnok::playforge::PlayforgeHost::setKeyValueStore(&keyValues_);
        Engine::HostResolution::setDisplay(display_.get());
        Engine::GameMain::setProcessArguments(std::move(arguments));
        renderer_ = std::make_unique<Platform::OverlayRenderer>();
        Host::loadEntryScene({folder, std::nullopt});
    }
    ~DemoGame() {
        renderer_.reset();
        Game::resetRunState();
        audio_.reset();
        keyValues_.close();
        for (const char* end : {"", "-wal", "-shm"})
            std::filesystem::remove(store_.string() + end);
        device_.reset();
        Platform::Log::setEnabled(true);
    }
    DemoGame(const DemoGame&) = delete;
    DemoGame& operator=(const DemoGame&) = delete;

    Platform::GraphicsDevice* device() const { return device_.get(); }

protected:
    std::unique_ptr<Platform::GraphicsDevice> device_;
    std::unique_ptr<FixedDisplay> display_;
    std::unique_ptr<Platform::AudioDevice> audio_;
    std::filesystem::path store_;
    Platform::KeyValueStore keyValues_;
    std::unique_ptr<Platform::OverlayRenderer> renderer_;
    Platform::OverlayQueue queue_;
};

// The game in `folder` booted to one scene on a headless device, with a store file of its own.
class DemoFrame : public DemoGame {
public:
    DemoFrame(std::vector<std::string> arguments, Engine::GameMain::Scenes scene, const std::string& folder)
        : DemoGame(std::move(arguments), folder) {
        if (!device_) return;
        // Past the scene change and the frames that load what the scene shows.
        for (int i = 0; i < 1200 && !ready_; ++i) {
            frame(true);
            if (Engine::HostEntry::game() && Engine::HostEntry::game()->getScenes() == scene)
                ready_ = i > 240;
        }
    }

    bool ready() const { return ready_; }

    // The benchmark's frames, each painted twice: as our code alone and with the GL work, after
    // `step` (outside the timing). The counters are CPU time per frame: "whole ms" of the whole
    // process with the GL work, "ours ms" of the main thread with our code alone, "driver ms" the
    // difference.
    void paint(benchmark::State& state, const std::function<void()>& step) {
        double ours = 0, whole = 0;
        for (auto _ : state) {
            state.PauseTiming();
            step();
            double start = threadSeconds();
            frame(false);
            ours += threadSeconds() - start;
            state.ResumeTiming();
            start = processSeconds();
            frame(true);
            whole += processSeconds() - start;
        }
        const double frames = double(state.iterations());
        state.counters["3D draws"] = Platform::Renderer3D::main().lastStats().drawCalls;
        state.counters["2D quads"] = renderer_->builtQuads();
        state.counters["whole ms"] = 1e3 * whole / frames;
        state.counters["ours ms"] = 1e3 * ours / frames;
        state.counters["driver ms"] = 1e3 * (whole - ours) / frames;
    }
    const Platform::OverlayRenderer& overlay() const { return *renderer_; }

    // One frame as the frame loop paints it; without gl, our code alone.
    void frame(bool gl) {
        Host::updateFrame(1.0f / 60.0f);
        Platform::Renderer3D::main().setGpuWork(gl);
        if (gl) device_->beginFrame();
        Host::drawFrame(device_->frame());
        Platform::Renderer3D::main().setGpuWork(true);
        Host::overlayFrame(queue_, device_->width(), device_->height());
        if (gl) {
            renderer_->draw(queue_, device_->frame());
            device_->frame().bind();
        } else {
            renderer_->build(queue_, device_->width(), device_->height());
            queue_.clear();
        }
        Host::endFrame();
        if (gl) {
            device_->present();
            glFinish();
        }
    }

private:
    bool ready_ = false;
};

} // namespace Morva::Bench
