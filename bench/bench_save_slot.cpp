// Saving and loading one full save slot (every switch, variable and string variable set, 99
// item stacks, four heroes) through the key-value store on disk, its commit included.
#include "../tools/SaveSlotSample.h"
#include "data/gamedata/GameDataManager.h"
#include "platform/KeyValueStore.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace Morva;
using Common::GameData::GameDataManager;

// A store on disk with one full state to save. The folder carries the process id, so that two runs
// at once do not share a database. GameDataManager reaches the store through a static pointer, so
// only one SlotBench may live at a time.
struct SlotBench {
    fs::path dir = fs::temp_directory_path() / ("morva-bench-slot-" + std::to_string(::getpid()));
    Common::Catalog catalog;
    Platform::KeyValueStore store;
    std::unique_ptr<GameDataManager> state;

    SlotBench() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        store.open((dir / "prefs.db").string());
        GameDataManager::setKeyValueStore(&store);
        // The catalog has to be filled first, because the full state is built from it.
        Sample::fillSlotDatabase(catalog);
        state = Sample::fullState(catalog);
    }
    ~SlotBench() {
        // The static pointer is cleared before the store goes away, or it would be left dangling;
        // the store is closed before its folder is deleted.
        GameDataManager::setKeyValueStore(nullptr);
        store.close();
        fs::remove_all(dir);
    }
};

void BM_SaveFullSlot(benchmark::State& s) {
    SlotBench b;
    for (auto _ : s) {
        if (!GameDataManager::Save(*b.state, 7)) s.SkipWithError("the save failed");
    }
    // Slot 7 is kept under the key with the two-digit number 07; the size is that of the stored
    // text.
    s.counters["slot text bytes"] = static_cast<double>(b.store.get("savedata/Save_07.lms")->size());
}
BENCHMARK(BM_SaveFullSlot)->Unit(benchmark::kMicrosecond);

void BM_LoadFullSlot(benchmark::State& s) {
    SlotBench b;
    // One save outside the timing gives the loop something to load.
    GameDataManager::Save(*b.state, 7);
    for (auto _ : s) {
        auto loaded = GameDataManager::Load(b.catalog, 7);
        benchmark::DoNotOptimize(loaded.get());
        // The sample party has 99 item stacks, so another count means that the loop is not timing
        // a full load.
        if (loaded->party->items.size() != 99) s.SkipWithError("the slot did not load");
    }
}
BENCHMARK(BM_LoadFullSlot)->Unit(benchmark::kMicrosecond);

// The slot bytes alone, without Base64 or the store.
void BM_WriteSlotBytes(benchmark::State& s) {
    SlotBench b;
    for (auto _ : s)
        benchmark::DoNotOptimize(GameDataManager::writeSlotBytes(*b.state));
}
BENCHMARK(BM_WriteSlotBytes)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // An empty sink drops the log messages, so that writing them does not add to the measured
    // times.
    Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
