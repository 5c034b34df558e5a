#include "demo/DemoPortalContent.h"

#include <filesystem>

namespace Morva::Demo {

bool addPortalContent(DemoPack& pack) {
    // Packaged names are lower case; the game asks for them in any case.
    if (!std::filesystem::exists(pack.root() / "metricsconf.json") &&
        !pack.addFile("metricsconf.json",
                      "{\"Metrics_Tracker_AppID\":\"morva-demo\",\"Metrics_Tracker_ChannelID\":\"ravio8\","
                      "\"GameVersion_ID\":\"1\"}\n"))
        return false;
    return pack.addFile("ravio_game_ad.json", "{\"IsShowable\":true}\n");
}

} // namespace Morva::Demo
