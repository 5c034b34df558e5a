#pragma once
// Background music: stores whether it loops after the path.
#include "data/resource/Sound.h"

namespace Morva::Common::Resource {

class Bgm : public ResourceItem {
public:
    void save(BinaryWriter& writer) override {
        ResourceItem::save(writer);
        writer.WriteBoolean(isLoop);
    }
    void load(BinaryReader& reader) override {
        ResourceItem::load(reader);
        isLoop = reader.ReadBoolean();
    }
    void setPath(const std::string& p) override {
        ResourceItem::setPath(p);
        soundType = soundTypeOf(p);
    }

    bool isLoop = true;
    SoundType soundType = SoundType::SOUND_WAV;
};

} // namespace Morva::Common::Resource
