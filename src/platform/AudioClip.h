#pragma once
// A decoded sound clip in an OpenAL buffer of the live AudioDevice: 16-bit mono or stereo PCM at
// the file's own rate. Holders share it through std::shared_ptr; the buffer goes with the last
// one (a clip that outlives its device releases nothing: the device took it along).
//
// A clip carries one loop section, used by every source that plays it looping: the samples
// [loopStart, loopEnd) repeat after the first pass reaches loopEnd (the whole clip until set).
#include "platform/AudioOnly.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Morva::Platform {

class AudioClip {
public:
    // The longest decoded clip taken, in bytes of PCM: a file that decodes longer is refused.
    static constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t(512) << 20;

    // Decodes WAV, OGG Vorbis or any other file libsndfile reads. Null and a logged error (naming
    // `name`) when there is no device, the bytes do not decode, the clip is empty, has more than
    // two channels, an unlikely rate, or decodes longer than kMaxDecodedBytes.
    static std::shared_ptr<AudioClip> fromBytes(std::span<const std::uint8_t> bytes, std::string name);
    // Mono or stereo 16-bit frames given directly (tests); null as above.
    static std::shared_ptr<AudioClip> fromSamples(std::span<const std::int16_t> interleaved, int channels,
                                                  int frequency, std::string name);

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return name_; }
    // Distinct for every clip made in the process.
    int instanceId() const { return instanceId_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Length in sample frames.
    int samples() const { return samples_; }
    double seconds() const { return static_cast<double>(samples_) / frequency_; }

    // Sets the loop section (0 <= start < end <= samples()). False, with a logged error, when the
    // section is not inside the clip, or when another source is playing the clip with another
    // section (the old one stays).
    bool setLoopSection(int start, int end);
    int loopStart() const { return loopStart_; }
    int loopEnd() const { return loopEnd_; }

    // The OpenAL buffer name; for AudioSource.
    unsigned buffer() const { return buffer_; }
    std::uint64_t deviceSerial() const { return deviceSerial_; }

private:
    AudioClip() = default;

    std::string name_;
    int instanceId_ = 0;
    int frequency_ = 0, channels_ = 0, samples_ = 0;
    int loopStart_ = 0, loopEnd_ = 0;
    unsigned buffer_ = 0;
    std::uint64_t deviceSerial_ = 0;
};

} // namespace Morva::Platform
