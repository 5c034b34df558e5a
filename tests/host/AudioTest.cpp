// The audio service, heard through the loopback device: music with loop points from the asset
// index, pauses near the loop end, the music slot's same-record and volume rules, and sound
// effects shared by GUID.
#include "host/Audio.h"
#include "game/RunState.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Sound.h"

#include "../data/PackagedFolder.h"
#include "../platform/AudioTestSupport.h"
#include "GameHarness.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/resource/Se.h"
#include "field/MapScene.h"
#include "platform/AudioClip.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "ui/TitleScene.h"

#include <gtest/gtest.h>

namespace Morva::Engine {
namespace {

using Common::Resource::Bgm;
using Common::Resource::Bgs;
using Common::Resource::Se;
using Morva::Test::mix;
using Morva::Test::Mixed;

constexpr int kRate = 8000;
constexpr int kPiece = kRate / 50; // mixed between two frames of 20 ms

// Twelve seconds of music that loops from 1 s to 10 s.
struct Music : Morva::Test::LoopTone {
    Music() : LoopTone(kRate, kRate, 10 * kRate, 12 * kRate) {}
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = Platform::AudioDevice::openLoopback(kRate);
        ASSERT_TRUE(device);
        game.add("bgm/loop.wav", Morva::Test::wavBytes(music.samples, 1, kRate));
        game.add("bgm/plain.wav", Morva::Test::wavBytes(music.samples, 1, kRate));
        game.add("bgm/reversed.wav", Morva::Test::wavBytes(music.samples, 1, kRate));
        game.add("se/blip.wav", Morva::Test::wavBytes(
                                    std::vector<std::int16_t>(kRate / 10, Morva::Test::pcm(0.5)), 1, kRate));
        game.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("F\tbgm/loop.wav\tbgm/\t8000\t80000\n"
                                             "F\tbgm/plain.wav\tbgm/\n"
                                             "F\tbgm/reversed.wav\tbgm/\t50000\t20000\n"
                                             "F\tse/blip.wav\tse/\n");
        Audio::Initialize();
        looping.path = "assets/resources/bgm/loop.wav";
        looping.isLoop = true;
        blip.path = "assets/resources/se/blip.wav";
    }
    void TearDown() override { Game::resetRunState(); }

    // Mixes `seconds`, running the frame's component step before each piece.
    Mixed play(double seconds, const std::function<void(int)>& between = {}) {
        return mix(*device, static_cast<int>(seconds * kRate), kPiece, [&](int done) {
            Platform::SceneManager::main().update(1.0f / 50);
            if (between) between(done);
        });
    }

    Music music;
    Morva::Test::PackagedFolder game;
    std::unique_ptr<Platform::AudioDevice> device;
    Bgm looping;
    Se blip;
};

TEST_F(AudioTest, MusicPlaysItsIntroToTheLoopEndThenLoopsItsSectionWithoutAGapOrAClick) {
    Audio::PlayBgm(&looping);
    auto now = Audio::GetNowBgm(false);
    ASSERT_TRUE(now && now->sound);
    EXPECT_EQ(now->loopStart, 8000);
    EXPECT_EQ(now->loopEnd, 80000);

    // The intro to 10 s, then two turns of 1 s .. 10 s and a little more.
    std::vector<bool> firstPass;
    const Mixed out = play(30.5, [&](int done) {
        if (done == 9 * kRate || done == 11 * kRate || done == 20 * kRate)
            firstPass.push_back(Audio::IsBgmPlaying());
    });
    const std::vector<double> expected = music.expected(static_cast<int>(out.size()));
    const double g = Morva::Test::fitGain(out.left, expected, 0, kRate);
    EXPECT_GT(g, 0.3);
    EXPECT_EQ(Morva::Test::firstMismatch(out.left, expected, g, 0, out.size()), out.size());
    // No click where the loop joins: no step steeper than the tone's own.
    for (size_t seam : {size_t(10 * kRate), size_t(19 * kRate), size_t(28 * kRate)})
        EXPECT_LT(Morva::Test::largestStep(out.left, seam - 100, seam + 100), music.steepest() * g * 1.01)
            << seam;
    // The music counts as playing only in its first pass.
    EXPECT_EQ(firstPass, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(now->sound->isPlaying(false));
}

TEST_F(AudioTest, APauseWithinAFifteenthOfASecondOfTheLoopEndResumesAtTheLoopStart) {
    struct Case {
        int pauseAt, resumesAt;
    };
    // 1/15 s is 533 samples at 8 kHz.
    for (Case c : {Case{5 * kRate, 5 * kRate}, Case{80000 - 560, 80000 - 560}, Case{80000 - 400, 8000},
                   Case{80000 - 100, 8000}}) {
        SCOPED_TRACE(c.pauseAt);
        Audio::StopBgm();
        Audio::PlayBgm(&looping);
        mix(*device, c.pauseAt);
        auto paused = Audio::GetNowBgm(true);
        ASSERT_TRUE(paused && paused->sound);
        EXPECT_EQ(paused->sound->pauseSamples(), c.pauseAt);
        EXPECT_EQ(Audio::GetNowBgm(false), nullptr);
        EXPECT_LT(Morva::Test::rms(mix(*device, 800).left, 0, 800), 1e-6) << "paused music is silent";

        Audio::SwapBgm(paused);
        EXPECT_EQ(Audio::GetNowBgm(false), paused);
        const Mixed out = play(0.5);
        const std::vector<double> expected = music.expected(static_cast<int>(out.size()), c.resumesAt);
        // The resumed sound fades in over its first piece.
        const double g = Morva::Test::fitGain(out.left, expected, kPiece, out.size());
        EXPECT_GT(g, 0.3);
        EXPECT_EQ(Morva::Test::firstMismatch(out.left, expected, g, kPiece, out.size()), out.size());
    }
}

TEST_F(AudioTest, TheSameMusicAgainKeepsPlayingAndTheMasterVolumesScaleWhatPlays) {
    Audio::PlayBgm(&looping, 1, 1);
    const Mixed first = play(1);
    const double full = Morva::Test::fitGain(first.left, music.expected(kRate), 0, kRate);

    // The same record again with another volume: not restarted, only quieter.
    Audio::PlayBgm(&looping, 0.8f, 1);
    const Mixed second = play(1);
    const std::vector<double> onwards = music.expected(kRate, kRate);
    EXPECT_NEAR(Morva::Test::fitGain(second.left, onwards, kPiece, kRate), 0.8 * full, 1e-3);
    EXPECT_EQ(Morva::Test::firstMismatch(second.left, onwards, 0.8 * full, kPiece, kRate), size_t(kRate));

    // New master volumes replace the per-play volume: 0.5, not 0.4.
    Audio::setMasterVolume(0.5f, 0.5f);
    const Mixed third = play(1);
    EXPECT_NEAR(Morva::Test::fitGain(third.left, music.expected(kRate, 2 * kRate), kPiece, kRate), 0.5 * full,
                1e-3);

    // Sound effects play at the master volume times their own.
    Audio::StopBgm();
    const int id = Audio::LoadSound(&blip);
    Audio::PlaySound(id, 0, 0.5f, 1);
    const Mixed effect = play(0.05);
    EXPECT_NEAR(effect.left[200], 0.25 * full * 0.5, 1e-3);
    EXPECT_TRUE(Audio::IsSePlaying(id));
    play(0.1);
    EXPECT_FALSE(Audio::IsSePlaying(id));
}

TEST_F(AudioTest, SoundEffectsOfOneGuidShareAnIdAndTheirClipGoesWithItsLastUse) {
    Se twin, other, missing;
    twin.guId = blip.guId;
    twin.path = other.path = blip.path;
    missing.path = "assets/resources/se/none.wav";

    const int id = Audio::LoadSound(&blip);
    EXPECT_EQ(Audio::LoadSound(&twin), id);
    EXPECT_EQ(Audio::instance()->findSe(id)->refCount, 2);
    EXPECT_EQ(Audio::GetSeId(&twin), id);
    // Another record of the same file has an id of its own and shares the clip.
    const int otherId = Audio::LoadSound(&other);
    EXPECT_EQ(otherId, id + 1);
    const auto clip = Audio::instance()->findSe(id)->sound->clip();
    EXPECT_EQ(Audio::instance()->findSe(otherId)->sound->clip(), clip);
    EXPECT_EQ(BrisalAudio::Sound::refCount(clip->instanceId()), 2);
    ASSERT_TRUE(Audio::instance()->findSe(id)->sound->object());
    EXPECT_EQ(Audio::instance()->findSe(id)->sound->object()->name(), "blip");

    // A clip that does not load still takes an id, but is not entered.
    const int none = Audio::LoadSound(&missing);
    EXPECT_EQ(none, id + 2);
    EXPECT_EQ(Audio::instance()->findSe(none), nullptr);
    EXPECT_EQ(Audio::LoadSound(nullptr), -1);
    Audio::PlaySound(none, 0, 1, 1); // nothing

    Audio::PlaySound(id, 0, 1, 1);
    Audio::PlaySound(otherId, 0, 1, 1);
    EXPECT_TRUE(Audio::IsSePlaying(&twin));
    Audio::StopAllSound();
    EXPECT_FALSE(Audio::IsSePlaying(id));
    EXPECT_FALSE(Audio::IsSePlaying(otherId));

    Audio::UnloadSound(&twin);
    EXPECT_EQ(Audio::GetSeId(&blip), id);
    Audio::UnloadSound(id);
    EXPECT_EQ(Audio::GetSeId(&blip), -1);
    EXPECT_EQ(BrisalAudio::Sound::refCount(clip->instanceId()), 1);
    Audio::UnloadSound(otherId);
    EXPECT_EQ(BrisalAudio::Sound::refCount(clip->instanceId()), 0);
    EXPECT_EQ(Audio::instance()->seCount(), 0u);
    // Ids are never reused; the clip is loaded afresh.
    EXPECT_EQ(Audio::LoadSound(&blip), id + 3);
    EXPECT_NE(Audio::instance()->findSe(id + 3)->sound->clip(), clip);
}

TEST_F(AudioTest, LoopSectionsAreCappedAndAnEmptyOneLoopsTheWholeClip) {
    struct Case {
        const char* path;
        bool isLoop;
        int start, end; // what the sound loops; -1, -1 for none
    };
    const int length = 12 * kRate;
    for (Case c : {Case{"bgm/loop.wav", true, 8000, 80000}, Case{"bgm/plain.wav", true, 0, length},
                   Case{"bgm/reversed.wav", true, 0, length}, Case{"bgm/loop.wav", false, -1, -1}}) {
        SCOPED_TRACE(c.path);
        Bgm bgm;
        bgm.path = std::string("assets/resources/") + c.path;
        bgm.isLoop = c.isLoop;
        Audio::PlayBgm(&bgm);
        auto now = Audio::GetNowBgm(false);
        ASSERT_TRUE(now && now->sound);
        EXPECT_EQ(now->sound->isLoop(), c.isLoop);
        EXPECT_EQ(now->sound->loopStartSamples(), c.start);
        EXPECT_EQ(now->sound->loopEndSamples(), c.end);
        Audio::StopBgm();
    }

    // Set directly: negative ends mean the clip's own, both are capped at its length.
    auto sound = BrisalAudio::Sound::load("assets/resources/bgm/plain.wav");
    ASSERT_TRUE(sound);
    struct Section {
        int to, from, start, end;
    };
    for (Section s : {Section{-5, -1, 0, length}, Section{100, length + 900, 100, length},
                      Section{length + 1, length + 9, 0, length}, Section{700, 700, 0, length}}) {
        sound->setLoopInfo(s.to, s.from);
        EXPECT_EQ(sound->loopStartSamples(), s.start) << s.to << ", " << s.from;
        EXPECT_EQ(sound->loopEndSamples(), s.end) << s.to << ", " << s.from;
    }
    // A whole-clip loop wraps to its start.
    sound->play(true);
    const Mixed out = play(12.5);
    const std::vector<double> expected = [&] {
        std::vector<double> e;
        for (size_t n = 0; n < out.size(); ++n)
            e.push_back(music.samples[n % size_t(length)] / 32768.0);
        return e;
    }();
    const double g = Morva::Test::fitGain(out.left, expected, 0, kRate);
    EXPECT_EQ(Morva::Test::firstMismatch(out.left, expected, g, 0, out.size()), out.size());
    EXPECT_FALSE(sound->isPlaying(true));
    EXPECT_TRUE(sound->isPlaying(false));
}

TEST_F(AudioTest, WithoutADeviceNothingLoadsAndNothingFails) {
    device.reset();
    Platform::LogCapture log;
    Audio::PlayBgm(&looping);
    ASSERT_TRUE(Audio::GetNowBgm(false));
    EXPECT_FALSE(Audio::GetNowBgm(false)->sound);
    EXPECT_FALSE(Audio::IsBgmPlaying());
    EXPECT_EQ(Audio::instance()->findSe(Audio::LoadSound(&blip)), nullptr);
    EXPECT_TRUE(log.contains("Sound Error : bgm/loop could not be loaded."));
}

// The demo, booted headless with a sound device that drops what it mixes: the title plays its
// music, decide plays the system sound, and the start map plays its own music.
TEST(DemoAudio, TheTitleAndTheFieldPlayTheirMusicAndDecidePlaysTheSystemSound) {
    Host::Testing::GameHarness harness;
    ASSERT_TRUE(harness.hasDevice() && harness.audio());
    ASSERT_TRUE(harness.runUntil(GameMain::Scenes::TITLE));
    auto title = harness.game()->titleScene;
    ASSERT_TRUE(title);
    // The menu takes decide once the title's intro has ended.
    for (int i = 0; i < 300 && (title->state != TitleScene::State::TITLE ||
                                title->titleDrawer.animationState != Engine::TitleDrawer::AnimationState::End);
         ++i)
        harness.frame();
    ASSERT_EQ(title->state, TitleScene::State::TITLE);

    auto now = Audio::GetNowBgm(false);
    ASSERT_TRUE(now && now->sound);
    EXPECT_EQ(now->rom->guId, harness.game()->catalog->getGameSettings()->title.bgm);
    EXPECT_TRUE(Audio::IsBgmPlaying());
    EXPECT_GT(now->loopEnd, now->loopStart);
    const Mixed music = mix(*harness.audio(), harness.audio()->frequency() / 4);
    EXPECT_GT(Morva::Test::rms(music.left, 0, music.size()), 0.01);

    const int decide = harness.game()->se.decide;
    ASSERT_NE(Audio::instance()->findSe(decide), nullptr);
    bool held = true;
    BrisalIO::Controller::setKeySource([&](BrisalIO::Key k) { return held && k == BrisalIO::Key::Return; });
    harness.frame();
    held = false;
    EXPECT_TRUE(Audio::IsSePlaying(decide));
    harness.frames(30);
    EXPECT_FALSE(Audio::IsSePlaying(decide));

    ASSERT_TRUE(harness.runUntil(GameMain::Scenes::MAP));
    harness.frames(120);
    auto field = harness.game()->mapScene;
    ASSERT_TRUE(field && field->map);
    now = Audio::GetNowBgm(false);
    ASSERT_TRUE(now && now->sound);
    EXPECT_EQ(now->rom->guId, field->map->mapBgm);
    EXPECT_TRUE(Audio::IsBgmPlaying());
}

} // namespace
} // namespace Morva::Engine
