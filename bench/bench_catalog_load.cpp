// Loads a generated database of about 50 MB and 50,000 records, shaped like a real game's:
// mostly scripts with many commands (texts, references, numbers, each command a chunk),
// plus some IgnoreItems, the game settings and a game's heroes, items and skills. Reports MB/s,
// records/s and the peak heap during the load.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/RomItem.h"
#include "data/Util.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "platform/Log.h"
#include "support/TestRecords.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <variant>
#include <vector>

// ---- Heap accounting: live bytes and their peak ----

namespace {
// Counting costs time, so only the one pass that measures memory counts.
std::atomic<bool> gCounting{false};
std::atomic<std::size_t> gLive{0};
std::atomic<std::size_t> gPeak{0};

void noteAlloc(void* p) {
    if (!p || !gCounting.load(std::memory_order_relaxed)) return;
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

using Morva::Test::TestScript;
using Command = TestScript::Command;

constexpr int kRecords = 50'000;

std::string text(std::mt19937& rng, int chars) {
    // Dialogue in Japanese: three UTF-8 bytes a character.
    static const char* syllables[] = {"あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "ん", "。"};
    std::string s;
    for (int i = 0; i < chars; ++i)
        s += syllables[rng() % 12];
    return s;
}

Command command(std::mt19937& rng, int indent) {
    Command c;
    c.indent = indent;
    switch (rng() % 8) {
    case 0:
    case 1:
    case 2: // MESSAGE: face, text
        c.type = 29;
        c.attrList = {std::int32_t(rng() % 4), text(rng, 40 + static_cast<int>(rng() % 40))};
        break;
    case 3: // VARIABLE: destination, operator, source, value
        c.type = 31;
        c.attrList = {std::int32_t(rng() % 100), std::int32_t(1), std::int32_t(0),
                      std::int32_t(rng() % 1000)};
        break;
    case 4: // IFSWITCH: switch, value, reference
        c.type = 46;
        c.attrList = {std::int32_t(rng() % 100), std::int32_t(1), Guid::NewGuid()};
        break;
    case 5: // PLAYSE: sound, volume, pitch
        c.type = 22;
        c.attrList = {Guid::NewGuid(), std::int32_t(100), std::int32_t(100)};
        break;
    case 6: // CHOICES: three short texts
        c.type = 30;
        c.attrList = {std::int32_t(3), text(rng, 6), text(rng, 6), text(rng, 8)};
        break;
    default: // ENDIF
        c.type = 72;
        break;
    }
    return c;
}

// The game settings and a game's worth of heroes, items and skills.
void addSettingsAndBattleData(std::mt19937& rng, std::vector<std::unique_ptr<Rom::RomItem>>& owned) {
    auto settings = std::make_unique<Rom::GameSettings>();
    settings->name = "Bench Game";
    for (int i = 0; i < 300; ++i)
        settings->switchNames.set(static_cast<std::size_t>(i), text(rng, 6));
    for (int i = 0; i < 300; ++i)
        settings->variableNames.set(static_cast<std::size_t>(i), text(rng, 6));
    for (std::size_t i = 0; i < std::size(Rom::Glossary::allTexts); ++i)
        settings->glossary.*Rom::Glossary::allTexts[i] = text(rng, 8);
    owned.push_back(std::move(settings));
    for (int i = 0; i < 40; ++i) {
        auto hero = std::make_unique<Rom::Hero>();
        hero->name = text(rng, 4);
        hero->description = text(rng, 30);
        for (int k = 0; k < 12; ++k)
            hero->skillLearnLevelsList.push_back({Guid::NewGuid(), 1 + k * 4});
        for (int k = 0; k < 20; ++k)
            hero->availableItemsList.set(Guid::NewGuid(), rng() % 2 == 0);
        hero->battleCommandList = {Guid::NewGuid(), Guid::NewGuid(), Guid::NewGuid()};
        owned.push_back(std::move(hero));
    }
    for (int i = 0; i < 1500; ++i) {
        auto item = std::make_unique<Rom::Item>();
        item->name = text(rng, 5);
        item->description = text(rng, 24);
        item->type = static_cast<Rom::ItemType>(rng() % 8);
        owned.push_back(std::move(item));
    }
    for (int i = 0; i < 600; ++i) {
        auto skill = std::make_unique<Rom::Skill>();
        skill->name = text(rng, 5);
        skill->description = text(rng, 24);
        skill->option.target = static_cast<Rom::TargetType>(rng() % 13);
        owned.push_back(std::move(skill));
    }
}

std::vector<std::uint8_t> generate(std::size_t& records) {
    std::mt19937 rng(12345);
    std::vector<std::unique_ptr<Rom::RomItem>> owned;
    owned.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        if (i % 20 == 19) {
            owned.push_back(std::make_unique<Rom::IgnoreItem>("deleted " + std::to_string(i)));
            continue;
        }
        auto s = std::make_unique<TestScript>();
        s->name = "EV" + std::to_string(i) + " page 1";
        s->trigger = static_cast<std::int32_t>(rng() % 7);
        int n = 6 + static_cast<int>(rng() % 9);
        for (int k = 0; k < n; ++k)
            s->commands.push_back(command(rng, static_cast<int>(k % 3)));
        owned.push_back(std::move(s));
    }
    addSettingsAndBattleData(rng, owned);
    std::vector<Rom::RomItem*> list;
    for (auto& r : owned)
        list.push_back(r.get());
    records = list.size();
    Catalog writer;
    MemoryStream out = MemoryStream::forWriting();
    writer.save(list, out, false);
    return out.takeBuffer();
}

void BM_CatalogLoad(benchmark::State& state) {
    Morva::Platform::Log::setEnabled(false);
    Morva::Test::registerTestKinds();
    std::size_t records = 0;
    std::vector<std::uint8_t> db = generate(records);
    const double mb = static_cast<double>(db.size()) / 1e6;

    // One pass that counts the heap: the peak during the load (the database's bytes are
    // already held), and what the loaded records keep.
    double peakAdded = 0, retained = 0;
    {
        MemoryStream stream(std::move(db));
        gLive = 0;
        gPeak = 0;
        gCounting = true;
        {
            Catalog catalog;
            catalog.load(stream, Catalog::NEVER);
            peakAdded = static_cast<double>(gPeak.load());
            retained = static_cast<double>(gLive.load());
        }
        gCounting = false;
        db = stream.takeBuffer();
    }
    const double dbBytes = static_cast<double>(db.size());

    for (auto _ : state) {
        state.PauseTiming();
        MemoryStream stream(std::move(db));
        auto catalog = std::make_unique<Catalog>();
        state.ResumeTiming();

        catalog->load(stream, Catalog::NEVER);

        state.PauseTiming();
        if (catalog->getFullList().size() != records) state.SkipWithError("records lost");
        catalog.reset();
        db = stream.takeBuffer();
        state.ResumeTiming();
    }
    state.counters["db_MB"] = mb;
    state.counters["MB/s"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsIterationInvariantRate);
    // The whole heap at its peak during the load, the database's own bytes included.
    state.counters["peak_MB"] = (dbBytes + peakAdded) / 1e6;
    state.counters["peak_x_db"] = (dbBytes + peakAdded) / dbBytes;
    // What the load added at its peak, and what the loaded records keep of it.
    state.counters["added_peak_MB"] = peakAdded / 1e6;
    state.counters["records_MB"] = retained / 1e6;
}

BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    Morva::Platform::Log::setEnabled(false);
    Morva::Test::registerTestKinds();
    std::size_t records = 0;
    MemoryStream stream(generate(records));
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

// Rounds of deleting a record, then looking up another by name, over 50,000 records.
void BM_CatalogDeleteThenFindByName(benchmark::State& state) {
    Morva::Platform::Log::setEnabled(false);
    Morva::Test::registerTestKinds();
    constexpr int kRounds = 2000;
    std::size_t records = 0;
    MemoryStream stream(generate(records));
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
