#pragma once
// A sound effect: the path alone.
#include "data/resource/Sound.h"

namespace Morva::Common::Resource {

class Se : public ResourceItem {
public:
    void setPath(const std::string& p) override {
        ResourceItem::setPath(p);
        soundType = soundTypeOf(p);
    }

    SoundType soundType = SoundType::SOUND_WAV;
};

} // namespace Morva::Common::Resource
