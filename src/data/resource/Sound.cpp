/*
 * Compares the extension in lower case, so "A.OGG" gives SOUND_OGG, while "a.mp3" or no extension
 * gives SOUND_WAV.
 */
#include "data/resource/Sound.h"

#include "data/PathText.h"

namespace Morva::Common::Resource {

SoundType soundTypeOf(const std::string& path) {
    return PathText::lowerAscii(PathText::extension(path)) == ".ogg" ? SoundType::SOUND_OGG
                                                                     : SoundType::SOUND_WAV;
}

} // namespace Morva::Common::Resource
