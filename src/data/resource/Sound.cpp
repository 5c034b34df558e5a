#include "data/resource/Sound.h"

#include "data/FileUtil.h"

namespace Morva::Common::Resource {

SoundType soundTypeOf(const std::string& path) {
    return FileUtil::toLower(PathText::extension(path)) == ".ogg" ? SoundType::SOUND_OGG
                                                                  : SoundType::SOUND_WAV;
}

} // namespace Morva::Common::Resource
