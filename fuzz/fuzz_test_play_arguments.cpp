// The test-play argument parser on arbitrary text: it never fails, levels stay in range, and a
// layout always holds one point per monster.
#include "host/TestPlayArguments.h"
#include "platform/Log.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace Morva::Engine;
    static const bool quiet = [] {
        Morva::Platform::Log::setSink([](Morva::Platform::LogLevel, std::string_view) {});
        return true;
    }();
    (void)quiet;
    const std::string argument = "/BattleTest " + std::string(reinterpret_cast<const char*>(data), size);
    const BattleTestArguments bt = TestPlayArguments::parseBattleTest(argument);
    for (const TestPlayHero& hero : bt.party)
        if (hero.level && (*hero.level < TestPlayHero::MIN_LEVEL || *hero.level > TestPlayHero::MAX_LEVEL))
            __builtin_trap();
    if (bt.layout && bt.layout->size() != bt.BattleMonsters.size()) __builtin_trap();
    if (bt.toStartMap && (!bt.party.empty() || !bt.BattleMonsters.empty())) __builtin_trap();
    return 0;
}
