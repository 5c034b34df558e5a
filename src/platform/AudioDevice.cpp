/*
 * Opens the process's one OpenAL device and context, on a real output or as a loopback device that
 * mixes on request, and tears both down again. The public openers all lead to open(), which
 * refuses a second device; they differ in what they fall back to. On a loopback device render()
 * hands samples to the caller, while advance() mixes by elapsed time and may queue the result to
 * SDL. Each opened device gets a fresh serial, which tells whether OpenAL handles still belong to
 * the live one.
 */
#include "platform/AudioDevice.h"

#include "platform/Log.h"

#include <AL/al.h>
#include <SDL.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

namespace Morva::Platform {
namespace {

// Does not own the device: the unique_ptr that open() returns does. Set as the last step of a
// successful open and cleared by the destructor.
AudioDevice* liveDevice = nullptr;
std::uint64_t lastSerial = 0;

constexpr int kMinFrequency = 8000;
constexpr int kMaxFrequency = 192000;
// One call of advance() mixes at most this much time: a long stall of a window is not made up.
constexpr double kMaxAdvanceSeconds = 1.0;
constexpr int kRenderChunkFrames = 4096;
// A heard loopback device queues no more than this far ahead of the output: a run drawing
// faster than the sound plays drops the excess instead of falling ever further behind.
constexpr double kMaxQueuedSeconds = 0.25;

LPALCLOOPBACKOPENDEVICESOFT loopbackOpen() {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

// The pointer is looked up once and kept. open() refuses a loopback device when it is null, so
// render() and advance() call it unchecked.
LPALCRENDERSAMPLESSOFT renderSamples() {
    static auto fn =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    return fn;
}

} // namespace

AudioDevice* AudioDevice::current() {
    return liveDevice;
}

// Compares serials rather than addresses, since a later device may be allocated where an earlier
// one stood.
bool AudioDevice::isLive(std::uint64_t serial) {
    return liveDevice && liveDevice->serial_ == serial;
}

std::unique_ptr<AudioDevice> AudioDevice::open(bool loopback, const std::string& name, int frequency,
                                               std::string& error) {
    if (liveDevice) {
        error = "a sound device exists already";
        return nullptr;
    }
    ALCdevice* device = nullptr;
    std::vector<ALCint> attributes;
    if (loopback) {
        if (frequency < kMinFrequency || frequency > kMaxFrequency) {
            error = "loopback frequency " + std::to_string(frequency) + " is out of range";
            return nullptr;
        }
        auto openLoopbackDevice = loopbackOpen();
        if (!openLoopbackDevice || !renderSamples()) {
            error = "OpenAL has no loopback device";
            return nullptr;
        }
        device = openLoopbackDevice(nullptr);
        if (!device) {
            error = "the loopback device cannot be opened";
            return nullptr;
        }
        attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                      ALC_FLOAT_SOFT,           ALC_FREQUENCY,   frequency};
        // Tests compare the samples: nothing may reshape them.
        if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
            attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    } else {
        device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
        if (!device) {
            error =
                name.empty() ? "there is no sound output" : "there is no sound output named \"" + name + "\"";
            return nullptr;
        }
    }
    if (alcIsExtensionPresent(device, "ALC_SOFT_HRTF"))
        attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
    // OpenAL reads the list as key and value pairs up to a 0, so this must stay the last entry
    // added.
    attributes.push_back(0);

    ALCcontext* context = alcCreateContext(device, attributes.data());
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        error = "the sound device gives no context";
        return nullptr;
    }
    // Sources are placed relative to the listener for panning only; distance never changes them.
    alDistanceModel(AL_NONE);

    std::unique_ptr<AudioDevice> out(new AudioDevice());
    out->device_ = device;
    out->context_ = context;
    out->loopback_ = loopback;
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    out->frequency_ = rate > 0 ? rate : frequency;
    if (!loopback) {
        const ALCchar* specifier = alcGetString(device, ALC_DEVICE_SPECIFIER);
        out->name_ = specifier ? specifier : "";
    }
    out->serial_ = ++lastSerial;
    liveDevice = out.get();
    return out;
}

std::unique_ptr<AudioDevice> AudioDevice::openOutput(const std::string& name) {
    std::string error;
    auto device = open(false, name, 0, error);
    if (!device) Log::error("audio: " + error);
    return device;
}

std::unique_ptr<AudioDevice> AudioDevice::openLoopback(int frequency) {
    std::string error;
    auto device = open(true, {}, frequency, error);
    if (!device) Log::error("audio: " + error);
    return device;
}

std::unique_ptr<AudioDevice> AudioDevice::openForRun(bool silent, const std::string& outputName) {
    if (!silent) {
        std::string error;
        if (auto device = open(false, outputName, 0, error)) return device;
        // After a failed open, liveDevice is set only if a device existed before. A loopback
        // device would then be refused as well, so that case is an error, and other failures fall
        // back to silence.
        if (liveDevice) {
            Log::error("audio: " + error);
            return nullptr;
        }
        Log::warning("audio: " + error + "; the game runs silently");
    }
    return openLoopback();
}

std::unique_ptr<AudioDevice> AudioDevice::openHeardLoopback(int frequency) {
    std::unique_ptr<AudioDevice> device = openLoopback(frequency);
    if (!device) return device;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("audio: no sound output (") + SDL_GetError() + "); the game runs silently");
        return device;
    }
    SDL_AudioSpec want{};
    want.freq = device->frequency_;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    // With a null callback the samples are pushed with SDL_QueueAudio. Allowing no changes (the
    // last 0) makes SDL convert to the hardware's format itself, so the mixed stereo floats can be
    // queued as they are.
    const SDL_AudioDeviceID output = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (output == 0) {
        Log::warning(std::string("audio: no sound output (") + SDL_GetError() + "); the game runs silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return device;
    }
    SDL_PauseAudioDevice(output, 0);
    device->output_ = output;
    return device;
}

AudioDevice::~AudioDevice() {
    // A nonzero output_ also stands for one successful SDL_InitSubSystem, which is given back
    // here.
    if (output_) {
        SDL_CloseAudioDevice(output_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (liveDevice == this) liveDevice = nullptr;
    auto* context = static_cast<ALCcontext*>(context_);
    // A context must not be current when it is destroyed, and its device is closed only after it.
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device_) alcCloseDevice(static_cast<ALCdevice*>(device_));
}

std::vector<float> AudioDevice::render(int frames) {
    std::vector<float> out;
    if (!loopback_ || frames <= 0) return out;
    out.resize(static_cast<std::size_t>(frames) * 2);
    renderSamples()(static_cast<ALCdevice*>(device_), out.data(), frames);
    return out;
}

void AudioDevice::advance(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!loopback_ || !(seconds > 0)) return;
    // At 44100 Hz a step of 1/144 s is 306.25 frames: 306 are mixed now and 0.25 waits in
    // pendingFrames_, so about every fourth call mixes 307 and the sound does not drift from the
    // clock.
    pendingFrames_ += std::min(seconds, kMaxAdvanceSeconds) * frequency_;
    auto frames = static_cast<long long>(std::floor(pendingFrames_));
    pendingFrames_ -= static_cast<double>(frames);
    scratch_.resize(static_cast<std::size_t>(kRenderChunkFrames) * 2);
    while (frames > 0) {
        const int chunk = static_cast<int>(std::min<long long>(frames, kRenderChunkFrames));
        renderSamples()(static_cast<ALCdevice*>(device_), scratch_.data(), chunk);
        frames -= chunk;
        const Uint32 bytes = static_cast<Uint32>(chunk) * 2 * sizeof(float);
        // At 44100 Hz the limit is 0.25 * 44100 * 2 * 4 = 88200 bytes. It is tested before
        // queueing, so the queue can pass it by up to one chunk. A dropped chunk has still been
        // mixed, which keeps the sources on the frame clock.
        if (output_ && SDL_GetQueuedAudioSize(output_) < kMaxQueuedSeconds * frequency_ * 2 * sizeof(float))
            SDL_QueueAudio(output_, scratch_.data(), bytes);
    }
}

} // namespace Morva::Platform
