#pragma once
// The publisher's advertisement files of the demo game: the ad configuration "PFAdConfigData", which
// gives every ad kind the provider that shows nothing, and the ad-unit table
// "AndroidConfig/PFADLocalData", which holds no ad-network app id.
#include "demo/DemoPack.h"

#include <string>

namespace Morva::Demo {

// The two files' texts as written (the fuzz seeds and the tests read them too).
std::string demoAdConfigText();
std::string demoAdUnitTableText();

// Adds both files; false when one cannot be written.
bool addPublisherFiles(DemoPack& pack);

} // namespace Morva::Demo
