#pragma once
// The publisher's packaged configuration in the demo: the tracker's "MetricsConf.json" (app id and
// channel, when no other content wrote it) and the promotion switch "ravio_game_ad.json", which lets
// the recommended-games panel show when a portal is set.
#include "demo/DemoPack.h"

namespace Morva::Demo {

// False when a file cannot be written.
bool addPortalContent(DemoPack& pack);

} // namespace Morva::Demo
