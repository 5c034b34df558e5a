#pragma once
// Background sound: the path alone.
#include "data/resource/Sound.h"

namespace Morva::Common::Resource {

class Bgs : public Sound {};

} // namespace Morva::Common::Resource
