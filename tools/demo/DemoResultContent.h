#pragma once
// The demo's result screen content: the pictures of the EXP gauge, the level-up and learned-skill
// windows and the 3D layout's full-screen picture, and the texts the result screen shows.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the result screen's records, apart from the rest of the demo's (3400 .. 3499). The
// screen's pictures are plain files and its texts live in the settings, so none is used yet.
namespace ResultIds {
enum : int { FIRST = 3400, LAST = 3499 };
} // namespace ResultIds

// Writes the pictures and sets the texts in the settings buildRecords made. False when a picture
// cannot be written.
bool buildResultContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
