#pragma once
// One loaded sound of the audio service: a packaged clip (shared between the sounds of one path
// and unloaded with the last of them), one voice that plays it, and its loop section.
//
// A looping sound plays its first pass from the start (or from where it was paused) to the loop
// end, then repeats the section [loop start, loop end) without a gap, at any tempo. A pause
// within 1/15 s of the loop end resumes at the loop start. The sound lives on a scene object
// under the scene bridge's "Sound" root, whose per-frame step notes when the first pass is over.
// Main thread only; nothing here throws.
#include <map>
#include <memory>
#include <string>

namespace Morva::Platform {
class AudioClip;
class AudioSource;
class SceneObject;
} // namespace Morva::Platform

namespace BrisalAudio {

class Sound {
public:
    // The sound of a data path; null (and the log line "Sound Error : <path> could not be
    // loaded.") when the file is not packaged, does not decode, or there is no sound device.
    static std::shared_ptr<Sound> load(const std::string& path);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Plays from the start, or resumes after pause(); looping follows setLoopInfo, not isLoop.
    void play(bool isLoop);
    void stop();
    // Keeps the position for the next play; nothing when the sound is not playing.
    void pause();
    // Stops the sound, removes its scene object and gives back its share of the clip.
    void Release();
    // True while it plays; with oneLoopOnly a looping sound only until its first pass ends.
    bool isPlaying(bool oneLoopOnly);
    // Loop section in samples: to = start, from = end. A negative start is 0, a negative end the
    // clip's end, both capped at the clip's length; a section that is then empty or reversed
    // loops the whole clip. Nothing for a sound without a clip.
    void setLoopInfo(int to, int from);
    void setVolume(float volume);
    void setPan(float pan);
    void setTempo(float tempo);
    // Counts one more use of the clip / gives one back; Unref is true when that unloaded it.
    void Ref();
    bool Unref();
    // The per-frame step (run by the host through the sound's scene object).
    void update();

    float volume() const { return mVolume; }
    float pan() const { return mPan; }
    float tempo() const { return mTempo; }
    bool isLoop() const { return mIsLoop; }
    int loopStartSamples() const { return mLoopStartSamples; }
    int loopEndSamples() const { return mLoopEndSamples; }
    // The position a pause kept; -1 for none.
    int pauseSamples() const { return mPauseSamples; }
    // The sample of the clip being played; 0 when it is not playing.
    int samplePosition() const;
    const std::shared_ptr<Morva::Platform::AudioClip>& clip() const { return mAudioClip; }
    Morva::Platform::SceneObject* object() const;

    // How many sounds use the clip with that instance id (0 for none).
    static int refCount(int clipInstanceId);
    // Forgets every loaded clip and count (the process-wide reset).
    static void reset();

private:
    Sound() = default;
    // Notes a turn of the loop: the play position went back.
    void noteLoopTurn();

    static std::map<int, int> sRefDic;

    std::shared_ptr<Morva::Platform::AudioClip> mAudioClip;
    std::unique_ptr<Morva::Platform::AudioSource> mSourceIntro;
    int mSourceIntroStartSamples = 0;
    // The first pass of the current play is over; mLooped: of any play (never cleared).
    bool mInLoop = false;
    bool mLooped = false;
    int mLastSamples = 0;
    int mPauseSamples = -1;
    Morva::Platform::SceneObject* mObject = nullptr;
    std::weak_ptr<const bool> mObjectAlive;
    int mLoopStartSamples = -1, mLoopEndSamples = -1;
    bool mIsLoop = false;
    float mPan = 0, mVolume = 1, mTempo = 1;
};

} // namespace BrisalAudio
