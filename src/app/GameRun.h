#pragma once
// Plays a game: the scene "Entry" with the scene bridge's roots and the entry object, the frame
// loop around it, and the save store of that game.
#include "app/CommandLine.h"
#include "platform/GraphicsDevice.h"

#include <filesystem>
#include <string>

namespace Morva::App {

// The exit status: 0 after the run, 1 when the game could not be booted or the screenshot not
// written.
int runGame(const CommandLine& options, const std::string& gamePath, Platform::GraphicsDevice& device);

// The store file of a game's saves and preferences: one per game folder or zip, under the app's
// data folder, so two games never share save slots.
std::filesystem::path storeFileFor(const std::string& gamePath);

} // namespace Morva::App
