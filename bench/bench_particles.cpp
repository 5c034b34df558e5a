// One busy emitter a frame: a thousand live particles moved, aged and coloured, then turned into
// billboard quads, as the field's weather effects cost every frame.
#include "platform/ParticleSystem.h"
#include "platform/Scene.h"
#include "platform/SceneManager.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Morva::Platform;

// The numbers aim at a steady thousand: 500 particles a second, living 2 seconds on average, give
// about 1000, which is also the cap. A change to the rate or the lifetime alone moves the load
// away from that. The fixed seed keeps runs comparable.
void configure(ParticleSystem& ps) {
    ps.reseed(3);
    ps.main.maxParticles = 1000;
    ps.main.startLifetime = MinMax::between(1.5f, 2.5f);
    ps.main.startSpeed = MinMax::constant(1);
    ps.main.simulationSpace = SimulationSpace::World;
    ps.main.gravityModifier = 0.2f;
    ps.emission.rateOverTime = 500;
    ps.shape.shapeType = ShapeType::Box;
    ps.shape.scale = {12, 0.5f, 12};
    ps.velocityOverLifetime = {true, MinMax::constant(0), MinMax::between(-9, -7), MinMax::constant(0)};
    ps.colorOverLifetime.enabled = true;
    // Gradient keys put the time last: the alpha climbs from 0 to 0.8 at half the lifetime and
    // falls back to 0.
    ps.colorOverLifetime.color = {{{{1, 1, 1, 1}, 0}, {{0.8f, 0.8f, 0.8f, 1}, 1}},
                                  {{0, 0}, {0.8f, 0.5f}, {0, 1}}};
    ps.sizeOverLifetime.enabled = true;
    ps.sizeOverLifetime.separateAxes = true;
    // Curve keys put the time first, the other way round from the gradient above.
    ps.sizeOverLifetime.y.keys = {{0, 3}, {0.5f, 4}, {1, 3}};
    ps.textureSheetAnimation.enabled = true;
    ps.textureSheetAnimation.numTilesX = 2;
    ps.textureSheetAnimation.numTilesY = 2;
    ps.renderer.sortMode = SortMode::YoungestInFront;
}

void BM_ParticleFrame(benchmark::State& state) {
    SceneManager scenes;
    Scene* scene = scenes.createScene("Bench");
    auto* ps = scene->createObject("rain")->addComponent<ParticleSystem>();
    configure(*ps);
    ps->play();
    // 240 steps are 4 seconds, longer than the longest lifetime of 2.5, so particles are already
    // dying as well as being born when the timing starts.
    for (int i = 0; i < 240; ++i)
        ps->simulate(1.0f / 60);
    for (auto _ : state) {
        ps->simulate(1.0f / 60);
        auto quads = ps->buildQuads({1, 0, 0}, {0, 1, 0});
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["particles"] = static_cast<double>(ps->particles().size());
}
BENCHMARK(BM_ParticleFrame);

} // namespace

BENCHMARK_MAIN();
