#pragma once
// The title screen of the demo game: a lakeside picture behind the title, a cursor frame, and
// the title settings that show them: the game's title as text in the message skin with a
// shadow, fading in, the three menu items stacked at the bottom centre, and a flashing cursor.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the title's records, in a range of their own.
namespace TitleIds {
enum : int {
    TITLE_BACKGROUND = 3000,
    TITLE_CURSOR = 3001,
};
} // namespace TitleIds

// Adds the background picture "res/image/title_back.png" and the cursor skin
// "res/window/title_cursor.png" with their records, and sets the title settings of the game
// settings record. Call after buildRecords. False when a picture cannot be written.
bool addTitleContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
