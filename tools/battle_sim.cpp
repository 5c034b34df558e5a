// Runs one battle headless and prints it:
//   battle_sim GAME MONSTER... [--seed N] [--keys KEYS] [--frames N] [--no-escape] [--states]
// GAME is a game folder or zip; each MONSTER a monster record's name. The game's start party
// fights them with the seed's draws (1 by default); KEYS is a list like "DECIDE@120+20,CANCEL@300"
// (a key for one frame at that frame, again every period frames after it). It prints a line per
// state change ("F<frame> <state>"), per draw ("F<frame> roll ...") and per message, and last
// the outcome with the heroes' HP; with --states only the state lines and the outcome.
#include "battle/BattleSimulator.h"
#include "data/Catalog.h"
#include "game/Boot.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using Morva::Engine::BattleSimulator;
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: %s GAME MONSTER... [--seed N] [--keys KEYS] [--frames N] [--no-escape] [--states]\n",
            argv[0]);
        return 2;
    }
    BattleSimulator::Options options;
    bool statesOnly = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--seed" && hasValue) {
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--frames" && hasValue) {
            options.maxFrames = std::atoi(argv[++i]);
        } else if (a == "--keys" && hasValue) {
            auto keys = BattleSimulator::parseKeys(argv[++i]);
            if (!keys) {
                std::fprintf(stderr, "battle_sim: the keys do not read: %s\n", argv[i]);
                return 2;
            }
            options.keys = *keys;
        } else if (a == "--no-escape") {
            options.escapeAvailable = false;
        } else if (a == "--states") {
            statesOnly = true;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "battle_sim: unknown option %s\n", a.c_str());
            return 2;
        } else {
            options.monsters.push_back(a);
        }
    }
    auto catalog = Morva::Host::bootDatabase({argv[1], std::nullopt});
    if (!catalog) {
        std::fprintf(stderr, "battle_sim: no game in %s\n", argv[1]);
        return 1;
    }
    const BattleSimulator::Run run = BattleSimulator::run(*catalog, options);
    for (const std::string& line : statesOnly ? run.states : run.lines)
        std::printf("%s\n", line.c_str());
    if (statesOnly) std::printf("%s\n", run.outcome.c_str());
    return 0;
}
