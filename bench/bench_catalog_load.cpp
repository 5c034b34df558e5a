// Loads a generated database of about 50 MB shaped like a real game's map files: events with
// two or three pages, each page's script of many commands (texts, references, numbers, nested
// blocks) after its event, and some IgnoreItems. Reports MB/s and records/s of a warm load, of
// a load from a file into a heap that has given its pages back (as in a fresh process), and of
// freeing the records, and the peak heap and allocation count of a load.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/IgnoreItem.h"
#include "data/RomItem.h"
#include "data/Util.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

// ---- Heap accounting: live bytes and their peak ----

namespace {
// Counting costs time, so only the one pass that measures memory counts.
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};
std::atomic<std::size_t> gAllocations{0};

void noteAlloc(void* p) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t now =
        gLive.fetch_add(malloc_usable_size(p), std::memory_order_relaxed) + malloc_usable_size(p);
    std::size_t peak = gPeak.load(std::memory_order_relaxed);
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
void noteFree(void* p) {
    if (p && gCounting.load(std::memory_order_relaxed))
        gLive.fetch_sub(malloc_usable_size(p), std::memory_order_relaxed);
}
void* allocate(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    noteAlloc(p);
    return p;
}
void* allocateAligned(std::size_t n, std::align_val_t a) {
    void* p = std::aligned_alloc(static_cast<std::size_t>(a),
                                 (n + static_cast<std::size_t>(a) - 1) & ~(static_cast<std::size_t>(a) - 1));
    if (!p) throw std::bad_alloc();
    noteAlloc(p);
    return p;
}
void release(void* p) noexcept {
    noteFree(p);
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) {
    return allocate(n);
}
void* operator new[](std::size_t n) {
    return allocate(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocateAligned(n, a);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    release(p);
}

namespace {

using namespace Morva::Common;
using Rom::Event;
using Rom::Script;
using FuncType = Script::Command::FuncType;

constexpr int kEvents = 5'000;

std::string text(std::mt19937& rng, int chars) {
    // Dialogue in Japanese: three UTF-8 bytes a character.
    static const char* syllables[] = {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ん", "。"};
    std::string s;
    for (int i = 0; i < chars; ++i)
        s += syllables[rng() % 12];
    return s;
}

// One page's script: talk, choices, flags, sounds, movement, nested blocks; with the command
// numbers and attribute layouts the interpreter reads.
void fillScript(Script& s, std::mt19937& rng, const std::vector<Guid>& sounds) {
    auto add = [&](FuncType t, int indent) { return s.commands.add(t, indent); };
    const int blocks = 4 + static_cast<int>(rng() % 6);
    for (int b = 0; b < blocks; ++b) {
        {
            auto c = add(FuncType::IFSWITCH, 0);
            c.pushAttr(static_cast<std::int32_t>(rng() % 200));
            c.pushAttr(0);
        }
        for (int m = 0, n = 1 + static_cast<int>(rng() % 3); m < n; ++m) {
            auto c = add(FuncType::MESSAGE, 1);
            c.pushAttr(text(rng, 20 + static_cast<int>(rng() % 60)));
            c.pushAttr(0);
        }
        {
            auto c = add(FuncType::CHOICES, 1);
            c.pushAttr(2);
            c.pushAttr(text(rng, 4));
            c.pushAttr(text(rng, 5));
            c.pushAttr(4);
        }
        add(FuncType::BRANCH, 1);
        {
            auto c = add(FuncType::PLAYSE, 2);
            c.pushAttr(sounds[rng() % sounds.size()]);
            c.pushAttr(100);
            c.pushAttr(100);
        }
        {
            auto c = add(FuncType::VARIABLE, 2);
            for (std::int32_t v :
                 {0, static_cast<std::int32_t>(rng() % 100), 1, 0, static_cast<std::int32_t>(rng() % 50)})
                c.pushAttr(v);
        }
        add(FuncType::BRANCH, 1);
        {
            auto c = add(FuncType::SWITCH, 2);
            c.pushAttr(static_cast<std::int32_t>(rng() % 200));
            c.pushAttr(0);
        }
        add(FuncType::ENDIF, 1);
        add(FuncType::ELSE, 0);
        {
            auto c = add(FuncType::ROTATE, 1);
            c.pushAttr(static_cast<std::int32_t>(rng() % 4));
        }
        {
            auto c = add(FuncType::WAIT, 1);
            c.pushAttr(30);
            c.pushAttr(0);
        }
        add(FuncType::ENDIF, 0);
    }
}

// Events with two or three pages, each page's script after its event, as a map file holds
// them, and a few IgnoreItems.
std::vector<std::uint8_t> generate(std::size_t& records, std::size_t& commands) {
    std::mt19937 rng(12345);
    std::vector<Guid> sounds;
    for (int i = 0; i < 40; ++i)
        sounds.push_back(Guid::NewGuid());
    std::vector<std::unique_ptr<Rom::RomItem>> owned;
    commands = 0;
    for (int i = 0; i < kEvents; ++i) {
        auto e = std::make_unique<Event>();
        e->name = "EV" + std::to_string(i);
        std::vector<std::unique_ptr<Script>> scripts;
        for (int p = 0, pages = 2 + static_cast<int>(rng() % 2); p < pages; ++p) {
            auto s = std::make_unique<Script>();
            s->name = e->name + " page " + std::to_string(p + 1);
            s->trigger = p == 0 ? Script::Trigger::TALK : Script::Trigger::AUTO;
            fillScript(*s, rng, sounds);
            commands += s->commands.size();
            Event::Sheet& sheet = e->sheetList.emplace_back();
            sheet.name = "page " + std::to_string(p + 1);
            sheet.script = s->guId;
            sheet.graphic = sounds[rng() % sounds.size()];
            if (p > 0)
                sheet.condList.push_back({Event::Condition::Type::COND_TYPE_SWITCH,
                                          Script::Command::ConditionType::EQUAL,
                                          static_cast<std::int32_t>(p),
                                          0,
                                          {}});
            sheet.moveType = static_cast<Event::MoveType>(rng() % 4);
            scripts.push_back(std::move(s));
        }
        owned.push_back(std::move(e));
        for (auto& s : scripts)
            owned.push_back(std::move(s));
        if (i % 50 == 49) owned.push_back(std::make_unique<Rom::IgnoreItem>("deleted " + std::to_string(i)));
    }
    std::vector<Rom::RomItem*> list;
    for (auto& r : owned)
        list.push_back(r.get());
    records = list.size();
    Catalog writer;
    MemoryStream out = MemoryStream::forWriting();
    writer.save(list, out, false);
    return out.takeBuffer();
}

struct Database {
    std::vector<std::uint8_t> bytes;
    std::size_t records = 0;
    std::size_t commands = 0;
    Database() {
        Morva::Platform::Log::setEnabled(false);
        bytes = generate(records, commands);
    }
};
Database& database() {
    static Database db;
    return db;
}

void setCommonCounters(benchmark::State& state, const Database& db) {
    const double mb = static_cast<double>(db.bytes.size()) / 1e6;
    state.counters["db_MB"] = mb;
    state.counters["MB/s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(db.records), benchmark::Counter::kIsIterationInvariantRate);
}

// A warm load: the heap already holds pages from earlier iterations.
void BM_CatalogLoad(benchmark::State& state) {
    Database& db = database();

    // One pass that counts the heap: the peak during the load (the database's bytes are
    // already held), and what the loaded records keep.
    double peakAdded = 0, retained = 0, allocations = 0;
    {
        MemoryStream stream(std::move(db.bytes));
        gLive = 0;
        gPeak = 0;
        gAllocations = 0;
        gCounting = true;
        {
            Catalog catalog;
            catalog.load(stream, Catalog::NEVER);
            peakAdded = static_cast<double>(gPeak.load());
            retained = static_cast<double>(gLive.load());
            allocations = static_cast<double>(gAllocations.load());
        }
        gCounting = false;
        db.bytes = stream.takeBuffer();
    }
    const double dbBytes = static_cast<double>(db.bytes.size());

    for (auto _ : state) {
        state.PauseTiming();
        MemoryStream stream(std::move(db.bytes));
        auto catalog = std::make_unique<Catalog>();
        state.ResumeTiming();

        catalog->load(stream, Catalog::NEVER);

        state.PauseTiming();
        if (catalog->getFullList().size() != db.records) state.SkipWithError("records lost");
        catalog.reset();
        db.bytes = stream.takeBuffer();
        state.ResumeTiming();
    }
    setCommonCounters(state, db);
    state.counters["commands"] = static_cast<double>(db.commands);
    // The whole heap at its peak during the load, the database's own bytes included.
    state.counters["peak_MB"] = (dbBytes + peakAdded) / 1e6;
    state.counters["peak_x_db"] = (dbBytes + peakAdded) / dbBytes;
    // What the load added at its peak, and what the loaded records keep of it.
    state.counters["added_peak_MB"] = peakAdded / 1e6;
    state.counters["records_MB"] = retained / 1e6;
    state.counters["allocations"] = allocations;
}

// A load as in a fresh process: the file is read from disk, and the heap has given its free
// pages back to the system first, so that the load meets its page faults.
void BM_CatalogLoadFromFile(benchmark::State& state) {
    Database& db = database();
    const std::string path = "/tmp/morva_bench_catalog.lmr";
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(db.bytes.data()),
                   static_cast<std::streamsize>(db.bytes.size()));
    }
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();

        std::vector<std::uint8_t> bytes(std::filesystem::file_size(path));
        std::ifstream(path, std::ios::binary)
            .read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        MemoryStream stream(std::move(bytes));
        auto catalog = std::make_unique<Catalog>();
        catalog->load(stream, Catalog::NEVER);

        state.PauseTiming();
        if (catalog->getFullList().size() != db.records) state.SkipWithError("records lost");
        catalog.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    setCommonCounters(state, db);
}

// Freeing a loaded catalog, measured against the database's size like the loads.
void BM_CatalogFree(benchmark::State& state) {
    Database& db = database();
    for (auto _ : state) {
        state.PauseTiming();
        MemoryStream stream(std::move(db.bytes));
        auto catalog = std::make_unique<Catalog>();
        catalog->load(stream, Catalog::NEVER);
        db.bytes = stream.takeBuffer();
        state.ResumeTiming();

        catalog.reset();
    }
    setCommonCounters(state, db);
}

BENCHMARK(BM_CatalogLoad)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogLoadFromFile)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CatalogFree)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A new catalog holding the generated file, read from its start.
std::unique_ptr<Catalog> loadedCatalog(MemoryStream& stream) {
    auto catalog = std::make_unique<Catalog>();
    stream.setPosition(0);
    catalog->load(stream, Catalog::NEVER);
    stream.setPosition(0);
    return catalog;
}

// The same file read a second time under ALWAYS: every record replaces its twin.
void BM_CatalogReloadAlways(benchmark::State& state) {
    const Database& db = database();
    const std::size_t records = db.records;
    MemoryStream stream(std::vector<std::uint8_t>(db.bytes));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = loadedCatalog(stream);
        state.ResumeTiming();

        catalog->load(stream, Catalog::ALWAYS);
        benchmark::DoNotOptimize(catalog->getFullList().size());

        state.PauseTiming();
        if (catalog->getFullList().size() != records) state.SkipWithError("records lost");
        catalog.reset();
        state.ResumeTiming();
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CatalogReloadAlways)->Unit(benchmark::kMillisecond);

// Rounds of deleting a record, then looking up another by name, over the whole database.
void BM_CatalogDeleteThenFindByName(benchmark::State& state) {
    constexpr int kRounds = 2000;
    const Database& db = database();
    const std::size_t records = db.records;
    MemoryStream stream(std::vector<std::uint8_t>(db.bytes));
    for (auto _ : state) {
        state.PauseTiming();
        auto catalog = loadedCatalog(stream);
        std::vector<Rom::RomItem*> order = catalog->getFullList();
        catalog->getItemFromName<Rom::RomItem>(order[0]->name); // the index is built before timing
        state.ResumeTiming();

        for (int i = 0; i < kRounds; ++i) {
            catalog->deleteItem(order[static_cast<std::size_t>(i) * 2]);
            auto* found =
                catalog->getItemFromName<Rom::RomItem>(order[static_cast<std::size_t>(i) * 2 + 1]->name);
            benchmark::DoNotOptimize(found);
        }

        state.PauseTiming();
        if (catalog->getFullList().size() != records - kRounds) state.SkipWithError("wrong removals");
        catalog.reset();
        state.ResumeTiming();
    }
    state.counters["rounds/s"] =
        benchmark::Counter(static_cast<double>(kRounds), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CatalogDeleteThenFindByName)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
