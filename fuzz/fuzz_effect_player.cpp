// Reads arbitrary bytes as an effect record and plays it to its end (or for a bounded number of
// updates), drawing every frame. Its sheet and sound GUIDs are pointed at two real sheets, a
// sound record, or nothing, by their first byte, so that damaged node counts, node indices,
// cells, scales, timings out of order and key parts in any mix reach the player with sheets to
// draw from. Frame steps of 0, -1 (the frame's length) and odd lengths alternate.
#include "data/BinaryReader.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Se.h"
#include "field/EffectDrawer.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/AssetStore.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "support/AllocationLimit.h"
#include "support/FuzzGame.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>
#include <variant>

namespace {

using namespace Morva;
using Common::Rom::Effect;
using Engine::FrameStep;
using Engine::Graphics;

constexpr int kUpdates = 240;
constexpr float kSteps[] = {1, 0, 2.5f, -1, 7, 0.25f};

std::filesystem::path gameFolder;
std::unique_ptr<Common::Catalog> catalog;
Common::Guid sheets[2], sound;
// The two sheets, held for the whole run so that a player only adds uses to them: once it is
// done each must be back to this one use.
int held[2] = {-1, -1};

Common::Guid numbered(std::uint8_t n) {
    Common::Guid g;
    g.bytes.fill(n);
    return g;
}

// Two sheets of 4 x 2 cells of 32 pixels and of 8 x 1 cells of 16 pixels, and a sound record
// (no audio device: it loads as none).
void addRecords() {
    std::filesystem::create_directories(gameFolder / "res/effect");
    const struct {
        const char* file;
        int w, h, columns, rows;
    } rows[] = {{"a.png", 128, 64, 4, 2}, {"b.png", 128, 16, 8, 1}};
    std::string index = "D\tres\nD\tres/effect\n";
    catalog = std::make_unique<Common::Catalog>();
    for (int i = 0; i < 2; ++i) {
        const auto bytes = Platform::Image(rows[i].w, rows[i].h, {255, 255, 255, 255}).encodePng();
        std::ofstream(gameFolder / "res/effect" / rows[i].file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        index += std::string("F\tres/effect/") + rows[i].file + "\tres/effect/\n";
        auto sheet = std::make_unique<Common::Resource::EffectSource>();
        sheets[i] = sheet->guId = numbered(static_cast<std::uint8_t>(0x10 + i));
        sheet->path = std::string("assets/resources/res/effect/") + rows[i].file;
        sheet->xDiv = static_cast<std::uint8_t>(rows[i].columns);
        sheet->yDiv = static_cast<std::uint8_t>(rows[i].rows);
        catalog->addItem(std::move(sheet), Common::Catalog::ALWAYS);
    }
    auto se = std::make_unique<Common::Resource::Se>();
    sound = se->guId = numbered(0x20);
    se->path = "assets/resources/se/none.wav";
    catalog->addItem(std::move(se), Common::Catalog::ALWAYS);
    if (!Platform::AssetStore::mount(gameFolder.string())) std::abort();
    Common::CatalogDirs::sResourceDir = "assets/resources/";
    Common::FileUtil::initializeFromText(index);
}

// A sheet, the other sheet, or a GUID that names nothing.
Common::Guid sheetFor(const Common::Guid& stored) {
    const std::uint8_t pick = stored.bytes[0] % 3;
    return pick < 2 ? sheets[pick] : numbered(0x30);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MorvaFuzz::installAllocationLimit();
    Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
    gameFolder = MorvaFuzz::tempGameFolder("effect");
    addRecords();
    Graphics::Initialize("", false, false);
    for (int i = 0; i < 2; ++i) {
        const auto* sheet = catalog->getItemFromGuid<Common::Resource::EffectSource>(sheets[i]);
        held[i] = Graphics::LoadImageDiv(sheet->path, sheet->xDiv, sheet->yDiv);
        if (held[i] < 0) std::abort();
    }
    FrameStep::setElapsed(1.0f / 60);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Effect effect;
    MorvaFuzz::loadLeniently(effect, data, size);
    effect.graphic = sheetFor(effect.graphic);
    for (Common::Guid& guid : effect.extraGraphic)
        guid = sheetFor(guid);
    for (Effect::Frame& frame : effect.timeline)
        if (!frame.se.isEmpty()) frame.se = frame.se.bytes[0] % 2 ? sound : numbered(0x31);

    Engine::EffectDrawer drawer;
    drawer.load(&effect, catalog.get());
    drawer.initialize();
    Platform::OverlayQueue sink;
    for (int i = 0; i < kUpdates && !drawer.isEndPlaying; ++i) {
        drawer.update(i % 2 == 0, kSteps[i % std::size(kSteps)]);
        drawer.draw(480, 270, i % 3 == 0);
        drawer.drawFlash();
        drawer.getNowTargetColor();
        for (const Effect::NodeDef& node : drawer.nodes)
            if (!node.posScale || !node.color || !node.rotate) __builtin_trap();
        BrisalGfx::SpriteBatch::DrawAll(sink);
        for (const Platform::OverlayCall& call : sink.calls())
            if (const auto* quad = std::get_if<Platform::QuadCall>(&call)) {
                const Platform::RectF& d = quad->destination;
                if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.width) ||
                    !std::isfinite(d.height) || !std::isfinite(quad->rotation))
                    __builtin_trap();
            }
        sink.clear();
    }
    if (!std::isfinite(drawer.nowFrame)) __builtin_trap();
    drawer.finalize();
    for (int id : held)
        if (Graphics::GetRefCount(id) != 1) __builtin_trap();
    return 0;
}
