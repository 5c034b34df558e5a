// The demo's whole recorded path played twice by the real executable: both runs end in the same
// state text and the same PNG bytes, and the state is the one the in-process replay checks at the
// recording's last checkpoint (tests/field/WholePathTest.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Morva::App {
namespace {

namespace fs = std::filesystem;

const std::string kRun = std::string(MORVA_SOURCE_DIR) + "/tools/demo/whole_path.txt";
const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/whole_path/";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The recording's last "# checkpoint FRAME NAME" line.
bool lastCheckpoint(int& frame, std::string& name) {
    std::ifstream in(kRun);
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string hash, word;
        int f = 0;
        std::string n;
        if (words >> hash >> word >> f >> n && hash == "#" && word == "checkpoint") {
            frame = f;
            name = n;
            found = true;
        }
    }
    return found;
}

TEST(WholePathRun, TwoRunsOfTheExecutableEndAlikeByteForByte) {
    int frame = 0;
    std::string name;
    ASSERT_TRUE(lastCheckpoint(frame, name));
    const fs::path dir = fs::temp_directory_path() / ("morva-whole-path-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::string dumps[2], pngs[2];
    for (int i = 0; i < 2; ++i) {
        // A store of its own each time, so that the second run does not find the first one's slot.
        const fs::path home = dir / ("run" + std::to_string(i));
        fs::create_directories(home);
        const fs::path dump = home / "state.txt", png = home / "last.png";
        // The clock fixed as in the in-process replay, so that the saved slot shows one date.
        const std::string command = "TZ=UTC MORVA_FIXED_TIME=1780308000 XDG_DATA_HOME=\"" + home.string() +
                                    "\" \"" + MORVA_EXECUTABLE + "\" --headless --seed 29 --frames " +
                                    std::to_string(frame + 1) + " --input \"" + kRun + "\" --dump-state \"" +
                                    dump.string() + "\" --screenshot \"" + png.string() + "\" >\"" +
                                    (home / "log.txt").string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readFile(home / "log.txt");
        dumps[i] = readFile(dump);
        pngs[i] = readFile(png);
    }
    EXPECT_FALSE(dumps[0].empty());
    EXPECT_FALSE(pngs[0].empty());
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_TRUE(pngs[0] == pngs[1]) << "the last frames differ";
    EXPECT_EQ(dumps[0], readFile(kGoldenDir + name + ".txt")) << "the state at checkpoint " << name;
    fs::remove_all(dir);
}

} // namespace
} // namespace Morva::App
