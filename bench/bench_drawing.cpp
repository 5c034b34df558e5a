// One busy frame of 2D drawing: 5,000 sprites (whole images, cells, turned cells and filled
// rectangles) and 500 text draws queued through the drawing service, flushed into the overlay
// and painted headless. The text draws are single-colour labels (one draw call each) or outlined
// texts (nine draw calls each), chosen by the benchmark's argument. The counts are the program's
// own arguments, so that growth can be measured: `bench_drawing --sprites=10000 --texts=1000`.
//
// BM_QueueAndFlush is the game's side alone: queueing and the flush into the overlay's calls.
// BM_OurCodePerFrame is all of our code in a frame: that, and the overlay turning the calls into
// vertices and draws (text layouts kept between frames), up to the OpenGL calls.
// BM_PaintFrame is the whole paint: those calls too, waited for until the frame is drawn. On the
// software rasteriser of a headless run the driver's vertex work and binning run on the calling
// thread and the rasterising on threads of its own: the counter "cpu ms" is the CPU time of the
// whole process per frame, theirs included (the CPU column counts the calling thread only).
#include "BenchSupport.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "game/RunState.h"
#include "host/Graphics.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/AssetStore.h"
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/OverlayRenderer.h"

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
using BrisalGfx::ColorValue;
using Engine::Graphics;

int sprites = 5000;
int texts = 500;

struct DrawingBench {
    fs::path dir = fs::temp_directory_path() / ("morva-bench-draw-" + std::to_string(::getpid()));
    std::unique_ptr<Platform::GraphicsDevice> device;
    std::unique_ptr<Platform::OverlayRenderer> renderer;
    int picture = -1, chips = -1;
    std::vector<std::string> labels;

    explicit DrawingBench(bool withDevice) {
        Platform::Log::setEnabled(false);
        fs::remove_all(dir);
        fs::create_directories(dir / "res");
        Platform::Image(128, 128, {200, 120, 40, 255}).savePng((dir / "res/picture.png").string());
        Platform::Image(256, 256, {40, 160, 220, 255}).savePng((dir / "res/chips.png").string());
        if (withDevice) {
            Platform::GraphicsOptions options;
            options.headless = true;
            device = Platform::GraphicsDevice::create(options);
            if (device) renderer = std::make_unique<Platform::OverlayRenderer>();
        }
        Platform::AssetStore::mount(dir.string());
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nF\tres/picture.png\tres/\nF\tres/chips.png\tres/\n");
        Graphics::Initialize("", false, false);
        picture = Graphics::LoadImage("res/picture.png", 0, 0);
        chips = Graphics::LoadImageDiv("res/chips.png", 8, 8);
        // What a full menu shows: names, counts and prices, some in Japanese.
        for (int i = 0; i < texts; ++i)
            labels.push_back(i % 3 == 0
                                 ? "ポーション ×" + std::to_string(i % 99)
                                 : "Item " + std::to_string(i) + "  " + std::to_string(i * 37 % 1000) + " G");
    }
    ~DrawingBench() {
        renderer.reset();
        Game::resetRunState();
        device.reset();
        Platform::AssetStore::unmount();
        fs::remove_all(dir);
        Platform::Log::setEnabled(true);
    }

    void queue(bool outlined) const {
        for (int i = 0; i < sprites; ++i) {
            const int x = (i * 37) % 960, y = (i * 53) % 540;
            switch (i % 4) {
            case 0:
                Graphics::DrawImage(picture, x, y, 0);
                break;
            case 1:
                Graphics::DrawChipImage(chips, x, y, i % 8, (i / 8) % 8, 0);
                break;
            case 2:
                Graphics::DrawChipImage(chips, x, y, 48, 48, i % 8, 0, 255, 255, 255, 200, float(i % 360), 0);
                break;
            default:
                Graphics::DrawFillRect(x, y, 40, 20, 0, 0, 0, 128, 0);
                break;
            }
        }
        for (int i = 0; i < texts; ++i) {
            const BrisalMath::Vector2 at{float((i * 97) % 900), float((i * 29) % 520)};
            if (outlined)
                Graphics::DrawString(0, labels[i], at, ColorValue{255, 255, 255, 255}, 0);
            else
                Graphics::DrawStringSoloColor(0, labels[i], at, ColorValue{255, 255, 255, 255}, 0);
        }
    }
};

void BM_QueueAndFlush(benchmark::State& s) {
    DrawingBench b(false);
    Platform::OverlayQueue out;
    for (auto _ : s) {
        b.queue(s.range(0) != 0);
        out.clear();
        BrisalGfx::SpriteBatch::DrawAll(out, 1920, 1080);
        benchmark::DoNotOptimize(out.calls().data());
    }
    s.counters["overlay calls"] = double(out.size());
}
BENCHMARK(BM_QueueAndFlush)->ArgName("outlined")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OurCodePerFrame(benchmark::State& s) {
    DrawingBench b(true);
    if (!b.renderer) {
        s.SkipWithError("no headless graphics device");
        return;
    }
    Platform::OverlayQueue out;
    int draws = 0;
    for (auto _ : s) {
        b.queue(s.range(0) != 0);
        out.clear();
        BrisalGfx::SpriteBatch::DrawAll(out, b.device->width(), b.device->height());
        draws = b.renderer->build(out, b.device->width(), b.device->height());
    }
    s.counters["GL draws"] = draws;
}
BENCHMARK(BM_OurCodePerFrame)->ArgName("outlined")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PaintFrame(benchmark::State& s) {
    DrawingBench b(true);
    if (!b.renderer) {
        s.SkipWithError("no headless graphics device");
        return;
    }
    Platform::OverlayQueue out;
    const double start = Bench::processSeconds();
    for (auto _ : s) {
        b.queue(s.range(0) != 0);
        BrisalGfx::SpriteBatch::DrawAll(out, b.device->width(), b.device->height());
        b.renderer->draw(out, b.device->frame());
        glFinish();
    }
    s.counters["cpu ms"] = 1e3 * (Bench::processSeconds() - start) / double(s.iterations());
}
BENCHMARK(BM_PaintFrame)->ArgName("outlined")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    Bench::takeCounts(argc, argv, {{"sprites", &sprites}, {"texts", &texts}});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
