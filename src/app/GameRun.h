#pragma once
// Plays a game: the scene "Entry" with the scene bridge's roots and the entry object, the frame
// loop around it, and the save store of that game.
#include "app/CommandLine.h"
#include "platform/GraphicsDevice.h"
#include "platform/InputRecording.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::App {

// Where a run's input comes from and goes to: a recording to replay (then live input is not
// used), and a file that records every input event the run applies.
struct RunInput {
    std::optional<std::vector<Platform::InputEvent>> replay;
    std::unique_ptr<Platform::InputRecorder> recorder;
};

// The --input recording read and the --record file opened; nothing (with the reason in `error`)
// when the recording is malformed or unreadable or the record file cannot be written.
std::optional<RunInput> prepareRunInput(const CommandLine& options, std::string& error);

// The exit status: 0 after the run, 1 when the game could not be booted or the screenshot not
// written. A headless run takes no live input: only a replayed recording reaches it.
int runGame(const CommandLine& options, const std::string& gamePath, Platform::GraphicsDevice& device,
            RunInput input = {});

// What the --dump-state file says when no game ran.
inline constexpr const char* kNoGameState = "game: none\n";
// Writes the --dump-state file, when the options name one; a failure is logged, nothing more.
void writeStateDump(const CommandLine& options, const std::string& text);

// The store file of a game's saves and preferences: one per game folder or zip, under the app's
// data folder, so two games never share save slots.
std::filesystem::path storeFileFor(const std::string& gamePath);

} // namespace Morva::App
