// Runs the headless script runner of tools/ on the demo's events, as a game author checking what
// an event does would.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Morva::App {
namespace {

const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";

struct Outcome {
    int status = -1;
    std::string output;
};

// The exit status and the standard output of a run with these arguments.
Outcome scriptRun(const std::string& args) {
    const auto out =
        std::filesystem::temp_directory_path() / ("morva-script-run-" + std::to_string(::getpid()));
    const std::string command =
        std::string("\"") + MORVA_SCRIPT_RUN + "\" " + args + " >\"" + out.string() + "\" 2>/dev/null";
    const int status = std::system(command.c_str());
    std::ifstream in(out);
    Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    std::filesystem::remove(out);
    return o;
}

TEST(ScriptRunTool, TheChestEventSetsItsSwitchAndGivesTheKeyAndHerbsOnlyOnItsFirstPage) {
    const Outcome closed = scriptRun("\"" + kDemo + "\" Lakeside Chest");
    EXPECT_EQ(closed.status, 0) << closed.output;
    // The trace names the lines as they run, and the frame that runs them shows what they changed.
    const auto item = closed.output.find("  line 2: ITEM\n  line 3: ITEM\n  line 4: SWITCH\n");
    ASSERT_NE(item, std::string::npos) << closed.output;
    const std::string frame = closed.output.substr(item);
    EXPECT_NE(frame.find("  party item \"Cellar key\": none -> 1\n"), std::string::npos) << closed.output;
    EXPECT_NE(frame.find("  party item \"Herb\": none -> 2\n"), std::string::npos) << closed.output;
    EXPECT_NE(frame.find("  switch 0000: off -> on\n"), std::string::npos) << closed.output;
    EXPECT_NE(closed.output.find("the script has ended"), std::string::npos);
    EXPECT_LT(closed.output.find("  line 1: MESSAGE"), item) << "the message comes first";

    // The opened chest only says that it is empty.
    const Outcome opened = scriptRun("\"" + kDemo + "\" Lakeside Chest 2");
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_NE(opened.output.find("  line 0: MESSAGE"), std::string::npos) << opened.output;
    EXPECT_EQ(opened.output.find("party item"), std::string::npos) << opened.output;
    EXPECT_EQ(opened.output.find("switch 0000"), std::string::npos) << opened.output;
}

TEST(ScriptRunTool, AChoiceIsAnsweredWithTheOptionAsked) {
    // "Goodbye" is the third option: the guide tells nothing and sets no switch.
    const Outcome goodbye = scriptRun("\"" + kDemo + "\" Lakeside Guide --choose 2");
    EXPECT_EQ(goodbye.status, 0) << goodbye.output;
    EXPECT_NE(goodbye.output.find("  line 8: MESSAGE"), std::string::npos) << goodbye.output;
    EXPECT_EQ(goodbye.output.find("switch 0001"), std::string::npos) << goodbye.output;
    const Outcome tell = scriptRun("\"" + kDemo + "\" Lakeside Guide --choose 0");
    EXPECT_NE(tell.output.find("  switch 0001: off -> on\n"), std::string::npos) << tell.output;
}

TEST(ScriptRunTool, WhatCannotBeFoundOrParsedIsRefused) {
    const std::string game = "\"" + kDemo + "\" ";
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"Lakeside Chest", 2}, // no game
        {game + "Lakeside Chest --frames 0", 2},
        {game + "Lakeside Chest 0", 2}, // pages count from 1
        {game + "Lakeside Chest --at 3", 2},
        {game + "Lakeside Nobody", 1},
        {game + "Cellar Chest", 1},     // not on that map
        {game + "Lakeside Chest 3", 1}, // the chest has two pages
        {"/nonexistent Lakeside Chest", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptRun(c.args).status, c.status) << c.args;
}

} // namespace
} // namespace Morva::App
