#pragma once
// Sound for tests: WAV bytes written by hand, and the samples a loopback device mixes, taken in
// pieces so that a test can act between them as frames do.
#include "platform/AudioDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace Morva::Test {

// A 16-bit PCM WAV file of interleaved samples.
inline std::string wavBytes(const std::vector<std::int16_t>& samples, int channels, int rate) {
    std::string out;
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    out += "RIFF";
    put(36 + data, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2); // PCM
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * channels * 2), 4);
    put(static_cast<std::uint32_t>(channels * 2), 2);
    put(16, 2);
    out += "data";
    put(data, 4);
    for (std::int16_t s : samples)
        put(static_cast<std::uint16_t>(s), 2);
    return out;
}

inline std::int16_t pcm(double v) {
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
}

// A 50 Hz mono tone whose loudness tells where in the clip it is: rising until the loop start,
// one swell over the loop section [start, end) that ends where it began, and a different tone
// after it. So a loop joins without a step, and a wrong position shows.
struct LoopTone {
    int rate, start, end, length;
    std::vector<std::int16_t> samples;
    LoopTone(int rate, int start, int end, int length) : rate(rate), start(start), end(end), length(length) {
        // 50 Hz fits the section a whole number of times at the rates and lengths tests use.
        for (int i = 0; i < length; ++i) {
            const double tone = std::sin(2 * std::numbers::pi * 50 * i / rate);
            const double level = i < start ? 0.3 + 0.2 * i / start
                                 : i < end
                                     ? 0.5 + 0.3 * std::sin(std::numbers::pi * (i - start) / (end - start))
                                     : 0.9;
            samples.push_back(
                pcm(level * (i < end ? tone : std::sin(2 * std::numbers::pi * 210 * i / rate))));
        }
    }
    // What a looping play from `from` gives, frame by frame.
    std::vector<double> expected(int frames, int from = 0) const {
        std::vector<double> out;
        int at = from;
        for (int n = 0; n < frames; ++n) {
            out.push_back(samples[static_cast<size_t>(at)] / 32768.0);
            if (++at == end) at = start;
        }
        return out;
    }
    // The steepest step of the tone between neighbouring samples, at a gain of 1.
    double steepest(double pitch = 1) const { return 0.8 * 2 * std::numbers::pi * 50 * pitch / rate; }
};

// The left and right channels of what a loopback device mixed.
struct Mixed {
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// Mixes `frames` frames in pieces of `piece`, calling `between` before each piece.
inline Mixed mix(Platform::AudioDevice& device, int frames, int piece = 160,
                 const std::function<void(int done)>& between = {}) {
    Mixed out;
    for (int done = 0; done < frames;) {
        if (between) between(done);
        const int n = std::min(piece, frames - done);
        const std::vector<float> samples = device.render(n);
        for (int i = 0; i < n; ++i) {
            out.left.push_back(samples[2 * static_cast<size_t>(i)]);
            out.right.push_back(samples[2 * static_cast<size_t>(i) + 1]);
        }
        done += n;
    }
    return out;
}

// The gain g for which g * expected fits got best over [begin, end).
inline double fitGain(const std::vector<float>& got, const std::vector<double>& expected, size_t begin,
                      size_t end) {
    double num = 0, den = 0;
    for (size_t i = begin; i < end && i < got.size() && i < expected.size(); ++i) {
        num += got[i] * expected[i];
        den += expected[i] * expected[i];
    }
    return den > 0 ? num / den : 0;
}

// The first frame in [begin, end) at which got differs from g * expected by more than tolerance;
// end when there is none.
inline size_t firstMismatch(const std::vector<float>& got, const std::vector<double>& expected, double g,
                            size_t begin, size_t end, double tolerance = 1e-4) {
    for (size_t i = begin; i < end; ++i)
        if (i >= got.size() || i >= expected.size() || std::fabs(got[i] - g * expected[i]) > tolerance)
            return i;
    return end;
}

// The largest step between neighbouring samples of [begin, end): a click stands out above the
// steepest slope of the sound itself.
inline double largestStep(const std::vector<float>& got, size_t begin, size_t end) {
    double step = 0;
    for (size_t i = begin + 1; i < end && i < got.size(); ++i)
        step = std::max(step, std::fabs(double(got[i]) - got[i - 1]));
    return step;
}

inline double rms(const std::vector<float>& got, size_t begin, size_t end) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = begin; i < end && i < got.size(); ++i, ++n)
        sum += double(got[i]) * got[i];
    return n ? std::sqrt(sum / n) : 0;
}

} // namespace Morva::Test
