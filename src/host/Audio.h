#pragma once
// The audio service: one background-music slot, one background-sound slot and a table of loaded
// sound effects addressed by integer ids, under two master volumes. A static facade over one
// AudioCore made by the game main object's initialize.
//
// BGM, BGS and SE ids come from one counter and are never reused. Sound effects loaded for
// records with the same GUID share one id and a reference count. Calls with an id that is not in
// the table, or before Initialize, do nothing. Main thread only.
#include "data/Guid.h"

#include <map>
#include <memory>
#include <string>

namespace BrisalAudio {
class Sound;
}
namespace Morva::Common::Resource {
class ResourceItem;
class Bgm;
class Bgs;
class Se;
} // namespace Morva::Common::Resource

namespace Morva::Engine {

class AudioCore {
public:
    // One loaded sound.
    struct SoundDef {
        int id = 0;
        int refCount = 0;
        Common::Resource::ResourceItem* rom = nullptr; // the record it was loaded from (the catalog owns it)
        Common::Guid romGuid; // its GUID: look-ups compare it without reaching through rom
        std::shared_ptr<BrisalAudio::Sound> sound; // null when the clip did not load
        int loopStart = -1, loopEnd = -1;          // samples; -1 for the whole clip
    };

    AudioCore() = default;
    ~AudioCore();
    AudioCore(const AudioCore&) = delete;
    AudioCore& operator=(const AudioCore&) = delete;

    void Destroy();
    void PlayBgm(Common::Resource::Bgm* rom, float volume, float tempo);
    void PlayBgs(Common::Resource::Bgs* rom);
    void StopBgm();
    void StopBgs();
    int LoadSound(Common::Resource::Se* rom);
    void PlaySound(int id, float pan, float volume, float tempo);
    void UnloadSound(Common::Resource::Se* rom);
    void UnloadSound(int id);
    void StopSound(int id);
    void StopAllSound();
    bool IsSePlaying(int id) const;
    bool IsSePlaying(const Common::Resource::Se* rom) const;
    int GetSeId(const Common::Resource::Se* rom) const;
    std::shared_ptr<SoundDef> GetNowBgm(bool doClear);
    void SwapBgm(std::shared_ptr<SoundDef> def);
    bool IsBgmPlaying() const;
    Common::Resource::ResourceItem* GetNowBgs() const;
    void setMasterVolume(float bgm, float se);

    // The loaded sound effect of that id; null when the id is not in the table.
    const SoundDef* findSe(int id) const;
    size_t seCount() const { return mSoundDictionary.size(); }
    // The next id to be handed out.
    int nextId() const { return mSoundCount; }

    float masterBgmVolume = 1;
    float masterSeVolume = 1;

private:
    std::shared_ptr<SoundDef> makeSound(Common::Resource::ResourceItem* rom);
    void destroySlot(std::shared_ptr<SoundDef>& slot);
    SoundDef* findSe(const Common::Resource::Se* rom);
    const SoundDef* findSe(const Common::Resource::Se* rom) const;
    void unload(std::map<int, std::shared_ptr<SoundDef>>::iterator it);

    int mSoundCount = 0;
    std::map<int, std::shared_ptr<SoundDef>> mSoundDictionary;
    std::shared_ptr<SoundDef> mBgmSound;
    std::shared_ptr<SoundDef> mBgsSound;
};

class Audio {
public:
    static void Initialize();
    static void Destroy();
    static void PlayBgm(Common::Resource::Bgm* rom, float volume = 1, float tempo = 1);
    static void PlayBgs(Common::Resource::Bgs* rom);
    static void StopBgm();
    static void StopBgs();
    // A scene's music and ambient sound: each played (volume 1, tempo 1), or its slot stopped
    // when there is none.
    static void playOrStop(Common::Resource::Bgm* bgm, Common::Resource::Bgs* bgs);
    // -1 for none (no record, or before Initialize).
    static int LoadSound(Common::Resource::Se* rom);
    static void PlaySound(int id, float pan = 0, float volume = 1, float tempo = 1);
    static void UnloadSound(Common::Resource::Se* rom);
    static void UnloadSound(int id);
    static void StopSound(int id);
    static void StopAllSound();
    static bool IsSePlaying(int id);
    static bool IsSePlaying(const Common::Resource::Se* rom);
    // -1 when no sound is loaded for a record with that GUID.
    static int GetSeId(const Common::Resource::Se* rom);
    // The BGM slot's sound (null when empty); with doClear a loaded one is paused and detached.
    static std::shared_ptr<AudioCore::SoundDef> GetNowBgm(bool doClear);
    // Destroys the current BGM, puts the given one in the slot and resumes it.
    static void SwapBgm(std::shared_ptr<AudioCore::SoundDef> def);
    static bool IsBgmPlaying();
    static Common::Resource::ResourceItem* GetNowBgs();
    static void setMasterVolume(float bgm, float se);
    // The loop section the asset index gives for the path (its two extras); false and (0, 0)
    // when it gives none.
    static bool GetLoopPoint(const std::string& path, int& loopStart, int& loopEnd);
    // 1 before Initialize.
    static float masterBgmVolume();
    static float masterSeVolume();

    // The core; null before Initialize.
    static AudioCore* instance() { return sInstance.get(); }
    // Drops the core without stopping anything (the process-wide reset).
    static void reset();

private:
    static std::unique_ptr<AudioCore> sInstance;
};

} // namespace Morva::Engine
