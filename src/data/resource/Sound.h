#pragma once
// The three sound kinds: background music, background sound and sound effects. Each knows
// from its path's extension whether the file is OGG or WAV.
#include "data/ResourceItem.h"

#include <cstdint>
#include <string>

namespace Morva::Common::Resource {

enum class SoundType : std::uint8_t { SOUND_WAV = 0, SOUND_OGG = 1 };

// SOUND_OGG for a path ending in ".ogg" (any case), else SOUND_WAV.
SoundType soundTypeOf(const std::string& path);

} // namespace Morva::Common::Resource
