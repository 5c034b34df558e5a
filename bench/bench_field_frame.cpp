// Field frames without drawing: a 64 x 64 map with 200 placed events (half of them running a
// PARALLEL script every frame, half waiting for a talk), the field's update measured per frame
// (scheduling, page checks, every character's step and the occupancy grid). A second benchmark
// enters the same map through the map change and reports the longest share of one frame that
// the change took ("longest_frame_ms"), against its 16 ms slices.
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"
#include "field/MapScene.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "support/SceneWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using namespace Morva;
using Common::Rom::Event;
using Common::Rom::Script;
using Engine::MapScene;

constexpr int kSize = 64;
constexpr int kEvents = 200;

struct FieldWorld : Test::SceneWorld {
    Common::Rom::Map* map = addMap("bench", kSize, kSize);

    FieldWorld() {
        Script* background = script(Script::Trigger::PARALLEL);
        Script* talk = script(Script::Trigger::TALK);
        for (int i = 0; i < kEvents; ++i) {
            auto ev = std::make_unique<Event>();
            Event::Sheet sheet;
            sheet.script = (i % 2 ? talk : background)->guId;
            ev->sheetList.push_back(std::move(sheet));
            map->addEvent({{(i * 7) % kSize, (i * 13) % kSize}, ev->guId});
            catalog.addItem(std::move(ev), Common::Catalog::ALWAYS);
        }
    }
    // A script of three short waits.
    Script* script(Script::Trigger trigger) {
        auto s = std::make_unique<Script>();
        s->trigger = trigger;
        for (int i = 0; i < 3; ++i) {
            auto c = s->commands.add(Script::Command::FuncType::WAIT, 0);
            c.pushAttr(2);
            c.pushAttr(0);
        }
        Script* raw = s.get();
        catalog.addItem(std::move(s), Common::Catalog::ALWAYS);
        return raw;
    }
    // Enters the map; the longest wall time one frame of the change took, in ms.
    double enter(MapScene& scene) {
        MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
        p.guid = map->guId;
        p.x = p.y = kSize / 2;
        double longest = 0;
        auto timed = [&](auto step) {
            const auto t0 = std::chrono::steady_clock::now();
            step();
            const std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
            longest = std::max(longest, d.count());
        };
        timed([&] { scene.ChangeMap(p); });
        for (int i = 0; i < 1000 && scene.isLoading; ++i)
            timed([] { Platform::Scheduler::main().tickFrame(1.0f / 60); });
        return longest;
    }
};

void BM_FieldFrame(benchmark::State& state) {
    Platform::Log::setEnabled(false);
    FieldWorld w;
    auto scene = std::make_shared<MapScene>(&w.game);
    w.enter(*scene);
    for (auto _ : state)
        scene->Update();
    scene->Reset();
    Platform::Scheduler::resetMain();
}
BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMicrosecond);

void BM_MapChange(benchmark::State& state) {
    Platform::Log::setEnabled(false);
    double longest = 0;
    for (auto _ : state) {
        FieldWorld w;
        auto scene = std::make_shared<MapScene>(&w.game);
        longest = std::max(longest, w.enter(*scene));
        scene->Reset();
        Platform::Scheduler::resetMain();
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_MapChange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
