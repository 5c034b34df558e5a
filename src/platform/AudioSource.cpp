/*
 * Plays clips through OpenAL sources that belong to the device that was live when create() ran.
 * play() attaches the clip's buffer, and stop() or releaseFinished() detaches it, with attached_
 * recording which state holds. Once a source exists, its OpenAL calls depend on live(): when the
 * device is gone, setters still store their values but the handle is not touched. The shared list
 * lets releaseFinished() find the sources that hold a given clip.
 */
#include "platform/AudioSource.h"

#include "platform/AudioDevice.h"
#include "platform/Log.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace Morva::Platform {
namespace {

// Every live source, so that a clip can take its buffer back from the ones that finished.
std::vector<AudioSource*>& liveSources() {
    // Allocated and not freed, so a source destroyed while the program exits still finds a list to
    // leave.
    static auto* sources = new std::vector<AudioSource*>;
    return *sources;
}

constexpr float kMaxPitch = 10.0f;

} // namespace

std::unique_ptr<AudioSource> AudioSource::create() {
    AudioDevice* device = AudioDevice::current();
    if (!device) {
        Log::error("audio: no sound device to make a source on");
        return nullptr;
    }
    alGetError();
    ALuint id = 0;
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR || !id) {
        Log::error("audio: the sound device gives no more sources");
        return nullptr;
    }
    std::unique_ptr<AudioSource> source(new AudioSource());
    source->id_ = id;
    source->deviceSerial_ = device->serial();
    // Placed around the listener for panning; never moved or attenuated by distance.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0);
    source->applyPan();
    liveSources().push_back(source.get());
    return source;
}

AudioSource::~AudioSource() {
    auto& sources = liveSources();
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    if (live()) {
        alSourceStop(id_);
        alSourcei(id_, AL_BUFFER, 0);
        alDeleteSources(1, &id_);
    }
}

bool AudioSource::live() const {
    return id_ && AudioDevice::isLive(deviceSerial_);
}

// The source must have stopped before this, because OpenAL refuses to change the buffer of a
// playing one. The flag is cleared even when the device is gone.
void AudioSource::detach() {
    if (!attached_) return;
    if (live()) alSourcei(id_, AL_BUFFER, 0);
    attached_ = false;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    stop();
    clip_ = std::move(clip);
    applyPan(); // stereo and mono clips pan differently
}

bool AudioSource::play(int startSample, std::optional<LoopSection> loop) {
    if (!clip_) return false;
    stop();
    if (!live() || !AudioDevice::isLive(clip_->deviceSerial())) return false;
    // Comes after stop() has let go of the buffer and before it is attached again, as the loop
    // section may change only between plays.
    if (loop) clip_->setLoopSection(loop->start, loop->end);
    alSourcei(id_, AL_BUFFER, static_cast<ALint>(clip_->buffer()));
    attached_ = true;
    alSourcei(id_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // For a clip of 100 samples, 250 becomes 99 and -3 becomes 0.
    alSourcei(id_, AL_SAMPLE_OFFSET, std::clamp(startSample, 0, clip_->samples() - 1));
    alSourcePlay(id_);
    return true;
}

void AudioSource::stop() {
    if (live()) alSourceStop(id_);
    detach();
}

bool AudioSource::isPlaying() const {
    if (!live() || !attached_) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(id_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

int AudioSource::samplePosition() const {
    if (!isPlaying()) return 0;
    ALint offset = 0;
    alGetSourcei(id_, AL_SAMPLE_OFFSET, &offset);
    return offset;
}

void AudioSource::setVolume(float volume) {
    // std::clamp would pass NaN through, so non-finite values are replaced first; infinity too
    // becomes 0, not 1.
    volume_ = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
    if (live()) alSourcef(id_, AL_GAIN, volume_);
}

void AudioSource::setPan(float pan) {
    pan_ = std::clamp(std::isfinite(pan) ? pan : 0.0f, -1.0f, 1.0f);
    applyPan();
}

void AudioSource::setPitch(float pitch) {
    pitch_ = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.0f, kMaxPitch);
    if (live()) alSourcef(id_, AL_PITCH, pitch_);
}

void AudioSource::applyPan() {
    if (!live()) return;
    // A mono clip stands on the unit circle in front of the listener, from hard left to hard right.
    const ALfloat position[3] = {pan_, 0, -std::sqrt(std::max(0.0f, 1 - pan_ * pan_))};
    alSourcefv(id_, AL_POSITION, position);
    if (!clip_ || clip_->channels() != 2) return;
    // A stereo clip plays its channels straight to the speakers until it is panned; then both
    // channels turn towards that side.
    static const bool direct = alIsExtensionPresent("AL_SOFT_direct_channels");
    static const bool angles = alIsExtensionPresent("AL_EXT_STEREO_ANGLES");
    // Direct channels bypass placement, so they are turned off for a panned clip. Without the
    // angles extension they stay on and a stereo clip is not panned.
    if (direct) alSourcei(id_, AL_DIRECT_CHANNELS_SOFT, pan_ == 0 || !angles ? AL_TRUE : AL_FALSE);
    if (angles) {
        constexpr float side = std::numbers::pi_v<float> / 6, full = std::numbers::pi_v<float> / 2;
        const float p = pan_;
        // Angles are in radians, positive to the left. In degrees, pan 0 gives 30 and -30, pan 0.5
        // gives -30 and -60, pan 1 puts both at -90 and pan -1 both at 90.
        const ALfloat stereo[2] = {p >= 0 ? side - p * (side + full) : side - p * (full - side),
                                   p >= 0 ? -side - p * (full - side) : -side - p * (side + full)};
        alSourcefv(id_, AL_STEREO_ANGLES, stereo);
    }
}

void AudioSource::releaseFinished(const AudioClip& clip) {
    // detach() leaves the list itself alone, so the loop may call it.
    for (AudioSource* source : liveSources())
        if (source->attached_ && source->clip_.get() == &clip && !source->isPlaying()) source->detach();
}

} // namespace Morva::Platform
