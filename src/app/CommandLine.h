#pragma once
// The options of the morva executable:
//   morva [GAME] [--headless] [--frames N] [--screenshot PNG] [--seed S] [--input FILE]
//         [--record FILE] [--dump-state FILE] [--trace-scripts] [/SkipLogo] [/SkipTitle]
//         ["/BattleTest ..."]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Morva::App {

struct CommandLine {
    bool help = false;                 // --help or -h: print the usage and do nothing else
    std::string game;                  // a game folder or zip; empty: none given
    bool headless = false;             // render off-screen even with a display
    std::uint64_t frames = 0;          // stop after this many frames; 0: run until the window closes
    std::string screenshot;            // save the last frame here as PNG
    std::optional<std::uint64_t> seed; // seeds the random generator, so that a run repeats
    std::string input;                 // replay this input recording instead of live input
    std::string record;                // write the run's input events here
    std::string dumpState;             // write the game's state here as text after the last frame
    bool traceScripts = false;         // log each script start and each command a script runs
    // The game-building tool's test-play arguments ("/SkipLogo", "/SkipTitle", "/BattleTest ..."),
    // in order; the game applies them when it starts.
    std::vector<std::string> testPlay;
};

// Nothing, with a message in `error`, for arguments that are not understood.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* usage();

// Refuses, before a run starts, what the run could only find out too late or would get wrong: a
// --record file that is the --input file (by identity, so a link or another spelling of the path
// counts too; writing it would destroy the recording before it is read), and a --screenshot in a
// folder that does not exist, a --dump-state that is not a regular file the run may write (see
// checkDumpFile) or that is the --input, --record or --screenshot file. False with the reason in `error`. A --dump-state link becomes the file it
// leads to, so that the write at the end follows no link.
bool checkOutputFiles(CommandLine& options, std::string& error);

} // namespace Morva::App
