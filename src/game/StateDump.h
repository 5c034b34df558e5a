#pragma once
// The state of a running game as plain text, one fact a line, for checkpoints that a test compares
// and a person reads: the scene, the map and the hero's cell, the party, the switches and
// variables that are set, and the play time. The text holds nothing that differs between two
// identical runs (no addresses, no wall-clock dates), so two runs of one recording give the same
// text byte for byte.
#include <string>

namespace Morva::Engine {
class GameMain;
}

namespace Morva::Game {

// The whole text, ending in a line break; a game without a state says so on its lines.
std::string describeState(const Engine::GameMain& game);

} // namespace Morva::Game
