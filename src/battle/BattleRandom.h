#pragma once
// The battle's one source of chance. Every draw of a battle goes through it in the order the
// rules make them, so a seed (or a script of draws) repeats a battle exactly.
#include "platform/Random.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Morva::Engine {

class BattleRandom {
public:
    virtual ~BattleRandom() = default;
    // A whole number from 0 to n - 1; 0 when n <= 0.
    virtual int Next(int n) = 0;
    // A double from 0 (inclusive) to 1 (exclusive).
    virtual double NextDouble() = 0;
};

// The generator of a real battle: seeded, from the clock when no seed is given.
class SeededBattleRandom : public BattleRandom {
public:
    SeededBattleRandom() = default;
    explicit SeededBattleRandom(std::uint64_t seed) : random(seed) {}
    void seed(std::uint64_t s) { random.seed(s); }
    int Next(int n) override { return random.below(n); }
    double NextDouble() override { return random.fraction(); }

private:
    Platform::Random random;
};

// A stand-in that replays queued draws and records every draw asked for. A draw with nothing
// queued, or whose queued value is outside what was asked, is noted in errors and gives 0.
class ScriptedBattleRandom : public BattleRandom {
public:
    struct Draw {
        int below = 0; // 0 for a fraction draw
        double value = 0;
    };

    ScriptedBattleRandom& push(int value) {
        queued.push_back(value);
        return *this;
    }
    ScriptedBattleRandom& pushFraction(double value) {
        queued.push_back(value);
        return *this;
    }
    int Next(int n) override;
    double NextDouble() override;
    std::size_t remaining() const { return queued.size(); }

    std::vector<Draw> draws;
    std::vector<std::string> errors;

private:
    std::deque<double> queued;
};

} // namespace Morva::Engine
