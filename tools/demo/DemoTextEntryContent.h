#pragma once
// The text-entry screen's part of the demo game: the key pictures it loads by name and a scribe
// on the lakeside who asks the first hero's name on a keyboard of a Latin and a kana page.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the text entry's records, in a range of their own.
namespace TextEntryIds {
enum : int {
    EVENT_SCRIBE = 3200, // its page's script follows
    SCRIPT_SCRIBE_TALK,
};
// The scribe's cell on the start map: west of the start, beside the fountain; the hero faces it
// with one press of Left from the start.
constexpr int SCRIBE_X = 7, SCRIBE_Z = 10;
// The longest name the scribe writes down.
constexpr int NAME_LENGTH = 8;
} // namespace TextEntryIds

// The keyboard's two pages, as the scribe's script gives them.
extern const char* const kLatinPage;
extern const char* const kKanaPage;

// Adds "back.png", "delete.png", "end.png" and "type0.png" to "type3.png" to the common system
// pictures, and places the scribe, with its script, on the start map. Call after buildMaps.
// False when a picture cannot be written.
bool addTextEntryContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
