/*
 * Plays sound files through the host's audio sources, sharing one loaded clip among the sounds
 * that use it. load() finds or loads the clip, gives the sound its own source and scene object,
 * and counts a reference; Release() undoes this, and the last reference drops the clip from the
 * shared map. A component on the scene object calls update() so that loop turns are noticed
 * between queries. Pausing is a stop with a remembered sample position, which the next play() uses
 * up.
 */
#include "host/adapter/Sound.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "host/HostUtil.h"
#include "platform/AudioClip.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"

namespace BrisalAudio {

using Morva::Common::FileUtil;
using Morva::Common::HostUtil;
using Morva::Platform::AudioClip;
using Morva::Platform::AudioDevice;
using Morva::Platform::AudioSource;

// Live sounds per clip, keyed by the clip's instance id.
std::map<int, int> Sound::sRefDic;

namespace {

// The host's loaded clips by resource name: loaded once, kept until their last sound lets go.
std::map<std::string, std::shared_ptr<AudioClip>>& loadedClips() {
    // Allocated once and not deleted, so a sound destroyed during program exit can still reach the
    // map.
    static auto* clips = new std::map<std::string, std::shared_ptr<AudioClip>>;
    return *clips;
}

std::shared_ptr<AudioClip> loadClip(const std::string& path, const std::string& resource) {
    auto& clips = loadedClips();
    // The cache is asked before the device and the file, so a clip already loaded needs neither.
    if (auto found = clips.find(resource); found != clips.end()) return found->second;
    if (!AudioDevice::current()) return nullptr;
    FileUtil files;
    if (!files.exists(path)) return nullptr;
    std::shared_ptr<AudioClip> clip;
    try {
        auto stream = files.getFileStream(path);
        clip = AudioClip::fromBytes({stream.data(), stream.length()}, resource);
    } catch (const Morva::Common::FileNotFound&) {
        return nullptr;
    }
    // Failures are not cached; the next load of the same path tries again.
    if (clip) clips.emplace(resource, clip);
    return clip;
}

// Runs the sound's per-frame step while the sound lives.
class SoundStep : public Morva::Platform::Component {
public:
    explicit SoundStep(std::weak_ptr<Sound> sound) : sound_(std::move(sound)) {}
    void update(float) override {
        if (auto sound = sound_.lock()) sound->update();
    }

private:
    // Weak, so the component on the scene object doesn't keep the sound alive.
    std::weak_ptr<Sound> sound_;
};

} // namespace

std::shared_ptr<Sound> Sound::load(const std::string& path) {
    const std::string resource = FileUtil::pathConvertToHostResource(path, true);
    std::shared_ptr<AudioClip> clip = loadClip(path, resource);
    std::unique_ptr<AudioSource> source = clip ? AudioSource::create() : nullptr;
    if (!source) {
        // The clip may have been cached a moment ago for this sound alone. It is dropped only when
        // no other sound counts a reference to it.
        if (clip && refCount(clip->instanceId()) == 0) loadedClips().erase(resource);
        Morva::Platform::Log::info("Sound Error : " + resource + " could not be loaded.");
        return nullptr;
    }
    std::shared_ptr<Sound> sound(new Sound());
    sound->mAudioClip = std::move(clip);
    sound->mSourceIntro = std::move(source);
    sound->mSourceIntro->setClip(sound->mAudioClip);
    // Named like the clip: its file name without folders or extension.
    const std::string& name = sound->mAudioClip->name();
    // Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    sound->mObject = HostUtil::createObject(HostUtil::ParentType::SOUND, name.substr(name.rfind('/') + 1));
    if (sound->mObject) {
        sound->mObjectAlive = sound->mObject->lifeToken();
        sound->mObject->addComponent<SoundStep>(sound);
    }
    sound->Ref();
    return sound;
}

Sound::~Sound() {
    Release();
}

Morva::Platform::SceneObject* Sound::object() const {
    return mObjectAlive.expired() ? nullptr : mObject;
}

void Sound::play(bool) {
    if (!mSourceIntro) return;
    // stop() also forgets a paused position, so playing a sound that is already playing starts it
    // from sample 0.
    if (isPlaying(false)) stop();
    int start = 0;
    // The margin is a fifteenth of a second: at 44100 Hz, 44100 * 2 / 30 = 2940 samples. With a
    // loop end of 100000, a pause at 97060 resumes there, while one at 97061 starts at the loop
    // start.
    if (mPauseSamples >= 0) {
        start = mPauseSamples;
        // So close to the loop end (or past it) that the rest would be a blip: the loop begins.
        if (mIsLoop && mLoopEndSamples < mPauseSamples + mAudioClip->frequency() * 2 / 30)
            start = mLoopStartSamples;
        mPauseSamples = -1;
    }
    mSourceIntroStartSamples = start;
    // Starting the comparison at the play position keeps a jump back from the previous run from
    // counting as a loop turn.
    mLastSamples = start;
    mInLoop = false;
    std::optional<AudioSource::LoopSection> loop;
    if (mIsLoop) loop = AudioSource::LoopSection{mLoopStartSamples, mLoopEndSamples};
    mSourceIntro->play(start, loop);
}

void Sound::stop() {
    if (mSourceIntro) mSourceIntro->stop();
    mPauseSamples = -1;
}

void Sound::pause() {
    if (!isPlaying(false)) return;
    // The position is read before stop() and stored after it, because stop() resets the stored
    // value to -1.
    const int at = mSourceIntro->samplePosition();
    stop();
    mPauseSamples = at;
}

void Sound::Release() {
    if (!mAudioClip) return;
    stop();
    if (auto* object = this->object()) object->destroy();
    mObject = nullptr;
    mObjectAlive.reset();
    mSourceIntro.reset();
    // Unref() needs the clip to find its count, so the clip is let go only afterwards. The null
    // clip then makes a second Release() return at once.
    Unref();
    mAudioClip.reset();
}

int Sound::samplePosition() const {
    return mSourceIntro ? mSourceIntro->samplePosition() : 0;
}

void Sound::noteLoopTurn() {
    if (!mIsLoop || !mSourceIntro || !mSourceIntro->isPlaying()) return;
    const int at = mSourceIntro->samplePosition();
    // A position lower than the last one seen means the source jumped back: 90000 followed by 5000
    // is a turn. The per-frame update() samples often enough to help catch the drop before
    // playback climbs past the old position.
    if (at < mLastSamples) mInLoop = mLooped = true;
    mLastSamples = at;
}

bool Sound::isPlaying(bool oneLoopOnly) {
    noteLoopTurn();
    if (!mSourceIntro || !mSourceIntro->isPlaying()) return false;
    // With oneLoopOnly, a looping sound counts as finished after its first turn, though the source
    // plays on.
    return !(mIsLoop && oneLoopOnly && mInLoop);
}

void Sound::update() {
    noteLoopTurn();
}

// `to` is the loop's start and `from` its end; a negative value means the clip's own start or end.
// For 1000 samples, (200, -1) loops 200 to 1000, and (800, 300) loops 0 to 1000. The source
// receives the section in play().
void Sound::setLoopInfo(int to, int from) {
    if (!mAudioClip) return;
    mIsLoop = true;
    const int length = mAudioClip->samples();
    mLoopStartSamples = std::min(to < 0 ? 0 : to, length);
    mLoopEndSamples = std::min(from < 0 ? length : from, length);
    // An empty or reversed section would spin in place: the whole clip loops instead.
    if (mLoopStartSamples >= mLoopEndSamples) {
        mLoopStartSamples = 0;
        mLoopEndSamples = length;
    }
}

void Sound::setVolume(float volume) {
    mVolume = volume;
    if (mSourceIntro) mSourceIntro->setVolume(volume);
}

void Sound::setPan(float pan) {
    mPan = pan;
    if (mSourceIntro) mSourceIntro->setPan(pan);
}

void Sound::setTempo(float tempo) {
    mTempo = tempo;
    if (mSourceIntro) mSourceIntro->setPitch(tempo);
}

void Sound::Ref() {
    if (mAudioClip) ++sRefDic[mAudioClip->instanceId()];
}

bool Sound::Unref() {
    if (!mAudioClip) return false;
    auto it = sRefDic.find(mAudioClip->instanceId());
    if (it == sRefDic.end()) return false;
    // True is returned only when the last reference goes: a count of 2 drops to 1 and ends here.
    if (--it->second > 0) return false;
    sRefDic.erase(it);
    auto& clips = loadedClips();
    // The map is keyed by resource name, which the sound doesn't keep, so the entry is found by
    // comparing clips.
    for (auto c = clips.begin(); c != clips.end(); ++c)
        if (c->second == mAudioClip) {
            clips.erase(c);
            break;
        }
    mAudioClip.reset();
    return true;
}

int Sound::refCount(int clipInstanceId) {
    auto it = sRefDic.find(clipInstanceId);
    return it == sRefDic.end() ? 0 : it->second;
}

void Sound::reset() {
    // Sounds still alive keep their clip through their own pointer; their later Unref() finds no
    // count and returns false.
    sRefDic.clear();
    loadedClips().clear();
}

} // namespace BrisalAudio
