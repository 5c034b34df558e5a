#pragma once
// The demo's game-flow events on the start map, each a few steps from the start: an innkeeper
// who lets the party rest for a price to a short jingle, a save crystal, Old Tusk waiting on the
// meadow for a fight the party may lose and live, a signpost back to the title, a sponsor who
// offers a rewarded video, and a rubbish pit to throw things away in. The inn's jingle is the
// game settings' own.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

namespace GameFlowIds {
enum : int {
    BGM_INN_JINGLE = 3600,
    INNKEEPER_SHEET,
    TUSK_SHEET,
    SPONSOR_SHEET,
    CRYSTAL_SHEET,
    SIGNPOST_SHEET,
    PIT_SHEET,
    // Each event is followed by the scripts of its pages.
    EVENT_INNKEEPER = 3610,
    EVENT_SAVE_CRYSTAL = 3620,
    EVENT_TUSK = 3630,
    EVENT_SIGNPOST = 3640,
    EVENT_SPONSOR = 3650,
    EVENT_PIT = 3660,
};

// What a night at the inn costs.
constexpr int kInnPrice = 20;
// The game-wide switches the rewarded video reports through: watched, failed, none available.
constexpr int kSwitchVideoWatched = 900, kSwitchVideoFailed = 901, kSwitchVideoNone = 902;

// The events' cells on the start map: along the meadow between the house and the lake, east of
// the dirt path, out of the start's view. The hero comes along row 13 and faces each one with a
// key press: Up for Old Tusk, the pit, the innkeeper in front of the house and the crystal,
// Down for the sponsor, Right for the signpost at the row's end.
struct Cell {
    int x, z;
};
constexpr Cell kTuskCell{19, 12};
constexpr Cell kPitCell{21, 12};
constexpr Cell kSponsorCell{22, 14};
constexpr Cell kInnkeeperCell{24, 12};
constexpr Cell kSaveCrystalCell{27, 12};
constexpr Cell kSignpostCell{29, 13};
} // namespace GameFlowIds

// Adds the jingle and the pictures to the pack, the settings' inn jingle, and the six events with
// their scripts to the start map. Call after buildMaps and addBattleContent. False when a file
// cannot be written or the start map or the settings are missing.
bool addGameFlowContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
