#pragma once
// The state of a running game as plain text, one fact a line, for checkpoints that a test compares
// and a person reads: the scene, the map and the hero's cell, the party, the switches and
// variables that are set, and the play time. The text holds nothing that differs between two
// identical runs (no addresses, no wall-clock dates), so two runs of one recording give the same
// text byte for byte.
#include <string>

namespace Morva::Common {
class Catalog;
namespace GameData {
class GameDataManager;
}
} // namespace Morva::Common

namespace Morva::Engine {
class GameMain;
}

namespace Morva::Game {

// The whole text, ending in a line break: the scene and what it shows, the field, then what
// describeGameData gives. A game without a state says so on a line of its own.
std::string describeState(const Engine::GameMain& game);

// The part of the text that a save slot holds: the party, the items and money, the switches,
// variables and string variables that are set, and the play time. Names come from the catalog;
// a part the state lacks is left out.
std::string describeGameData(const Common::GameData::GameDataManager& data, Common::Catalog& catalog);

} // namespace Morva::Game
