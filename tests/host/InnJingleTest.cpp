// The inn's jingle heard through the loopback device: the rest lasts one pass of a looping jingle
// (it would never stop playing), and the music from before comes back after it.
#include "host/Audio.h"

#include "../data/PackagedFolder.h"
#include "../platform/AudioTestSupport.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/resource/Bgm.h"
#include "game/RunState.h"
#include "platform/SceneManager.h"
#include "script/FakeScriptContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace Morva::Test {
namespace {

using Common::Resource::Bgm;

constexpr int kRate = 8000;
// One frame of the field: 20 ms of sound.
constexpr int kFrame = kRate / 50;

class InnJingle : public ::testing::Test {
protected:
    void SetUp() override {
        device = Platform::AudioDevice::openLoopback(kRate);
        ASSERT_TRUE(device);
        // A four-second jingle and the map's music, both looping over the whole clip.
        game.add("bgm/jingle.wav", wavBytes(std::vector<std::int16_t>(4 * kRate, pcm(0.4)), 1, kRate));
        game.add("bgm/map.wav", wavBytes(std::vector<std::int16_t>(2 * kRate, pcm(0.2)), 1, kRate));
        game.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("F\tbgm/jingle.wav\tbgm/\nF\tbgm/map.wav\tbgm/\n");
        Engine::Audio::Initialize();
        field = std::make_unique<FakeScriptContext>();
        jingle = &field->addRecord<Bgm>();
        jingle->path = "assets/resources/bgm/jingle.wav";
        mapMusic = &field->addRecord<Bgm>();
        mapMusic->path = "assets/resources/bgm/map.wav";
        field->catalog().getGameSettings()->innJingle = jingle->guId;
    }
    void TearDown() override {
        field.reset();
        Game::resetRunState();
    }
    // One frame of the field, then its 20 ms of sound.
    void frame() {
        field->frame();
        mix(*device, kFrame, kFrame, [](int) { Platform::SceneManager::main().update(1.0f / 50); });
    }

    PackagedFolder game;
    std::unique_ptr<Platform::AudioDevice> device;
    std::unique_ptr<FakeScriptContext> field;
    Bgm* jingle = nullptr;
    Bgm* mapMusic = nullptr;
};

TEST_F(InnJingle, ALoopingJingleEndsTheRestAfterOnePassAndTheMapMusicComesBack) {
    Engine::Audio::PlayBgm(mapMusic);
    ScriptRunner& r = field->add(Script::Trigger::TALK, {{FuncType::INN, 0, {0, 0, 0}}});
    r.Run();
    frame();
    field->choiceResult = 0;
    frame(); // accepted: the jingle starts with the fade out
    ASSERT_NE(Engine::Audio::GetNowBgm(false), nullptr);
    EXPECT_EQ(Engine::Audio::GetNowBgm(false)->rom, jingle);
    // 60 frames of fade (1.2 s), the rest until the jingle's first pass is over (4 s from its
    // start), 60 frames of fade in.
    int frames = 0;
    while (r.state == ScriptRunner::ScriptState::Running && frames < 400) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 250);
    EXPECT_LE(frames, 265);
    ASSERT_NE(Engine::Audio::GetNowBgm(false), nullptr);
    EXPECT_EQ(Engine::Audio::GetNowBgm(false)->rom, mapMusic);
    EXPECT_TRUE(Engine::Audio::IsBgmPlaying());
}

} // namespace
} // namespace Morva::Test
