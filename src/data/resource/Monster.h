#pragma once
// A monster's image: the path alone.
#include "data/ResourceItem.h"

namespace Morva::Common::Resource {

class Monster : public ResourceItem {};

} // namespace Morva::Common::Resource
