#pragma once
// A picture for the event picture layer: the path alone.
#include "data/ResourceItem.h"

namespace Morva::Common::Resource {

class Sprite : public ResourceItem {};

} // namespace Morva::Common::Resource
