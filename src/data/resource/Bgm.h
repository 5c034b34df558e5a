#pragma once
// Background music: stores whether it loops after the path.
#include "data/resource/Sound.h"

namespace Morva::Common::Resource {

class Bgm : public Sound {
public:
    void save(BinaryWriter& writer) override {
        Sound::save(writer);
        writer.WriteBoolean(isLoop);
    }
    void load(BinaryReader& reader) override {
        Sound::load(reader);
        isLoop = reader.ReadBoolean();
    }

    bool isLoop = true;
};

} // namespace Morva::Common::Resource
