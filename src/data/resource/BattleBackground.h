#pragma once
// A 2D battle background image: the path alone.
#include "data/ResourceItem.h"

namespace Morva::Common::Resource {

class BattleBackground : public ResourceItem {};

} // namespace Morva::Common::Resource
