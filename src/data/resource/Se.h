#pragma once
// A sound effect: the path alone.
#include "data/resource/Sound.h"

namespace Morva::Common::Resource {

class Se : public Sound {};

} // namespace Morva::Common::Resource
