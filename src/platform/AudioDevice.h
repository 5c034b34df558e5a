#pragma once
// The sound output and its OpenAL context. One device exists at a time; clips and sources are
// made on the live one.
//
// Two kinds:
//   - the system's output (a sound card, or OpenAL's "null" driver when ALSOFT_DRIVERS=null):
//     it mixes on its own thread in real time;
//   - a loopback device, which mixes only when asked. Tests take its samples with render();
//     runs that must repeat exactly (headless ones) and runs without a sound card let advance()
//     mix and drop them, so that sounds play, end and loop on the frame clock and nothing is heard;
//   - a heard loopback device: a loopback device whose advance() also queues what it mixed to
//     the system's output, for windowed runs that must repeat (recorded or replayed): the
//     sounds keep the frame clock, as in the headless run they replay into, and are heard.
// Output is stereo float at the device's frequency; no head-related filtering (the game's sound
// is plain stereo). Nothing here throws: failures give null with a logged error.
#include "platform/AudioOnly.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Platform {

class AudioDevice {
public:
    static constexpr int kDefaultFrequency = 44100;

    // The system's output (`name` empty: the default one). Null and a logged error when it cannot
    // be opened, or when a device exists already.
    static std::unique_ptr<AudioDevice> openOutput(const std::string& name = {});
    // A device that mixes only when asked. Null and a logged error when a device exists already.
    static std::unique_ptr<AudioDevice> openLoopback(int frequency = kDefaultFrequency);
    // The device for a run of the game: with `silent` a loopback device; otherwise the output,
    // or, when there is none, a loopback device after one logged line saying the run is silent.
    static std::unique_ptr<AudioDevice> openForRun(bool silent, const std::string& outputName = {});
    // A loopback device heard through the system's output; without an output, a silent loopback
    // device after one logged line.
    static std::unique_ptr<AudioDevice> openHeardLoopback(int frequency = kDefaultFrequency);

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The live device, or null.
    static AudioDevice* current();
    // Distinct for every device opened in the process; clips and sources remember the serial of
    // the device they were made on and do nothing once another one (or none) is live.
    std::uint64_t serial() const { return serial_; }
    static bool isLive(std::uint64_t serial);

    bool isLoopback() const { return loopback_; }
    // Whether what a loopback device mixes is also played on the system's output.
    bool isHeard() const { return output_ != 0; }
    int frequency() const { return frequency_; }
    // The OpenAL name of the device ("" for a loopback device).
    const std::string& name() const { return name_; }

    // Loopback only: mixes `frames` stereo frames and returns them interleaved (left, right).
    // Empty for an output device or a negative count.
    std::vector<float> render(int frames);
    // Loopback only: mixes the frames of `seconds` of time and drops them; the fraction of a frame
    // left over is carried into the next call. An output device keeps its own time: nothing.
    void advance(double seconds);

private:
    AudioDevice() = default;
    static std::unique_ptr<AudioDevice> open(bool loopback, const std::string& name, int frequency,
                                             std::string& error);

    void* device_ = nullptr;  // ALCdevice
    void* context_ = nullptr; // ALCcontext
    bool loopback_ = false;
    int frequency_ = 0;
    std::string name_;
    std::uint64_t serial_ = 0;
    std::uint32_t output_ = 0; // the SDL output a heard loopback device queues to (0: none)
    double pendingFrames_ = 0;
    std::vector<float> scratch_;
};

} // namespace Morva::Platform
