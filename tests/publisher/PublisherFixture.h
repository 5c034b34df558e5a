/*
 * Gives a test its own folder, store, journal and native object, and puts the layer's shared state
 * back before and after the test body. The fixture owns the store and only lends it to
 * PlayforgeHost, while the journal and the native object are handed over and then reached through
 * plain pointers. The byte helpers let a test read or overwrite saved files directly.
 */
#pragma once
// A clean publisher layer for each test: no scenes, no lifecycle listeners, a fresh bus, a data
// folder and a key-value store of the test's own, an analytics journal in memory and a fresh native
// stand-in.
#include "support/TestFolder.h"
#include "platform/AppLifecycle.h"
#include "platform/GameTime.h"
#include "platform/KeyValueStore.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "publisher/AnalyticsJournal.h"
#include "publisher/GameEventMgr.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeHost.h"
#include "publisher/PlayforgeSystem.h"
#include "publisher/RunState.h"
#include "platform/RunState.h"
#include "publisher/XSaveVault.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace com::varnok::playforge::testing {

namespace fs = std::filesystem;

inline void clearScenes() {
    auto& scenes = Morva::Platform::SceneManager::main();
    for (Morva::Platform::Scene* s : scenes.loadedScenes())
        scenes.unloadScene(s);
    scenes.endFrame();
}

// Stream buffer iterators read raw bytes, so white space is kept. A file that cannot be opened
// gives an empty vector, just like an empty file.
inline std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The parent folder must exist, as ofstream creates files but not folders.
inline void writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class PublisherTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ::Morva::Test::freshTestFolder("morva-pub");
        resetLayer();
        store = std::make_unique<Morva::Platform::KeyValueStore>();
        // A failed open ends SetUp here and skips the test body, but TearDown still runs, with
        // journal and native null.
        ASSERT_TRUE(store->open((dir / "prefs.db").string()));
        PlayforgeHost::setKeyValueStore(store.get());
        PlayforgeHost::setDataFolder(dir / "files");
        auto j = std::make_unique<AnalyticsJournal>(fs::path());
        // Taken before the move, which leaves j null.
        journal = j.get();
        AnalyticsSdk::install(std::move(j));
        auto n = std::make_unique<PFNativeStandIn>();
        native = n.get();
        PFCoreUtils::setUtilClass(std::move(n));
    }
    void TearDown() override {
        // The layer is reset while the store is alive, because PlayforgeHost was given only a
        // plain pointer to it. The store then goes before the folder that holds its database.
        resetLayer();
        store.reset();
        fs::remove_all(dir);
    }
    static void resetLayer() {
        Morva::Platform::Scheduler::main().stopAll();
        clearScenes();
        resetRunState();
        Morva::Platform::resetRunState();
    }
    fs::path saveFile() const { return dir / "files" / XSaveVault::SaveFileName; }
    std::string backupText() const { return store->get("xsavevault.sav_bkdata", ""); }

    fs::path dir;
    std::unique_ptr<Morva::Platform::KeyValueStore> store;
    AnalyticsJournal* journal = nullptr;
    PFNativeStandIn* native = nullptr;
};

} // namespace com::varnok::playforge::testing
