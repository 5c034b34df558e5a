/*
 * Decodes sound files held in memory to 16-bit samples and uploads them into OpenAL buffers.
 * Decoding goes through libsndfile with callbacks over the byte span, then hands the samples to
 * the same function that takes raw ones, so that the buffer is created in one place. Each clip
 * remembers the serial of the device it was made on, and checks that this device is still live
 * before it deletes the buffer or changes its loop points.
 */
#include "platform/AudioClip.h"

#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <algorithm>
#include <climits>
#include <sndfile.h>
#include <vector>

namespace Morva::Platform {
namespace {

int lastInstanceId = 0;

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;
constexpr sf_count_t kReadFrames = 16384;

// libsndfile reading from bytes in memory.
struct MemoryReader {
    // The span does not own the bytes; they must stay alive until the sound file is closed.
    std::span<const std::uint8_t> bytes;
    sf_count_t pos = 0;
};
sf_count_t vLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size());
}
sf_count_t vSeek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? r->pos : size;
    // Positions are held inside the bytes: with 100 bytes, seeking 10 past the end lands on 100,
    // and seeking before the start lands on 0.
    r->pos = std::clamp<sf_count_t>(base + offset, 0, size);
    return r->pos;
}
sf_count_t vRead(void* ptr, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    // A read near the end is cut to what is left: with 100 bytes and the position at 90, asking
    // for 32 gives 10, and the next read gives 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - r->pos));
    if (n > 0) std::copy_n(r->bytes.data() + r->pos, n, static_cast<std::uint8_t*>(ptr));
    r->pos += n;
    return n;
}
sf_count_t vWrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t vTell(void* user) {
    return static_cast<MemoryReader*>(user)->pos;
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::fromBytes(std::span<const std::uint8_t> bytes, std::string name) {
    // Checked before decoding, so that no work is spent on a clip that could not be uploaded.
    if (!AudioDevice::current()) {
        Log::error("audio: no sound device to load \"" + name + "\" on");
        return nullptr;
    }
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) {
        // A failed open returns no handle, so the error text is asked for with null.
        Log::error("audio: \"" + name + "\" is not a sound file that can be read (" + sf_strerror(nullptr) +
                   ")");
        return nullptr;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate < kMinRate || info.samplerate > kMaxRate) {
        Log::error("audio: \"" + name + "\" has " + std::to_string(info.channels) + " channels at " +
                   std::to_string(info.samplerate) + " Hz; only mono or stereo clips are played");
        sf_close(file);
        return nullptr;
    }
    // The header's frame count is not trusted: the clip grows piece by piece up to the limit.
    const std::uint64_t maxSamples =
        std::min<std::uint64_t>(kMaxDecodedBytes / sizeof(std::int16_t), INT_MAX);
    // Read as 16-bit: integer files lose nothing, and floating-point ones (Vorbis among them) are
    // clipped rather than wrapped where they overshoot.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Sizes here count single values, not frames: a stereo piece holds 32768 values for 16384
    // frames.
    std::vector<std::int16_t> piece(static_cast<std::size_t>(kReadFrames * info.channels));
    std::vector<std::int16_t> pcm;
    bool tooLong = false;
    for (;;) {
        const sf_count_t got = sf_readf_short(file, piece.data(), kReadFrames);
        // The end of the data and a decoding error both stop the loop, and what was decoded so far
        // is kept. If that is nothing, fromSamples refuses the empty clip.
        if (got <= 0) break;
        const auto values = static_cast<std::size_t>(got * info.channels);
        // Checked before the insert, so pcm never grows past the limit. That is 268435456 values,
        // 512 MiB at two bytes each, counted over both channels.
        if (pcm.size() + values > maxSamples) {
            tooLong = true;
            break;
        }
        pcm.insert(pcm.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(values));
        if (got < kReadFrames) break;
    }
    sf_close(file);
    if (tooLong) {
        Log::error("audio: \"" + name + "\" decodes to more than " + std::to_string(kMaxDecodedBytes >> 20) +
                   " MiB; it is not loaded");
        return nullptr;
    }
    return fromSamples(pcm, info.channels, info.samplerate, std::move(name));
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::span<const std::int16_t> interleaved, int channels,
                                                  int frequency, std::string name) {
    AudioDevice* device = AudioDevice::current();
    if (!device) {
        Log::error("audio: no sound device to load \"" + name + "\" on");
        return nullptr;
    }
    if ((channels != 1 && channels != 2) || frequency < kMinRate || frequency > kMaxRate) {
        Log::error("audio: \"" + name + "\" is neither a mono nor a stereo clip at a usable rate");
        return nullptr;
    }
    // The division drops an incomplete last frame: five stereo values make two frames, and only
    // four values are uploaded.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
    // The byte limit also keeps the size within the signed integer that OpenAL takes.
    if (frames == 0 || interleaved.size() * sizeof(std::int16_t) > kMaxDecodedBytes) {
        Log::error("audio: \"" + name + "\" holds no sound, or too much of it");
        return nullptr;
    }
    // Reading the error clears it, so the check after the upload reports only on the calls made
    // here.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, interleaved.data(),
                 static_cast<ALsizei>(frames * static_cast<std::size_t>(channels) * sizeof(std::int16_t)),
                 frequency);
    if (alGetError() != AL_NO_ERROR) {
        if (buffer) alDeleteBuffers(1, &buffer);
        Log::error("audio: the sound device refuses the samples of \"" + name + "\"");
        return nullptr;
    }
    // The constructor is private, which std::make_shared cannot reach, so the clip is made with
    // new.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->instanceId_ = ++lastInstanceId;
    clip->frequency_ = frequency;
    clip->channels_ = channels;
    clip->samples_ = static_cast<int>(frames);
    clip->loopStart_ = 0;
    clip->loopEnd_ = clip->samples_;
    clip->buffer_ = buffer;
    clip->deviceSerial_ = device->serial();
    return clip;
}

AudioClip::~AudioClip() {
    // Once the device has gone, its buffer names mean nothing, and the same number could belong to
    // a buffer of a newer device.
    if (buffer_ && AudioDevice::isLive(deviceSerial_)) alDeleteBuffers(1, &buffer_);
}

bool AudioClip::setLoopSection(int start, int end) {
    // The end is exclusive, so it may equal the sample count: a clip of 1000 frames takes 0 to
    // 1000, but not 500 to 500.
    if (start < 0 || end > samples_ || start >= end) {
        Log::error("audio: the loop " + std::to_string(start) + ".." + std::to_string(end) +
                   " is not inside \"" + name_ + "\"");
        return false;
    }
    // Asking for the section already set succeeds without touching the buffer, so it works even
    // while sources are playing the clip.
    if (start == loopStart_ && end == loopEnd_) return true;
    if (!AudioDevice::isLive(deviceSerial_)) return false;
    // OpenAL takes new loop points only on a buffer that no source holds.
    AudioSource::releaseFinished(*this);
    alGetError();
    const ALint points[2] = {start, end};
    alBufferiv(buffer_, AL_LOOP_POINTS_SOFT, points);
    if (alGetError() != AL_NO_ERROR) {
        Log::error("audio: \"" + name_ + "\" is playing with another loop; its loop stays " +
                   std::to_string(loopStart_) + ".." + std::to_string(loopEnd_));
        return false;
    }
    // The fields change only after OpenAL has accepted the points, so they keep matching the
    // buffer when it refuses.
    loopStart_ = start;
    loopEnd_ = end;
    return true;
}

} // namespace Morva::Platform
