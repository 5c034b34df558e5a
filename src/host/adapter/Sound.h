#pragma once
// One loaded sound clip of the audio service. Sound output is not connected yet: a sound is
// "loaded" when its file is in the game's file access, keeps its loop section, volume, pan and
// tempo, counts its plays, and is never heard (so it never reads as playing, and pausing keeps
// nothing).
#include <memory>
#include <string>

namespace BrisalAudio {

class Sound {
public:
    // Null (and the log line "Sound Error : <path> could not be loaded.") when the file is not
    // packaged.
    static std::shared_ptr<Sound> load(const std::string& path);

    void play(bool isLoop);
    void stop();
    void pause();
    void Release() { stop(); }
    bool isPlaying(bool oneLoopOnly) const { return false; }
    // Loop section in samples: to = start, from = end; negative ends mean the whole clip.
    void setLoopInfo(int to, int from);
    void setVolume(float volume) { mVolume = volume; }
    void setPan(float pan) { mPan = pan; }
    void setTempo(float tempo) { mTempo = tempo; }

    const std::string& path() const { return mPath; }
    float volume() const { return mVolume; }
    float pan() const { return mPan; }
    float tempo() const { return mTempo; }
    bool isLoop() const { return mIsLoop; }
    int loopStartSamples() const { return mLoopStartSamples; }
    int loopEndSamples() const { return mLoopEndSamples; }
    // How many times play started it.
    int playCount() const { return mPlayCount; }

private:
    std::string mPath;
    bool mIsLoop = false;
    int mLoopStartSamples = -1, mLoopEndSamples = -1;
    float mPan = 0, mVolume = 1, mTempo = 1;
    int mPlayCount = 0;
};

} // namespace BrisalAudio
