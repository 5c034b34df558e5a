#include "host/adapter/Sound.h"

#include "data/FileUtil.h"
#include "platform/Log.h"

namespace BrisalAudio {

std::shared_ptr<Sound> Sound::load(const std::string& path) {
    Morva::Common::FileUtil files;
    if (!files.exists(path)) {
        Morva::Platform::Log::info(
            "Sound Error : " + Morva::Common::FileUtil::pathConvertToHostResource(path, true) +
            " could not be loaded.");
        return nullptr;
    }
    auto sound = std::make_shared<Sound>();
    sound->mPath = path;
    return sound;
}

void Sound::play(bool) {
    ++mPlayCount;
}

void Sound::stop() {}

void Sound::pause() {}

void Sound::setLoopInfo(int to, int from) {
    mIsLoop = true;
    mLoopStartSamples = to < 0 ? 0 : to;
    mLoopEndSamples = from < 0 ? -1 : from; // -1: the clip's end
}

} // namespace BrisalAudio
