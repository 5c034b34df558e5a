#pragma once
// A whole battle run headless from the opening flash to its outcome: the game's start party
// against monsters named in the database, with a seed and a script of keys. It writes one line
// per state change (frame and state), per random draw and per message, and a last line with the
// outcome, so that a run can be read by a person or compared with a stored one.
#include "battle/BattleSequenceManager.h"
#include "host/Input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

class BattleSimulator {
public:
    // A key pressed for one frame at `frame`, and again every `period` frames when above 0.
    struct KeyPress {
        Input::KeyStates key = Input::KeyStates::NONE;
        int frame = 0;
        int period = 0;
    };
    struct Options {
        std::vector<std::string> monsters;      // monster record names
        std::vector<Common::Guid> monsterGuids; // then these, as they stand
        std::uint64_t seed = 1;
        std::vector<KeyPress> keys;
        // The keys of each frame from the first on, added to the presses above.
        std::vector<Input::KeyStates> frameKeys;
        int maxFrames = 20000;
        bool escapeAvailable = true;
        bool gameoverOnLose = true;
        // False: the places of the 3D stage.
        bool battle2D = true;
        // The monsters' places; none for the screen's own layout.
        std::optional<std::vector<BattleEnemyData::Point>> layout;
        // The fighting party (not owned); null for the game's start party.
        Common::GameData::Party* party = nullptr;
    };
    struct Run {
        std::vector<std::string> lines;  // everything, in order
        std::vector<std::string> states; // the "F<frame> <state>" lines alone
        std::string outcome;
    };

    // Parses "DECIDE@120+20,CANCEL@300": key names of the input facade, the frame, and an
    // optional repeat period. Empty when a part does not read.
    static std::optional<std::vector<KeyPress>> parseKeys(const std::string& text);
    static const char* stateName(BattleSequenceManager::BattleState state);

    // Runs the battle on the catalog (not owned) with its game settings' start party. The input
    // facade is made for the run and reset after it. Names that find no monster are noted and
    // passed over.
    static Run run(Common::Catalog& catalog, const Options& options);
};

} // namespace Morva::Engine
