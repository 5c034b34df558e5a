// The sound device, clips and sources, heard through the loopback device.
#include "AudioTestSupport.h"

#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sndfile.h>
#include <unistd.h>

namespace Morva::Platform {
namespace {

using Test::mix;
using Test::pcm;

constexpr int kRate = 8000;

// Needs an open device; without one the result is null. With two channels the samples alternate
// left and right.
std::shared_ptr<AudioClip> clipOf(const std::vector<std::int16_t>& samples, int channels = 1) {
    return AudioClip::fromSamples(samples, channels, kRate, "test");
}

// One second of rising tone, a two-second loop, one second after it.
struct LoopClip : Morva::Test::LoopTone {
    static constexpr int start = kRate, end = 3 * kRate, length = 4 * kRate;
    LoopClip() : LoopTone(kRate, start, end, length) {}
};

class AudioTest : public ::testing::Test {
protected:
    // Only one device can exist at a time, so each test opens its own. Clips and sources local to
    // a test are destroyed before the fixture closes the device.
    void SetUp() override {
        device = AudioDevice::openLoopback(kRate);
        ASSERT_TRUE(device);
    }
    std::unique_ptr<AudioDevice> device;
};

TEST_F(AudioTest, ALoopPlaysItsFirstPassToTheEndThenRepeatsItsSectionWithoutAGap) {
    LoopClip content;
    auto clip = clipOf(content.samples);
    auto source = AudioSource::create();
    ASSERT_TRUE(clip && source);
    source->setClip(clip);
    ASSERT_TRUE(source->play(0, AudioSource::LoopSection{LoopClip::start, LoopClip::end}));

    // The first pass and three turns of the loop.
    const int frames = LoopClip::end + 3 * (LoopClip::end - LoopClip::start);
    // That is 24000 + 3 * 16000 = 72000 frames: samples 0 to 23999 once, then 8000 to 23999 three
    // times.
    const Morva::Test::Mixed out = mix(*device, frames);
    const std::vector<double> expected = content.expected(frames);
    // The gain is measured over the first second, before the loop section begins, and then applied
    // to the whole run, so a change of level at a seam counts as a mismatch.
    const double g = Morva::Test::fitGain(out.left, expected, 0, kRate);
    EXPECT_GT(g, 0.3);
    // firstMismatch gives the end of the range when everything agrees. The mono clip has to match
    // on both sides.
    EXPECT_EQ(Morva::Test::firstMismatch(out.left, expected, g, 0, expected.size()), expected.size());
    EXPECT_EQ(Morva::Test::firstMismatch(out.right, expected, g, 0, expected.size()), expected.size());
    EXPECT_TRUE(source->isPlaying());

    // Faster, the mixer resamples across the seam: still no step steeper than the tone's own.
    ASSERT_TRUE(
        source->play(LoopClip::end - kRate / 2, AudioSource::LoopSection{LoopClip::start, LoopClip::end}));
    // Playing starts at 20000, so at this pitch the seam at 24000 comes after 4000 / 1.5, about
    // 2667 frames, well within the second that is mixed.
    source->setPitch(1.5f);
    const Morva::Test::Mixed fast = mix(*device, kRate);
    const double steepest = content.steepest(1.5) * g;
    EXPECT_LT(Morva::Test::largestStep(fast.left, 200, fast.size()), steepest * 1.1);
    // Silence would pass the step check as well, so the half second after the seam must also carry
    // sound.
    EXPECT_GT(Morva::Test::rms(fast.left, kRate / 2, fast.size()), 0.1 * g);
}

TEST_F(AudioTest, VolumePanPositionAndTheEndOfAOneShot) {
    // A constant level makes any single output sample a measure of the gain.
    std::vector<std::int16_t> level(kRate, pcm(0.5));
    auto clip = clipOf(level);
    auto source = AudioSource::create();
    ASSERT_TRUE(clip && source);
    EXPECT_EQ(clip->samples(), kRate);
    EXPECT_DOUBLE_EQ(clip->seconds(), 1.0);
    source->setClip(clip);
    source->play(0, std::nullopt);
    const float full = mix(*device, 400).left[300];
    EXPECT_EQ(source->samplePosition(), 400);

    source->setVolume(0.5f);
    mix(*device, 400); // the change glides over one mix
    // The frames mixed just before absorb the glide, so this sample shows the settled volume.
    EXPECT_NEAR(mix(*device, 100).left[50], full / 2, 1e-4);
    source->setVolume(4); // clamped: no louder than the clip
    EXPECT_FLOAT_EQ(source->volume(), 1);

    source->setPan(-1);
    mix(*device, 400);
    const Morva::Test::Mixed left = mix(*device, 100);
    EXPECT_GT(left.left[50], 0.2f);
    EXPECT_NEAR(left.right[50], 0, 1e-3);

    // Played once, it ends with the clip.
    mix(*device, kRate);
    // 1400 frames were mixed before this last second, so the 8000-sample clip is well past its
    // end. The position then returns to 0 instead of staying at the end.
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->samplePosition(), 0);
    EXPECT_NEAR(mix(*device, 10).left[5], 0, 1e-6);

    // A stereo clip keeps its channels apart.
    std::vector<std::int16_t> stereo;
    // Levels of different size and sign make swapped or blended channels visible.
    for (int i = 0; i < kRate; ++i)
        stereo.insert(stereo.end(), {pcm(0.5), pcm(-0.25)});
    auto both = clipOf(stereo, 2);
    ASSERT_TRUE(both);
    // The source keeps its settings from clip to clip, so the pan of -1 has to be undone first.
    source->setPan(0);
    source->setClip(both);
    source->play(0, std::nullopt);
    const Morva::Test::Mixed apart = mix(*device, 100);
    EXPECT_NEAR(apart.left[50], 0.5, 1e-3);
    EXPECT_NEAR(apart.right[50], -0.25, 1e-3);
}

TEST_F(AudioTest, TheAdvancingClockPlaysSoundsAndTheLoopSectionChangesOnlyWhenNoOtherSourcePlaysIt) {
    auto clip = clipOf(std::vector<std::int16_t>(4 * kRate, pcm(0.1)));
    auto first = AudioSource::create(), second = AudioSource::create();
    ASSERT_TRUE(clip && first && second);
    first->setClip(clip);
    second->setClip(clip);
    first->play(0, AudioSource::LoopSection{100, 2000});
    EXPECT_EQ(clip->loopStart(), 100);
    // Sixty frames of 1/60 s are one second, the fractions of a frame carried along.
    for (int i = 0; i < 60; ++i)
        device->advance(1.0 / 60);
    // 7900 samples lie beyond the loop start, and 7900 % 1900 = 300, so the expected position is
    // 400.
    EXPECT_NEAR(first->samplePosition(), 100 + (kRate - 100) % 1900, 1);

    {
        LogCapture log;
        // The loop section belongs to the clip, not to the source. While the first source plays,
        // the second cannot move it, and the end stays at 2000.
        second->play(0, AudioSource::LoopSection{0, 3000});
        EXPECT_TRUE(log.contains("another loop"));
        EXPECT_EQ(clip->loopEnd(), 2000);
    }
    first->stop();
    second->stop();
    // A source that played to its end lets go of the clip when the section changes.
    first->play(3 * kRate, std::nullopt);
    // One second of the clip is left from 24000, so 1.5 seconds run past its end.
    device->advance(1.5);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(clip->setLoopSection(0, 3000));
    EXPECT_EQ(clip->loopEnd(), 3000);
    LogCapture log;
    // An empty section is refused, and so is one ending at 32001, a sample beyond the clip's
    // 32000.
    EXPECT_FALSE(clip->setLoopSection(3000, 3000));
    EXPECT_FALSE(clip->setLoopSection(0, 4 * kRate + 1));
    EXPECT_TRUE(log.contains("is not inside"));
}

TEST_F(AudioTest, ClipsDecodeFromWavAndOggAndRefuseWhatCannotBePlayed) {
    std::vector<std::int16_t> tone;
    for (int i = 0; i < kRate / 2; ++i)
        tone.push_back(pcm(0.4 * std::sin(i * 0.05)));
    const std::string wav = Morva::Test::wavBytes(tone, 1, kRate);
    auto fromWav =
        AudioClip::fromBytes({reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size()}, "tone.wav");
    ASSERT_TRUE(fromWav);
    EXPECT_EQ(fromWav->samples(), kRate / 2);
    EXPECT_EQ(fromWav->frequency(), kRate);
    EXPECT_EQ(fromWav->channels(), 1);
    // Clips get separate ids even when they hold the same samples.
    EXPECT_NE(fromWav->instanceId(), clipOf(tone)->instanceId());

    // OGG Vorbis, written by libsndfile (when it can write it).
    const std::string path =
        (std::filesystem::temp_directory_path() / ("morva-" + std::to_string(getpid()) + ".ogg")).string();
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    if (SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info)) {
        // Two channels of 22050 frames make 44100 floats, but sf_writef_float counts frames, so it
        // is passed 22050.
        std::vector<float> frames(2 * 22050);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = 0.3f * std::sin(static_cast<float>(i) * 0.01f);
        sf_writef_float(out, frames.data(), 22050);
        sf_close(out);
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> ogg{std::istreambuf_iterator<char>(in), {}};
        // The file is removed before the checks, so a failing one leaves nothing behind.
        std::filesystem::remove(path);
        auto fromOgg = AudioClip::fromBytes(ogg, "tone.ogg");
        ASSERT_TRUE(fromOgg);
        EXPECT_EQ(fromOgg->channels(), 2);
        EXPECT_EQ(fromOgg->frequency(), 22050);
        // The decoded length may differ from what was written by up to 2048 frames.
        EXPECT_NEAR(fromOgg->samples(), 22050, 2048);
    }

    LogCapture log;
    // The text has the RIFF and WAVE marks but no usable chunks after them, so it takes more than
    // a look at the marks to refuse it.
    const std::string junk = "RIFF....WAVEjunk";
    EXPECT_FALSE(
        AudioClip::fromBytes({reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()}, "junk.wav"));
    const std::string three = Morva::Test::wavBytes(std::vector<std::int16_t>(300, 0), 3, kRate);
    EXPECT_FALSE(AudioClip::fromBytes({reinterpret_cast<const std::uint8_t*>(three.data()), three.size()},
                                      "three.wav"));
    EXPECT_FALSE(clipOf({}));
    EXPECT_TRUE(log.contains("junk.wav"));
    EXPECT_TRUE(log.contains("three.wav"));
    // Once the device is closed, new clips and sources come back null.
    device.reset();
    EXPECT_FALSE(clipOf(tone));
    EXPECT_FALSE(AudioSource::create());
}

// A heard loopback device keeps the frame clock: a sound ends after the frames of its length,
// however fast the output takes the samples; with no output it is a silent loopback device.
TEST(HeardLoopbackTest, SoundsKeepTheFrameClockWithAnOutputOrWithout) {
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        // SDL reads this variable when its audio starts, so it must be set before the device
        // opens.
        setenv("SDL_AUDIODRIVER", driver, 1);
        LogCapture log;
        std::unique_ptr<AudioDevice> device = AudioDevice::openHeardLoopback(kRate);
        ASSERT_TRUE(device);
        EXPECT_TRUE(device->isLoopback());
        EXPECT_EQ(device->isHeard(), std::string(driver) == "dummy");
        EXPECT_EQ(log.contains("runs silently"), !device->isHeard());
        auto clip = clipOf(std::vector<std::int16_t>(kRate / 2, pcm(0.2))); // half a second
        auto source = AudioSource::create();
        ASSERT_TRUE(clip && source);
        source->setClip(clip);
        source->play(0, std::nullopt);
        // 4000 samples at 8000 Hz last 30 frames of 1/60 s. After 29 about 3867 have played; two
        // more bring the clock to 31 frames, past the end.
        for (int frame = 0; frame < 29; ++frame)
            device->advance(1.0 / 60);
        EXPECT_TRUE(source->isPlaying()) << "29 frames into a 30-frame sound";
        device->advance(2.0 / 60);
        EXPECT_FALSE(source->isPlaying());
    }
    // The environment is shared by the whole process, so later tests would otherwise inherit the
    // missing driver.
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, ARunWithoutOutputIsSilentAndObjectsOfAClosedDeviceTouchNothing) {
    auto clip = clipOf(std::vector<std::int16_t>(kRate, pcm(0.2)));
    auto stale = AudioSource::create();
    ASSERT_TRUE(clip && stale);
    stale->setClip(clip);
    stale->play(0, std::nullopt);
    {
        LogCapture log;
        EXPECT_FALSE(AudioDevice::openLoopback(kRate)); // one at a time
        EXPECT_TRUE(log.contains("exists already"));
    }
    // The source and the clip outlive their device on purpose: the source must report that it has
    // stopped.
    device.reset();
    EXPECT_FALSE(stale->isPlaying());

    {
        LogCapture log;
        device = AudioDevice::openForRun(false, "no such sound output");
        ASSERT_TRUE(device);
        EXPECT_TRUE(device->isLoopback());
        // The fallback to silence is reported in a single message.
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_TRUE(log.contains("runs silently"));
    }
    // The new device's first source may carry the old one's OpenAL name: the old handle must
    // not reach it.
    auto fresh = AudioSource::create();
    auto freshClip = clipOf(std::vector<std::int16_t>(kRate, pcm(0.2)));
    ASSERT_TRUE(fresh && freshClip);
    fresh->setClip(freshClip);
    fresh->play(0, std::nullopt);
    // Stopping, muting and destroying the old handle would each silence the new source if they
    // reached it, which the two checks below rule out.
    stale->stop();
    stale->setVolume(0);
    stale.reset();
    clip.reset();
    EXPECT_TRUE(fresh->isPlaying());
    EXPECT_GT(mix(*device, 100).left[50], 0.05f);

    // Closing the device first makes the next failure come from the unknown output name and not
    // from the rule of one device at a time.
    device.reset();
    LogCapture log;
    EXPECT_FALSE(AudioDevice::openOutput("no such sound output"));
    EXPECT_TRUE(log.contains("no such sound output"));
    device = AudioDevice::openForRun(true);
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->isLoopback());
    EXPECT_EQ(device->frequency(), AudioDevice::kDefaultFrequency);
}

} // namespace
} // namespace Morva::Platform
