// A recorded run of the demo replayed headless from launch to its end, seed 29, as `morva --headless
// --input` plays it: the whole path through the demo (tools/demo/whole_path.txt, or the game-flow
// run tools/demo/inn_boss_save.txt where it is missing), and the 3D variant's leg
// (tools/demo/whole_path_3d.txt, or battle3d_win.txt, on the demo's 3D variant). MORVA_BENCH_PATH
// and MORVA_BENCH_GAME replay another recording on another game. A run plays to its recording's
// last checkpoint or recorded end, or else two seconds past its last event; `--frames=N` plays N
// frames instead.
//
// Every frame is stepped once and painted twice, as bench_battle3d paints its frames: once as our
// code alone (the 3D pass walks and sorts without GL calls, the overlay lays its calls out without
// drawing them) and once with the GL work, waited for to its end. The counters are CPU time per
// frame: "ours ms" of the main thread in our code (update, 3D pass, overlay building, end of
// frame), "ours fps" the frames a second that makes, "whole ms" of the whole process with the GL
// work in place of our code's own passes, "driver ms" the difference, "worst ms" our code's
// slowest frame; the freeze frames the scene changes capture (a render and a read-back) are
// counted apart ("capture ms" in all, in the whole frame only).
// "peak MB" is the process's peak resident memory during the run, "start MB" and "end MB" its
// resident memory before the first frame and after the last, "growth MB" the difference,
// "terrain cache MB" what the maps' built terrain lists kept for the maps' next showing hold at the
// end.
//
// MORVA_BENCH_NO_GL=1 leaves the GL pass out (the whole frame is then our code's), so that a
// profiler sees our code alone.
#include "BenchSupport.h"
#include "DemoFrame.h"
#include "data/rom/Map.h"
#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using namespace Morva;

int sFrames = 0;

// The resident memory line `key` of /proc/self/status ("VmRSS", "VmHWM"), in MB; 0 when unread.
double residentMB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, key.size() + 1, key + ":") == 0) return std::atof(line.c_str() + key.size() + 1) / 1024;
    return 0;
}

// Starts the peak of resident memory again from what is resident now (Linux's clear_refs).
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Where the time of one replay went, in seconds of CPU.
struct Split {
    double ours = 0, whole = 0, worst = 0, capture = 0, captureOurs = 0;
    int captures = 0;
};

// One frame: the recording's events of the frame, the update, the 3D pass and the overlay as our
// code alone, then with the GL work; the end of the frame; the present, waited for.
class PathRun : public Bench::DemoGame {
public:
    explicit PathRun(const std::string& folder) : DemoGame({}, folder) {
        if (!device_) return;
        // As a headless run of the program: the map change's slices count work, not time, and a
        // scene change freezes what the main camera saw.
        Engine::MapScene::countWorkInsteadOfTime(10000);
        Engine::HostEntry::setCameraCapture([this] {
            const double process = Bench::processSeconds(), thread = Bench::threadSeconds();
            auto image = Host::captureMainCamera(device_->width(), device_->height());
            split_.captureOurs += Bench::threadSeconds() - thread;
            split_.capture += Bench::processSeconds() - process;
            ++split_.captures;
            return image;
        });
    }
    ~PathRun() { Engine::HostEntry::setCameraCapture(nullptr); }

    void frame(Platform::InputReplay& input, std::uint64_t index) {
        for (const Platform::InputEvent& e : input.take(index))
            Platform::InputDevices::apply(e);
        Platform::Renderer3D& renderer3D = Platform::Renderer3D::main();
        const double capturedBefore = split_.captureOurs, capturedWholeBefore = split_.capture;
        // The process's clock costs more to read than the thread's: it is read at the ends only.
        const double p0 = Bench::processSeconds(), t0 = Bench::threadSeconds();
        Host::updateFrame(1.0f / 60.0f);
        const double t1 = Bench::threadSeconds();
        renderer3D.setGpuWork(false);
        Host::drawFrame(device_->frame());
        renderer3D.setGpuWork(true);
        const double t2 = Bench::threadSeconds();
        Host::overlayFrame(queue_, device_->width(), device_->height());
        const double t3 = Bench::threadSeconds();
        renderer_->build(queue_, device_->width(), device_->height());
        const double t4 = Bench::threadSeconds();
        if (gl_) {
            device_->beginFrame();
            Host::drawFrame(device_->frame());
            renderer_->draw(queue_, device_->frame());
            device_->frame().bind();
        } else {
            queue_.clear();
        }
        const double t5 = Bench::threadSeconds();
        Host::endFrame();
        const double t6 = Bench::threadSeconds();
        if (gl_) {
            device_->present();
            glFinish();
        }
        const double p7 = Bench::processSeconds();
        const double ours = (t4 - t0) + (t6 - t5) - (split_.captureOurs - capturedBefore);
        split_.ours += ours;
        split_.worst = std::max(split_.worst, ours);
        // The whole frame is the frame with our code's own passes (the 3D pass without GL calls,
        // the overlay's building) left out: the GL-drawing passes do that work again.
        const double captured = split_.capture - capturedWholeBefore;
        split_.whole += gl_ ? (p7 - p0) - (t2 - t1) - (t4 - t3) - captured : ours;
    }

    const Split& split() const { return split_; }

private:
    Split split_;
    const bool gl_ = !std::getenv("MORVA_BENCH_NO_GL");
};

std::string sourceFile(const std::string& name) {
    return std::string(MORVA_SOURCE_DIR) + "/tools/demo/" + name;
}

// The frames a recording says its run took: past its last checkpoint ("# checkpoint FRAME NAME")
// or its recorded end ("# the run ended after FRAMES frames"); 0 when it says neither.
std::uint64_t markedEnd(const std::string& recording) {
    std::ifstream in(recording);
    std::string line;
    std::uint64_t end = 0;
    const std::string checkpoint = "# checkpoint ", ended = "# the run ended after ";
    while (std::getline(in, line)) {
        if (line.compare(0, checkpoint.size(), checkpoint) == 0)
            end = std::max<std::uint64_t>(end, std::strtoull(line.c_str() + checkpoint.size(), nullptr, 10) + 1);
        else if (line.compare(0, ended.size(), ended) == 0)
            end = std::max<std::uint64_t>(end, std::strtoull(line.c_str() + ended.size(), nullptr, 10));
    }
    return end;
}

void replay(benchmark::State& state, std::string recording, std::string folder) {
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto events = Platform::InputRecording::load(recording, error);
        if (!events) {
            state.SkipWithError(("the recording cannot be read: " + error).c_str());
            return;
        }
        const std::uint64_t last = events->empty() ? 0 : events->back().frame;
        const std::uint64_t marked = markedEnd(recording);
        const std::uint64_t frames = sFrames > 0 ? std::uint64_t(sFrames) : marked > 0 ? marked : last + 120;
        Platform::Random::setDefaultSeed(29);
        Platform::InputReplay input(std::move(*events));
        // What an earlier run freed goes back to the system first, so that each run counts its own.
        malloc_trim(0);
        resetPeakMemory();
        const double startMB = residentMB("VmRSS");
        PathRun run(folder);
        if (!run.device()) {
            state.SkipWithError("no headless graphics device");
            return;
        }
        state.ResumeTiming();
        for (std::uint64_t frame = 0; frame < frames; ++frame)
            run.frame(input, frame);
        state.PauseTiming();
        const Split& split = run.split();
        const double n = double(frames);
        state.counters["frames"] = n;
        state.counters["ours ms"] = 1e3 * split.ours / n;
        state.counters["ours fps"] = split.ours > 0 ? n / split.ours : 0;
        state.counters["driver ms"] = 1e3 * (split.whole - split.ours) / n;
        state.counters["whole ms"] = 1e3 * (split.whole + split.capture) / n;
        state.counters["worst ms"] = 1e3 * split.worst;
        state.counters["captures"] = split.captures;
        state.counters["capture ms"] = 1e3 * split.capture;
        state.counters["start MB"] = startMB;
        const double endMB = residentMB("VmRSS");
        state.counters["end MB"] = endMB;
        state.counters["growth MB"] = endMB - startMB;
        state.counters["peak MB"] = residentMB("VmHWM");
        state.counters["terrain cache MB"] = double(Common::Rom::Map::cacheBytes()) / (1 << 20);
        state.ResumeTiming();
    }
}

std::string chosen(const char* variable, const std::string& otherwise) {
    const char* value = std::getenv(variable);
    return value && *value ? std::string(value) : otherwise;
}


std::string firstThere(const std::string& name, const std::string& otherwise) {
    return std::filesystem::exists(sourceFile(name)) ? sourceFile(name) : sourceFile(otherwise);
}

void BM_WholePath(benchmark::State& state) {
    replay(state, chosen("MORVA_BENCH_PATH", firstThere("whole_path.txt", "inn_boss_save.txt")),
           chosen("MORVA_BENCH_GAME", std::string(MORVA_BINARY_DIR) + "/demo"));
}
BENCHMARK(BM_WholePath)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Demo3DLeg(benchmark::State& state) {
    replay(state, firstThere("whole_path_3d.txt", "battle3d_win.txt"), std::string(MORVA_BINARY_DIR) + "/demo3d");
}
BENCHMARK(BM_Demo3DLeg)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    Morva::Bench::takeCounts(argc, argv, {{"frames", &sFrames}});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
