// A busy 3D frame: 200 skinned heroes playing their walk, and 2,000 static trees (two meshes
// each), seen by one camera with a sun, ambient light and fog. The counts are the program's own
// arguments, so that growth can be measured: `bench_models --heroes=800 --trees=4000`.
//
// BM_OurCodePerFrame is our own CPU share of a frame: the scene's update (every animator poses
// its skeleton) and the 3D pass walking the scene, sorting and preparing every draw, without the
// OpenGL calls. BM_DrawFrame adds those calls; on the software rasteriser of a headless run the
// driver's work runs on the calling thread too, and the GPU is waited for outside the measured
// time.
#include "BenchSupport.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/GraphicsDevice.h"
#include "platform/GraphicsRunState.h"
#include "platform/Light.h"
#include "platform/Log.h"
#include "platform/ModelImporter.h"
#include "platform/Renderer3D.h"
#include "platform/SceneManager.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Morva::Platform;

int heroes = 200;
int trees = 2000;

std::shared_ptr<ModelAsset> read(const std::string& file) {
    std::ifstream in(std::string(MORVA_BINARY_DIR) + "/demo/" + file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ModelAsset::import(bytes, "fbx", file);
}

struct World {
    std::unique_ptr<GraphicsDevice> device;
    bool ready = false;

    World() {
        GraphicsOptions options;
        options.headless = true;
        device = GraphicsDevice::create(options);
        auto hero = read("res/character/3d/hero/hero.fbx");
        auto walk = read("res/character/3d/hero/motion/hero_walk.fbx");
        auto tree = read("res/mapobject/tree/tree.fbx");
        if (!device || !hero || !walk || !tree || walk->clips.empty()) return;
        SceneManager& scenes = SceneManager::main();
        scenes.createScene("bench");
        SceneObject* camera = scenes.createObject("camera");
        camera->addComponent<Camera>()->setBackgroundColor({0.6f, 0.7f, 0.8f, 1});
        camera->setPosition({0, 12, -20});
        camera->setRotation(Quat::lookRotation(Vec3{0, 0, 20} - Vec3{0, 12, -20}));
        SceneObject* sun = scenes.createObject("sun");
        sun->setLocalEulerAngles({50, 30, 0});
        sun->addComponent<Light>();
        RenderSettings::fog = true;
        RenderSettings::fogStart = 10;
        RenderSettings::fogEnd = 80;
        auto clip = std::make_shared<AnimationClip>(*walk->clips.front());
        clip->wrapMode = WrapMode::Loop;
        for (int i = 0; i < heroes; ++i) {
            SceneObject* h = hero->instantiate(nullptr, "hero");
            h->setLocalScale({100, 100, 100}); // the file's 0.01 undone, as placed copies are
            h->setLocalPosition(
                {static_cast<float>(i % 20) * 1.5f - 15, 0, static_cast<float>(i / 20) * 1.5f});
            auto* a = h->addComponent<Animator>();
            a->play(clip);
            a->update(static_cast<float>(i) * 0.01f); // out of step with each other
        }
        for (int i = 0; i < trees; ++i) {
            SceneObject* t = tree->instantiate(nullptr, "tree");
            t->setLocalScale({100, 100, 100});
            t->setLocalPosition(
                {static_cast<float>(i % 50) * 3 - 75, 0, static_cast<float>(i / 50) * 3 + 16});
        }
        ready = true;
    }
    ~World() { resetGraphicsRunState(); }
};

World& world() {
    static World w;
    return w;
}

void frame(bool gpu) {
    SceneManager::main().update(1.0f / 60.0f);
    Renderer3D& r = Renderer3D::main();
    r.setGpuWork(gpu);
    r.renderCameras(SceneManager::main(), world().device->frame());
    SceneManager::main().endFrame();
}

void BM_OurCodePerFrame(benchmark::State& state) {
    if (!world().ready) {
        state.SkipWithError("no device or no demo models");
        return;
    }
    for (auto _ : state)
        frame(false);
    state.counters["draws"] = Renderer3D::main().lastStats().drawCalls;
    state.counters["skinned"] = Renderer3D::main().lastStats().skinnedDraws;
}
BENCHMARK(BM_OurCodePerFrame)->Unit(benchmark::kMillisecond);

void BM_DrawFrame(benchmark::State& state) {
    if (!world().ready) {
        state.SkipWithError("no device or no demo models");
        return;
    }
    for (auto _ : state) {
        frame(true);
        state.PauseTiming();
        glFinish();
        state.ResumeTiming();
    }
    state.counters["draws"] = Renderer3D::main().lastStats().drawCalls;
}
BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Log::setEnabled(false);
    Morva::Bench::takeCounts(argc, argv, {{"heroes", &heroes}, {"trees", &trees}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
