#include "demo/DemoPublisherFiles.h"

namespace Morva::Demo {

std::string demoAdConfigText() {
    // 0 for each kind: the desktop has no ad SDK, so nothing is shown and every show succeeds.
    return R"({"AndroidBannerPlatform":0,"IOSBannerPlatform":3,"AndroidInstPlatform":0,"IOSInstPlatform":3,)"
           R"("AndroidVideoPlatform":0,"IOSVideoAdPlatform":2})";
}

std::string demoAdUnitTableText() {
    return R"({"admob.appid":"0"})";
}

bool addPublisherFiles(DemoPack& pack) {
    return pack.addFile("pfadconfigdata", demoAdConfigText()) &&
           pack.addFile("androidconfig/pfadlocaldata", demoAdUnitTableText());
}

} // namespace Morva::Demo
