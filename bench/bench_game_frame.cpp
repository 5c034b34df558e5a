// One whole headless frame of the demo game as the program paints it: the update, the 3D pass,
// the 2D overlay, the end of the frame and the present, on the start map (booted with
// "/SkipTitle"; the hero steps to and fro with its three followers trailing), on the start map with
// 200 more characters walking (half of them the hero's sheet
// as billboards, half the rigged model; `--characters=N` changes the count), and on the title. Each iteration
// paints the frame twice: once as our code alone (the 3D pass walks and sorts without issuing GL calls, the
// overlay lays its calls out without drawing them) and once with the GL work, waited for to its end, so that
// the time is the whole frame's CPU, the software rasteriser's threads included.
//
// The counters are CPU time per frame: "whole" of the whole process with the frame's GL work,
// "ours" of the main thread with our code alone (the rasteriser's threads, still winding down the
// frame before, are not ours), "driver" the difference (the GL driver's work on the calling thread
// and on its own threads). The benchmark's own CPU column counts the calling thread only.
#include "BenchSupport.h"
#include "DemoFrame.h"
#include "data/Catalog.h"
#include "data/ResourceItem.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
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

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace Morva;
using Engine::GameMain;

int sCharacters = 200;

// Adds `count` characters to the field on a grid of cells around the hero, alternately the hero's
// sheet and the rigged model, each walking one cell to and fro.
void addCharacters(int count) {
    GameMain* game = Engine::HostEntry::game();
    Engine::MapScene* field = game ? game->mapScene.get() : nullptr;
    if (!field || !game->catalog) return;
    auto* sheet = game->catalog->getItemFromName<Common::Resource::ResourceItem>("hero");
    auto* model = game->catalog->getItemFromName<Common::Resource::ResourceItem>("hero model");
    for (int i = 0; i < count; ++i) {
        auto chr = std::make_unique<Engine::MapCharacter>();
        chr->setPosition(static_cast<float>(2 + i % 20), static_cast<float>(7 + (i / 20) % 16));
        chr->ChangeGraphic(i % 2 == 0 ? sheet : model, field->mapDrawer.get());
        chr->playMotion("walk", 0);
        field->mapCharList.push_back(std::move(chr));
    }
}

// Keeps the added characters stepping: each one that stands still walks a cell back or forth.
void walkCharacters() {
    GameMain* game = Engine::HostEntry::game();
    Engine::MapScene* field = game ? game->mapScene.get() : nullptr;
    if (!field) return;
    int i = 0;
    for (auto& chr : field->mapCharList)
        if (chr.get() != field->GetHero() && !chr->IsMoving())
            chr->Walk((i++ + static_cast<int>(chr->z)) % 2 == 0 ? 1 : -1, 0, true, field->mapDrawer.get(),
                      nullptr, true, false);
}

// The player's side of the frame: the followers shown, and the hero stepping a cell north and
// back, so that the player step, the path log and the three followers' trailing all run.
void showFollowers() {
    GameMain* game = Engine::HostEntry::game();
    Engine::MapScene* field = game ? game->mapScene.get() : nullptr;
    if (field && field->mapEngine) field->mapEngine->setFollowersVisible(true, true, false);
}
void walkHero() {
    GameMain* game = Engine::HostEntry::game();
    Engine::MapScene* field = game ? game->mapScene.get() : nullptr;
    Engine::MapCharacter* hero = field ? field->GetHero() : nullptr;
    if (hero && !hero->IsMoving())
        hero->Walk(0, static_cast<int>(hero->z) % 2 == 0 ? 1 : -1, true, field->mapDrawer.get(), nullptr,
                   true, false);
}

void paint(benchmark::State& state, std::vector<std::string> arguments, GameMain::Scenes scene,
           int characters = 0) {
    Bench::DemoFrame demo(std::move(arguments), scene, std::string(MORVA_BINARY_DIR) + "/demo");
    if (!demo.ready()) {
        state.SkipWithError("no headless graphics device, or the demo did not reach the scene");
        return;
    }
    addCharacters(characters);
    const bool field = scene == GameMain::Scenes::MAP;
    if (field) showFollowers();
    demo.paint(state, [&] {
        if (characters > 0) walkCharacters();
        if (field) walkHero();
    });
}

void BM_StartMapFrame(benchmark::State& state) {
    paint(state, {"/SkipTitle"}, GameMain::Scenes::MAP);
}
BENCHMARK(BM_StartMapFrame)->Unit(benchmark::kMillisecond);

void BM_StartMapWithCharactersFrame(benchmark::State& state) {
    paint(state, {"/SkipTitle"}, GameMain::Scenes::MAP, sCharacters);
}
BENCHMARK(BM_StartMapWithCharactersFrame)->Unit(benchmark::kMillisecond);

void BM_TitleFrame(benchmark::State& state) {
    paint(state, {}, GameMain::Scenes::TITLE);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Morva::Bench::takeCounts(argc, argv, {{"characters", &sCharacters}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
