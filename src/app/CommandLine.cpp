/*
 * Turns the argument list into a CommandLine in one left-to-right pass, then checks the files it
 * names against each other and the disk. Parsing touches no file, so the second step can only run
 * on options that parsed. Both steps stop at the first problem, put one message in `error` and
 * return an empty or false result; on success `error` is left as it was. The second step may also
 * rewrite the dump path.
 */
#include "app/CommandLine.h"

#include "app/DumpFile.h"
#include "host/TestPlayArguments.h"

#include <charconv>
#include <filesystem>
#include <string_view>
#include <utility>
#include <sys/stat.h>

namespace Morva::App {
namespace {

// Accepts digits only, and the whole text must be used up: "12a" stops at the "a" and fails, as do
// a sign, a leading space and a number too large for 64 bits. `value` may already be changed when
// this returns false.
bool parseNumber(const std::string& text, std::uint64_t& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// One file by identity when both exist (a link or another spelling counts), else by the path
// each would be made at.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first = {}, second = {};
    // stat follows links, so a link and its target give the same device and inode. If either file
    // is missing, the paths are compared instead.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    auto where = [](const std::string& path) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        if (ec) return std::filesystem::path(path);
        // Resolves the part of the path that exists and tidies the rest, so in /w a missing
        // "x/../a.txt" and "a.txt" both become /w/a.txt.
        const std::filesystem::path made = std::filesystem::weakly_canonical(absolute, ec);
        return ec ? absolute : made;
    };
    return where(a) == where(b);
}

// Matches by prefix, because a battle test carries its settings in the same argument.
bool isTestPlayArgument(std::string_view arg) {
    using Engine::TestPlayArguments;
    return arg.starts_with(TestPlayArguments::SKIP_LOGO) || arg.starts_with(TestPlayArguments::SKIP_TITLE) ||
           arg.starts_with(TestPlayArguments::BATTLE_TEST);
}

} // namespace

// Nothing ties this text to the branches of the parser, so a new option has to be added in both
// places.
const char* usage() {
    return "usage: morva [GAME] [--headless] [--frames N] [--screenshot PNG] [--seed S] [--input FILE]\n"
           "             [--record FILE] [--dump-state FILE] [--trace-scripts] [TEST-PLAY...]\n"
           "  GAME             a game folder or zip\n"
           "  -h, --help       print this and exit\n"
           "  --headless       render off-screen (also chosen when there is no display)\n"
           "  --frames N       stop after N frames (headless runs step 1/60 s per frame)\n"
           "  --screenshot PNG save the last frame as a PNG file\n"
           "  --seed S         seed the random generator, so that a run repeats\n"
           "  --input FILE     replay the input recorded in FILE instead of live input\n"
           "  --record FILE    write the run's input to FILE (the format --input reads); a window\n"
           "                   then steps 1/60 s per frame, as a replay does\n"
           "  --dump-state FILE\n"
           "                   after the last frame, write the game's state to FILE as text (the\n"
           "                   scene, map, party, items, switches, variables, play time); FILE\n"
           "                   must be a regular file or a new one in an existing folder\n"
           "  --trace-scripts  log each script that starts and each command it runs\n"
           "  /SkipLogo        start at the title, in test-play mode (F1 saves, F2 loads slot 0)\n"
           "  /SkipTitle       start a new game on the start map\n"
           "  \"/BattleTest MAP,PARTY[,MONSTERS][,POS:...][,BG:...]\"  set up a test battle\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps `i` onto the value, so the loop's own increment then moves past it. The value is
        // taken as it stands, even with a leading dash: "--record --headless" records to a file
        // named "--headless".
        auto value = [&](const char* name) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (isTestPlayArgument(arg)) {
            options.testPlay.push_back(arg);
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--trace-scripts") {
            options.traceScripts = true;
        } else if (arg == "--frames") {
            const std::string* v = value("--frames");
            if (!v) return std::nullopt;
            // Zero parses but is refused, since 0 in `frames` already means no limit.
            if (!parseNumber(*v, options.frames) || options.frames == 0) {
                error = "--frames needs a whole number above 0, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--screenshot") {
            const std::string* v = value("--screenshot");
            if (!v) return std::nullopt;
            // An empty name would look the same as the option not being given.
            if (v->empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            options.screenshot = *v;
        } else if (arg == "--seed") {
            const std::string* v = value("--seed");
            if (!v) return std::nullopt;
            std::uint64_t seed = 0;
            if (!parseNumber(*v, seed)) {
                error = "--seed needs a whole number, not \"" + *v + "\"";
                return std::nullopt;
            }
            // Zero is a valid seed; the optional keeps it apart from no seed at all. A repeated
            // option replaces the earlier value.
            options.seed = seed;
        } else if (arg == "--input" || arg == "--record" || arg == "--dump-state") {
            const std::string* v = value(arg.c_str());
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = arg + " needs a file name";
                return std::nullopt;
            }
            (arg == "--input" ? options.input : arg == "--record" ? options.record : options.dumpState) = *v;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short for this branch and is taken as the game's path.
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        } else if (arg.empty()) {
            // Must come before the next branch, which reads an empty `game` as none given yet.
            error = "the game's path is empty";
            return std::nullopt;
        } else if (options.game.empty()) {
            options.game = arg;
        } else {
            error = "more than one game given";
            return std::nullopt;
        }
    }
    return options;
}

bool checkOutputFiles(CommandLine& options, std::string& error) {
    if (!options.input.empty() && !options.record.empty()) {
        struct stat input = {}, record = {};
        // When either file is missing, stat fails and there is no recording to lose.
        if (::stat(options.input.c_str(), &input) == 0 && ::stat(options.record.c_str(), &record) == 0 &&
            input.st_dev == record.st_dev && input.st_ino == record.st_ino) {
            error = "--record \"" + options.record + "\" is the --input file; recording would overwrite it";
            return false;
        }
    }
    if (!options.screenshot.empty()) {
        std::filesystem::path folder = std::filesystem::path(options.screenshot).parent_path();
        // A bare "shot.png" has no parent path, so the current folder is checked.
        if (folder.empty()) folder = ".";
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            error =
                "--screenshot \"" + options.screenshot + "\": there is no folder \"" + folder.string() + "\"";
            return false;
        }
    }
    // Compared with sameFile because these outputs may not exist yet: a new "run.txt" and
    // "./run.txt" still clash.
    if (!options.dumpState.empty()) {
        // The dump would replace the recording (or the picture) that the run reads or writes.
        for (const auto& [name, path] : {std::pair<const char*, const std::string&>{"--input", options.input},
                                         {"--record", options.record},
                                         {"--screenshot", options.screenshot}})
            if (!path.empty() && sameFile(options.dumpState, path)) {
                error = "--dump-state \"" + options.dumpState + "\" is the " + name + " file; the dump would overwrite it";
                return false;
            }
        const std::optional<std::string> file = checkDumpFile(options.dumpState, error);
        if (!file) return false;
        // Replaced only after every check has passed.
        options.dumpState = *file;
    }
    return true;
}

} // namespace Morva::App
