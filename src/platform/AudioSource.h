#pragma once
// One playing voice of the live AudioDevice: a clip with volume, stereo pan, pitch and a sample
// position. A source holds its clip's buffer only while it plays, so that the clip's loop
// section may change between plays.
//
// Looping needs no help from the caller's frame clock: the first pass plays from the start
// sample to the clip's loop end, then the mixer repeats the loop section sample for sample, with
// no gap and at any pitch. A source that outlives its device does nothing.
#include "platform/AudioClip.h"

#include <memory>
#include <optional>

namespace Morva::Platform {

class AudioSource {
public:
    struct LoopSection {
        int start = 0, end = 0; // samples of the clip, start < end
    };

    // Null and a logged error when there is no device or it gives no more sources.
    static std::unique_ptr<AudioSource> create();
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Stops the source and takes the clip for its next play.
    void setClip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }

    // Plays the clip from `startSample` (clamped into the clip). With `loop` the clip's loop
    // section is set to it first (a section the clip refuses leaves its old one, logged) and the
    // source repeats it; without, it plays once to the end. False when there is no clip.
    bool play(int startSample, std::optional<LoopSection> loop);
    void stop();
    bool isPlaying() const;
    // The sample of the clip being played; 0 when the source is not playing.
    int samplePosition() const;

    // Clamped to 0..1, -1 (left) .. 1 (right), and 0..10 (1: the clip's own speed).
    void setVolume(float volume);
    void setPan(float pan);
    void setPitch(float pitch);
    float volume() const { return volume_; }
    float pan() const { return pan_; }
    float pitch() const { return pitch_; }

    // Lets go of the clip's buffer in every source that holds it without playing it.
    static void releaseFinished(const AudioClip& clip);

private:
    AudioSource() = default;
    bool live() const;
    void detach();
    void applyPan();

    unsigned id_ = 0;
    std::uint64_t deviceSerial_ = 0;
    std::shared_ptr<AudioClip> clip_;
    bool attached_ = false;
    float volume_ = 1, pan_ = 0, pitch_ = 1;
};

} // namespace Morva::Platform
