// Frames of the 2D battle screen with the demo game's pictures: nine monsters, four heroes with
// buff, debuff and ailment icons on their panels, the skill list open, three damage numbers in
// the air and a hit effect on a monster (each started again as it ends).
//
// BM_BattleScreenFrame is the screen's own work in a frame: its update, its drawing queued
// through the drawing service, and the flush of the queue into the overlay's calls.
// BM_BattleScreenOurCode adds the overlay turning those calls into vertices and draws, up to the
// OpenGL calls (on a headless device).
#include "battle/BattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/resource/Monster.h"
#include "data/rom/Effect.h"
#include "game/Boot.h"
#include "game/RunState.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"
#include "platform/OverlayRenderer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Morva;
using namespace Morva::Engine;

struct BattleScreenBench {
    std::unique_ptr<Platform::GraphicsDevice> device;
    std::unique_ptr<Platform::OverlayRenderer> renderer;
    std::unique_ptr<Common::Catalog> catalog;
    std::unique_ptr<BattleViewer> viewer;
    std::vector<std::unique_ptr<BattlePlayerData>> heroes;
    std::vector<std::unique_ptr<BattleEnemyData>> monsters;
    BattleViewerHooks::Players players;
    BattleViewerHooks::Monsters enemies;
    Common::Guid hit;
    bool ready = false;

    explicit BattleScreenBench(bool withDevice) {
        Platform::Log::setEnabled(false);
        if (withDevice) {
            Platform::GraphicsOptions options;
            options.headless = true;
            device = Platform::GraphicsDevice::create(options);
            if (!device) return;
            renderer = std::make_unique<Platform::OverlayRenderer>();
        }
        catalog = Host::bootDatabase({std::string(MORVA_BINARY_DIR) + "/demo", std::nullopt});
        if (!catalog) return;
        Graphics::Initialize("", false, false);
        Input::Initialize(nullptr);
        FrameStep::setElapsed(1 / 60.0f);
        viewer = std::make_unique<BattleViewer>(nullptr);

        const auto pictures = catalog->getFilteredItemList<Common::Resource::Monster>();
        for (int i = 0; i < 4; ++i) {
            auto& h = *heroes.emplace_back(std::make_unique<BattlePlayerData>());
            h.Name = "Hero " + std::to_string(i);
            h.viewIndex = i;
            h.characterImageId = Graphics::LoadImage(pictures[std::size_t(i) % pictures.size()]->path, 0, 0);
            h.battleStatusData = {h.Name, 30 + i, 10, 40, 12};
            h.PowerEnhancement = 1;
            h.SpeedEnhancement = 1;
            h.MagicEnhancement = -1;
            h.Status = StatusAilments::POISON;
            players.push_back(&h);
        }
        for (int k = 0; k < 9; ++k) {
            auto& m = *monsters.emplace_back(std::make_unique<BattleEnemyData>());
            m.Name = "Monster " + std::to_string(k);
            m.imageId = Graphics::LoadImage(pictures[std::size_t(k) % pictures.size()]->path, 0, 0);
            enemies.push_back(&m);
        }
        viewer->BattleStart(players, enemies);
        viewer->LoadResourceData(catalog.get(), catalog->getGameSettings());
        for (BattlePlayerData* h : players)
            viewer->SetPlayerStatusEffect(h);
        ChoiceWindowDrawer& list = *viewer->SkillSelectWindowDrawer();
        for (int i = 0; i < 12; ++i)
            list.AddChoiceData("Skill " + std::to_string(i), i * 3, i % 4 != 0);
        list.SelectTopItem();
        viewer->OpenWindow(BattleViewerHooks::WindowType::SkillListWindow);
        if (const auto* e = catalog->getItemFromName<Common::Rom::Effect>("Hit")) hit = e->guId;
        ready = true;
    }
    ~BattleScreenBench() {
        viewer.reset();
        heroes.clear();
        monsters.clear();
        renderer.reset();
        catalog.reset();
        Game::resetRunState();
        device.reset();
        Platform::Log::setEnabled(true);
    }

    // One frame: the numbers and the effect begin again once they are over, then the update and
    // the drawing.
    void frame() {
        if (!viewer->IsPlayDamageTextAnimation()) {
            std::vector<BattleDamageTextInfo> texts;
            for (BattleCharacterBase* target : {static_cast<BattleCharacterBase*>(enemies[0]),
                                                static_cast<BattleCharacterBase*>(enemies[4]),
                                                static_cast<BattleCharacterBase*>(players[1])}) {
                auto& t = texts.emplace_back(BattleDamageTextInfo::TextType::HitPointDamage, target, "120");
                t.IsNumberOnlyText = true;
            }
            viewer->SetDamageTextInfo(texts);
            viewer->SetDamageTextInfo();
        }
        if (viewer->IsEffectEndPlay()) {
            viewer->ClearEffectDrawTargets();
            viewer->SetBattleMonsterEffect(hit, enemies[3]);
        }
        viewer->Update(players, enemies);
        viewer->Draw(players, enemies);
    }
};

void BM_BattleScreenFrame(benchmark::State& s) {
    BattleScreenBench b(false);
    if (!b.ready) {
        s.SkipWithError("the demo game is not built");
        return;
    }
    Platform::OverlayQueue out;
    for (auto _ : s) {
        b.frame();
        out.clear();
        BrisalGfx::SpriteBatch::DrawAll(out, 1920, 1080);
        benchmark::DoNotOptimize(out.calls().data());
    }
    s.counters["overlay calls"] = double(out.size());
}
BENCHMARK(BM_BattleScreenFrame)->Unit(benchmark::kMillisecond);

void BM_BattleScreenOurCode(benchmark::State& s) {
    BattleScreenBench b(true);
    if (!b.ready || !b.renderer) {
        s.SkipWithError("no headless graphics device or no demo game");
        return;
    }
    Platform::OverlayQueue out;
    int draws = 0;
    for (auto _ : s) {
        b.frame();
        out.clear();
        BrisalGfx::SpriteBatch::DrawAll(out, b.device->width(), b.device->height());
        draws = b.renderer->build(out, b.device->width(), b.device->height());
    }
    s.counters["GL draws"] = draws;
}
BENCHMARK(BM_BattleScreenOurCode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
