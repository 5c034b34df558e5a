#pragma once
// The demo game booted through the scene "Entry" on a headless device, stepped frame by frame as
// the program steps it. Its saves go to a store file of its own.
#include "field/MapData.h"
#include "field/MapScene.h"
#include "game/EntryScene.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "game/RunState.h"
#include "host/HostResolution.h"
#include "host/ModifiedModel.h"
#include "platform/AudioDevice.h"
#include "platform/GraphicsDevice.h"
#include "platform/KeyValueStore.h"
#include "platform/Overlay.h"
#include "publisher/PlayforgeHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace Morva::Host::Testing {

inline const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";

using Engine::FixedDisplay;

class GameHarness {
public:
    // folder: the game to boot (the demo unless another is named).
    explicit GameHarness(std::vector<std::string> arguments = {}, const std::string& folder = kDemo) {
        Platform::GraphicsOptions options;
        options.headless = true;
        device_ = Platform::GraphicsDevice::create(options);
        // The sounds play on the frame clock, as in a headless run; tests may take the samples.
        audio_ = Platform::AudioDevice::openLoopback();
        storeFile_ = std::filesystem::temp_directory_path() /
                     ("morva-game-" + std::to_string(::getpid()) + "-" + std::to_string(++sRuns) + ".db");
        std::filesystem::remove(storeFile_);
        store_.open(storeFile_.string());
        com::varnok::playforge::PlayforgeHost::setKeyValueStore(&store_);
        Engine::HostResolution::setDisplay(&display_);
        Engine::GameMain::setProcessArguments(std::move(arguments));
        // As a headless run of the program: the map change's slices count work, not time.
        Engine::MapScene::countWorkInsteadOfTime(10000);
        loadEntryScene({folder, std::string("English")});
    }
    ~GameHarness() {
        // The game and everything it holds go while the device and the store still stand.
        Game::resetRunState();
        store_.close();
        std::filesystem::remove(storeFile_);
        std::filesystem::remove(storeFile_.string() + "-wal");
        std::filesystem::remove(storeFile_.string() + "-shm");
    }

    bool hasDevice() const { return device_ != nullptr; }
    Platform::GraphicsDevice* device() const { return device_.get(); }
    Platform::AudioDevice* audio() const { return audio_.get(); }

    // One host frame of `elapsed` seconds: the 3D pass draws into the device's frame, the overlay
    // pass's calls are kept in lastOverlay.
    void frame(float elapsed = 1.0f / 60.0f) {
        updateFrame(elapsed);
        if (device_) {
            device_->beginFrame();
            drawFrame(device_->frame());
        }
        lastOverlay.clear();
        overlayFrame(lastOverlay, 960, 540);
        endFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i)
            frame();
    }
    // Steps until the game shows `scene`, at most `limit` frames; true when it got there.
    bool runUntil(Engine::GameMain::Scenes scene, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (game() && game()->getScenes() == scene) return true;
            frame();
        }
        return game() && game()->getScenes() == scene;
    }

    Engine::GameMain* game() const { return Engine::HostEntry::game(); }
    Platform::KeyValueStore& store() { return store_; }

    Platform::OverlayQueue lastOverlay;

private:
    static inline int sRuns = 0;
    std::unique_ptr<Platform::GraphicsDevice> device_;
    std::unique_ptr<Platform::AudioDevice> audio_;
    FixedDisplay display_;
    std::filesystem::path storeFile_;
    Platform::KeyValueStore store_;
};

// How many of a map's placed objects have a model that the 3D pass would draw (active in the
// scene graph).
inline int shownMapObjects(const Engine::MapData& map) {
    int shown = 0;
    for (const auto& o : map.mapobjects)
        if (o->minst && o->minst->inst && o->minst->inst->object() &&
            o->minst->inst->object()->activeInHierarchy())
            ++shown;
    return shown;
}

} // namespace Morva::Host::Testing
