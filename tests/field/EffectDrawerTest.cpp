// The effect player: keys that ease position, scale and angle by the next key's type, colours and
// flashes that fade only towards a key that asks for it, cells that switch at keys and come from
// the sheet their top bits name, the end one update after the last key, one sound per update,
// and what the player gives back. Drawing is checked on the queued draw calls.
#include "field/EffectDrawer.h"

#include "../data/PackagedFolder.h"
#include "../platform/AudioTestSupport.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Se.h"
#include "game/Boot.h"
#include "host/Audio.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Texture.h"
#include "platform/Image.h"
#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <variant>
#include <vector>

namespace Morva::Engine {
namespace {

using Effect = Common::Rom::Effect;
using Type = Effect::InterpolateType;
using Platform::QuadCall;
using Platform::RectF;

std::vector<QuadCall> quads() {
    std::vector<QuadCall> out;
    for (const auto& call : Morva::Test::queuedCalls())
        if (auto* q = std::get_if<QuadCall>(&call)) out.push_back(*q);
    return out;
}

BrisalGfx::ColorValue rgba(const Effect::ColorDef& c) {
    return {c.r, c.g, c.b, c.a};
}

void clearQueue() {
    Platform::OverlayQueue sink;
    BrisalGfx::SpriteBatch::DrawAll(sink);
}

std::string png(int w, int h) {
    auto bytes = Platform::Image(w, h, {255, 255, 255, 255}).encodePng();
    return {bytes.begin(), bytes.end()};
}

// The entry of node i in the key frame at timing (both made when missing).
Effect::NodeDef& at(Effect& e, int timing, std::uint8_t i = 0) {
    return *e.getFrameByTiming(timing, true)->getNode(i, true);
}
Effect::Frame& frameAt(Effect& e, int timing) {
    return *e.getFrameByTiming(timing, true);
}

// Two sheets: "main" of 4 x 2 cells of 32 x 32, "extra" of 8 x 1 cells of 16 x 16; and two sounds.
class EffectDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        files.add("res/effect/main.png", png(128, 64));
        files.add("res/effect/extra.png", png(128, 16));
        const auto blip =
            Morva::Test::wavBytes(std::vector<std::int16_t>(800, Morva::Test::pcm(0.5)), 1, 8000);
        files.add("se/a.wav", blip);
        files.add("se/b.wav", blip);
        files.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nD\tres/effect\nD\tse\n"
                                             "F\tres/effect/main.png\tres/effect/\n"
                                             "F\tres/effect/extra.png\tres/effect/\n"
                                             "F\tse/a.wav\tse/\nF\tse/b.wav\tse/\n");
        Graphics::Initialize("", false, false);
        FrameStep::setElapsed(1.0f / 60);
        mainSheet = add<Common::Resource::EffectSource>("res/effect/main.png");
        mainSheet->xDiv = 4;
        mainSheet->yDiv = 2;
        extraSheet = add<Common::Resource::EffectSource>("res/effect/extra.png");
        extraSheet->xDiv = 8;
        extraSheet->yDiv = 1;
        soundA = add<Common::Resource::Se>("se/a.wav");
        soundB = add<Common::Resource::Se>("se/b.wav");
        effect.graphic = mainSheet->guId;
        effect.extraGraphic = {extraSheet->guId};
    }

    template <class T> T* add(const std::string& file) {
        auto record = std::make_unique<T>();
        record->guId = Common::Guid::NewGuid();
        record->path = "assets/resources/" + file;
        T* raw = record.get();
        catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    }

    // Loads and starts the effect, then updates by `frames` at once, so that the next update
    // starts there.
    void start(float frames = 0) {
        drawer.load(&effect, &catalog);
        drawer.initialize();
        if (frames > 0) drawer.update(false, frames);
    }

    Morva::Test::PackagedFolder files;
    Common::Catalog catalog;
    Common::Resource::EffectSource* mainSheet = nullptr;
    Common::Resource::EffectSource* extraSheet = nullptr;
    Common::Resource::Se* soundA = nullptr;
    Common::Resource::Se* soundB = nullptr;
    Effect effect;
    EffectDrawer drawer;
};

TEST_F(EffectDrawerTest, PositionScaleAndAngleEaseTowardsTheNextKeyByItsType) {
    struct Case {
        Type type;
        int expected; // at frame 5 of 10, moving from 0 to 100
    };
    const Case cases[] = {{Type::LINEAR, 50},       {Type::EASE_OUT, 25},   {Type::EASE_IN, 75},
                          {Type::EASE_OUT_3X, 12},  {Type::EASE_IN_3X, 87}, {Type::NONE, 0},
                          {static_cast<Type>(9), 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        effect.timeline.clear();
        at(effect, 0).cell = Effect::CellDef{1, 0};
        at(effect, 0).posScale = Effect::PosScaleDef{0, 0, 100, 100, Type::NONE};
        at(effect, 0).rotate = Effect::RotateDef{0, Type::NONE, 0, 0};
        at(effect, 10).posScale = Effect::PosScaleDef{100, 100, 200, 100, c.type};
        at(effect, 10).rotate = Effect::RotateDef{100, c.type, 0, 0};
        start(5);
        drawer.update(false, 1); // the update that starts at frame 5
        clearQueue();
        drawer.draw(480, 270, false);
        const std::vector<QuadCall> drawn = quads();
        ASSERT_EQ(drawn.size(), 1u);
        // The cell's centre moves from the target point; its size grows with the scale.
        const int size = 32 * (100 + c.expected) / 100;
        EXPECT_EQ(drawn[0].destination,
                  (RectF{float(480 + c.expected - size / 2), float(270 + c.expected - 16), float(size), 32}));
        EXPECT_FLOAT_EQ(drawn[0].rotation, float(c.expected) * std::numbers::pi_v<float> / 180);
    }
}

TEST_F(EffectDrawerTest, ColoursAndFlashesFadeOnlyTowardsAKeyThatAsksForIt) {
    at(effect, 0).cell = Effect::CellDef{0, 0};
    at(effect, 0).posScale = Effect::PosScaleDef{0, 0, 100, 100, Type::NONE};
    at(effect, 0).color = Effect::ColorDef{255, 0, 0, 255, false};
    at(effect, 10).color = Effect::ColorDef{0, 0, 255, 55, true};
    frameAt(effect, 10).screenFlash = Effect::FlashDef{{200, 100, 0, 200, true}};
    frameAt(effect, 10).targetFlash = Effect::FlashDef{{0, 0, 0, 0, true}};
    at(effect, 20).color = Effect::ColorDef{0, 255, 0, 255, false};
    frameAt(effect, 20).screenFlash = Effect::FlashDef{{10, 20, 30, 40, false}};

    start(5);
    drawer.update(false, 1);
    clearQueue();
    drawer.draw(100, 100, true);
    std::vector<QuadCall> drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    // Without a flash of its own the first key shows transparent black, fading in.
    EXPECT_EQ(drawn[0].texture, nullptr);
    EXPECT_EQ(drawn[0].destination, (RectF{0, 0, 5.0f * 960, 5.0f * 540}));
    EXPECT_EQ(drawn[0].color, Platform::Color::fromBytes(100, 50, 0, 100));
    EXPECT_EQ(drawn[1].color, Platform::Color::fromBytes(127, 0, 127, 155));
    // The target starts white.
    EXPECT_EQ(drawer.getNowTargetColor(), (BrisalGfx::ColorValue{127, 127, 127, 127}));

    // From frame 10 on the next keys do not fade: each colour holds until its key.
    drawer.update(false, 10);
    drawer.update(false, 0);
    clearQueue();
    drawer.draw(100, 100, false);
    drawer.drawFlash();
    drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].color, Platform::Color::fromBytes(0, 0, 255, 55));
    EXPECT_EQ(drawn[1].destination, (RectF{0, 0, 960, 540}));
    EXPECT_EQ(drawn[1].color, Platform::Color::fromBytes(200, 100, 0, 200));
    EXPECT_EQ(drawer.getNowTargetColor(), (BrisalGfx::ColorValue{0, 0, 0, 0}));
}

TEST_F(EffectDrawerTest, CellsComeFromTheSheetTheirTopBitsNameAndSwitchAtKeys) {
    const Common::Guid missing = Common::Guid::NewGuid();
    effect.extraGraphic = {extraSheet->guId, missing, extraSheet->guId};
    effect.nodeNum = 5;
    const Effect::PosScaleDef full{0, 0, 100, 100, Type::NONE};
    at(effect, 0, 0).cell = Effect::CellDef{0x45, 0}; // column 5 of the first extra sheet
    at(effect, 0, 0).posScale = Effect::PosScaleDef{0, 0, 50, 50, Type::NONE};
    at(effect, 0, 1).cell = Effect::CellDef{0x03, 1}; // column 3, row 1 of the main sheet
    at(effect, 0, 1).posScale = full;
    at(effect, 0, 2).cell = Effect::CellDef{0x80, 0}; // a sheet whose record is missing
    at(effect, 0, 2).posScale = full;
    at(effect, 0, 3).cell = Effect::CellDef{0xC1, 0}; // the third extra sheet: indices keep their places
    at(effect, 0, 3).posScale = full;
    at(effect, 0, 4).cell = Effect::CellDef{0x00, 0}; // no position key: drawn at size 0
    at(effect, 8, 1).cell = Effect::CellDef{0x02, 0};
    at(effect, 8, 0).posScale = Effect::PosScaleDef{0, 0, 50, 50, Type::NONE};

    start(4);
    drawer.update(false, 1);
    clearQueue();
    drawer.draw(200, 100, false);
    std::vector<QuadCall> drawn = quads();
    ASSERT_EQ(drawn.size(), 4u);
    const auto textureOf = [](int id) { return Graphics::instance()->find(id)->tex->obj(); };
    // Half the extra sheet's 16-pixel cell, centred on the target point.
    EXPECT_EQ(drawn[0].texture, textureOf(drawer.images[1].texId));
    EXPECT_EQ(drawn[0].destination, (RectF{196, 96, 8, 8}));
    EXPECT_NEAR(drawn[0].source.x, 80.0f / 128, 1.5f / 128);
    EXPECT_NEAR(drawn[0].source.width, 16.0f / 128, 2.5f / 128);
    EXPECT_EQ(drawn[1].texture, textureOf(drawer.images[0].texId));
    EXPECT_EQ(drawn[1].destination, (RectF{184, 84, 32, 32}));
    EXPECT_NEAR(drawn[1].source.x, 96.0f / 128, 1.5f / 128);
    EXPECT_NEAR(drawn[1].source.y, 32.0f / 64, 1.5f / 128);
    // Node 2's sheet has no record: nothing is drawn for it.
    EXPECT_EQ(drawer.images[2].source, nullptr);
    EXPECT_EQ(drawer.images[2].texId, -1);
    EXPECT_EQ(drawn[2].texture, textureOf(drawer.images[3].texId));
    EXPECT_EQ(drawn[2].destination, (RectF{192, 92, 16, 16}));
    EXPECT_EQ(drawn[3].destination.width, 0);

    // At frame 8 node 1 switches its cell; node 0 has no cell there and keeps its own.
    drawer.update(false, 4);
    drawer.update(false, 0);
    clearQueue();
    drawer.draw(200, 100, false);
    drawn = quads();
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_NEAR(drawn[0].source.x, 80.0f / 128, 1.5f / 128);
    EXPECT_NEAR(drawn[1].source.x, 64.0f / 128, 1.5f / 128);
    EXPECT_NEAR(drawn[1].source.y, 0, 1.5f / 128);

    // Cells of sheets the effect does not have are skipped; nothing is drawn before the start.
    effect.extraGraphic.clear();
    start(1);
    clearQueue();
    drawer.draw(200, 100, false);
    EXPECT_EQ(quads().size(), 2u);
    EffectDrawer idle;
    idle.load(&effect, &catalog);
    clearQueue();
    idle.draw(0, 0, true);
    idle.drawFlash();
    EXPECT_TRUE(quads().empty());
}

TEST_F(EffectDrawerTest, TheEndComesOneUpdateAfterTheLastKeyAndNoStepOrSpanDivides) {
    at(effect, 0).posScale = Effect::PosScaleDef{0, 0, 100, 100, Type::NONE};
    at(effect, 0).cell = Effect::CellDef{0, 0};
    at(effect, 30).posScale = Effect::PosScaleDef{60, 0, 100, 100, Type::LINEAR};
    start();
    EXPECT_FALSE(drawer.isEndPlaying);
    while (drawer.nowFrame < 31) {
        drawer.update(false, 1);
        EXPECT_FALSE(drawer.isEndPlaying) << drawer.nowFrame;
    }
    drawer.update(false, 1); // the update that starts at 31
    EXPECT_TRUE(drawer.isEndPlaying);
    drawer.initialize(); // a looping effect starts again
    EXPECT_FALSE(drawer.isEndPlaying);
    EXPECT_EQ(drawer.nowFrame, 0);

    // -1 takes the frame's length.
    FrameStep::setElapsed(1.0f / 30);
    drawer.update(false, -1);
    EXPECT_FLOAT_EQ(drawer.nowFrame, 2);

    // A paused game steps by 0: nothing moves and nothing ends. A second key at the same frame
    // as another, or a first key after frame 0, spans no time: it counts as reached.
    effect.timeline.clear();
    at(effect, 5).cell = Effect::CellDef{0, 0};
    at(effect, 5).posScale = Effect::PosScaleDef{10, 0, 100, 100, Type::LINEAR};
    at(effect, 5).color = Effect::ColorDef{255, 255, 255, 255, true};
    frameAt(effect, 5).screenFlash = Effect::FlashDef{{255, 0, 0, 90, true}};
    Effect::Frame twin = frameAt(effect, 5);
    twin.nodes[0].posScale->x = 40;
    effect.timeline.push_back(twin);
    start();
    for (int i = 0; i < 3; ++i)
        drawer.update(false, 0);
    EXPECT_EQ(drawer.nodes[0].posScale->x, 10);
    EXPECT_EQ(rgba(drawer.screenColor), (BrisalGfx::ColorValue{255, 0, 0, 90}));
    drawer.update(false, 5);
    drawer.update(false, 0);
    drawer.update(false, 0);
    EXPECT_EQ(drawer.nodes[0].posScale->x, 40);
    EXPECT_FALSE(drawer.isEndPlaying);

    // Without key frames nothing plays, and the effect counts as ended at once, so that
    // nobody waits for it.
    effect.timeline.clear();
    start();
    EXPECT_TRUE(drawer.isEndPlaying);
    drawer.update(false, 100);
    EXPECT_EQ(drawer.nowFrame, 5);
}

TEST_F(EffectDrawerTest, OneDueSoundPlaysPerUpdateAndEverythingLoadedIsGivenBack) {
    auto device = Platform::AudioDevice::openLoopback(8000);
    ASSERT_TRUE(device);
    Audio::Initialize();
    frameAt(effect, 0).se = soundA->guId;
    frameAt(effect, 1).se = soundB->guId;
    at(effect, 4).cell = Effect::CellDef{0, 0};
    start();
    ASSERT_EQ(drawer.seTimingList.size(), 2u);
    const int a = drawer.seTimingList[0].id, b = drawer.seTimingList[1].id;
    drawer.update(true, 2);
    EXPECT_TRUE(Audio::IsSePlaying(a));
    EXPECT_FALSE(Audio::IsSePlaying(b)) << "due as well, but it waits for the next update";
    drawer.update(true, 2);
    EXPECT_TRUE(Audio::IsSePlaying(b));
    EXPECT_TRUE(drawer.seTimingListForPlay.empty());

    // Silent, the list still advances; each start plays the sounds again.
    Audio::StopAllSound();
    drawer.initialize();
    drawer.update(false, 2);
    drawer.update(false, 2);
    EXPECT_TRUE(drawer.seTimingListForPlay.empty());
    EXPECT_FALSE(Audio::IsSePlaying(a) || Audio::IsSePlaying(b));
    drawer.initialize();
    EXPECT_EQ(drawer.seTimingListForPlay.size(), 2u);

    // A drawer that is dropped gives back its sheets and sounds, as finalize does.
    const int sheet = drawer.images[0].texId;
    auto shared = std::make_shared<EffectDrawer>();
    shared->load(&effect, &catalog);
    EXPECT_EQ(Graphics::GetRefCount(sheet), 2);
    EXPECT_EQ(Audio::instance()->findSe(a)->refCount, 2);
    shared.reset();
    EXPECT_EQ(Graphics::GetRefCount(sheet), 1);
    EXPECT_EQ(Audio::instance()->findSe(a)->refCount, 1);
    drawer.finalize();
    EXPECT_EQ(Graphics::GetRefCount(sheet), 0);
    EXPECT_EQ(Audio::instance()->seCount(), 0u);
    EXPECT_EQ(drawer.rom, nullptr);
    drawer.finalize();
    drawer.update(true, 1);
    EXPECT_EQ(drawer.nowFrame, 0) << "nothing plays once finalized";
}

// The demo's effects: every sheet and sound is found, and each plays its flash to the end.
TEST(DemoEffects, PoisonAndHitLoadTheirSheetsAndSoundAndPlayToTheEnd) {
    const std::string demo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";
    ASSERT_TRUE(std::filesystem::exists(demo + "/assets")) << "the build makes the demo in " << demo;
    std::unique_ptr<Common::Catalog> catalog = Host::bootDatabase({demo, std::nullopt});
    ASSERT_NE(catalog, nullptr);
    Graphics::Initialize("", false, false);
    for (const char* name : {"Poison", "Hit"}) {
        SCOPED_TRACE(name);
        const Effect* e = catalog->getItemFromName<Effect>(name);
        ASSERT_NE(e, nullptr);
        EffectDrawer d;
        d.load(e, catalog.get());
        for (const EffectDrawer::Image& image : d.images) {
            ASSERT_NE(image.source, nullptr);
            EXPECT_GT(image.sizeX, 16);
            EXPECT_EQ(image.sizeX, image.sizeY);
        }
        ASSERT_EQ(d.seTimingList.size(), 1u);
        EXPECT_NE(catalog->getItemFromGuid<Common::Resource::Se>(e->timeline.front().se), nullptr);
        d.initialize();
        bool flashed = false;
        int frames = 0;
        for (; !d.isEndPlaying && frames < 600; ++frames) {
            d.update(false, 1);
            flashed |= d.screenColor.a > 0;
            clearQueue();
            d.draw(480, 270, false);
            EXPECT_FALSE(quads().empty()) << frames;
        }
        EXPECT_TRUE(flashed);
        EXPECT_TRUE(d.isEndPlaying);
        EXPECT_LT(frames, 120);
    }
}

} // namespace
} // namespace Morva::Engine
