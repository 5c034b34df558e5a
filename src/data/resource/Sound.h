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

// The base of the sound kinds: the path, with the file's type taken from it.
class Sound : public ResourceItem {
public:
    void setPath(const std::string& p) override {
        ResourceItem::setPath(p);
        soundType = soundTypeOf(p);
    }

    SoundType soundType = SoundType::SOUND_WAV;
};

} // namespace Morva::Common::Resource
