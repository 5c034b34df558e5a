#pragma once
// Background sound: the path alone.
#include "data/resource/Sound.h"

namespace Morva::Common::Resource {

class Bgs : public ResourceItem {
public:
    void setPath(const std::string& p) override {
        ResourceItem::setPath(p);
        soundType = soundTypeOf(p);
    }

    SoundType soundType = SoundType::SOUND_WAV;
};

} // namespace Morva::Common::Resource
