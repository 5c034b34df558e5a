/*
 * Plays music, ambient sound and sound effects through the host's sound objects. Audio's static
 * calls pass to one AudioCore while it exists and otherwise do nothing or return a neutral value
 * such as -1, false or null. In the core, makeSound wraps a clip in a SoundDef. Music and ambient
 * sound each have a slot, which destroySlot empties before the next clip goes in, while effects
 * stay in a map by id until unload brings their reference count to zero. Volumes are set as master
 * volume times the caller's, where the call takes one.
 */
#include "host/Audio.h"

#include "data/FileUtil.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/resource/Se.h"
#include "host/adapter/Sound.h"

namespace Morva::Engine {

using Common::FileUtil;
using Common::Resource::Bgm;
using Common::Resource::Bgs;
using Common::Resource::ResourceItem;
using Common::Resource::Se;
using SoundDef = AudioCore::SoundDef;

std::unique_ptr<AudioCore> Audio::sInstance;

namespace {

// PlayBgm and PlayBgs ask this before they touch their slot, so a null record or a missing file
// leaves the current sound playing.
bool fileExists(const ResourceItem* rom) {
    return rom && FileUtil().exists(rom->path);
}

} // namespace

// ---- AudioCore ----

AudioCore::~AudioCore() = default;

// The record must not be null. The result is never null: when the clip fails to load, the SoundDef
// comes back with a null sound, and its id is used up all the same. The count starts at 1 for the
// caller.
std::shared_ptr<SoundDef> AudioCore::makeSound(ResourceItem* rom) {
    auto def = std::make_shared<SoundDef>();
    def->id = mSoundCount++;
    def->refCount = 1;
    def->rom = rom;
    def->romGuid = rom->guId;
    def->sound = BrisalAudio::Sound::load(rom->path);
    if (!def->sound) return def;
    // Background sound always loops; music loops when its record says so; sound effects play once.
    const auto* bgm = dynamic_cast<const Bgm*>(rom);
    if (dynamic_cast<const Bgs*>(rom) || (bgm && bgm->isLoop)) {
        // Exactly two extras are taken as the loop's start and end; with any other number both
        // stay -1. These set only the section: whether the clip repeats is decided by the argument
        // to play.
        auto extras = FileUtil().getExtras(rom->path);
        if (extras && extras->size() == 2) {
            def->loopStart = (*extras)[0];
            def->loopEnd = (*extras)[1];
        }
        def->sound->setLoopInfo(def->loopStart, def->loopEnd);
    }
    return def;
}

// Takes the slot by reference so that the reset empties the member itself. Another holder of the
// same SoundDef keeps the object, but its sound has been stopped and released.
void AudioCore::destroySlot(std::shared_ptr<SoundDef>& slot) {
    // A slot whose clip did not load keeps its record until it is replaced.
    if (!slot || !slot->sound) return;
    slot->sound->stop();
    slot->sound->Release();
    slot.reset();
}

// The id counter and the master volumes are left as they are, so sounds loaded afterwards still
// get new ids.
void AudioCore::Destroy() {
    destroySlot(mBgsSound);
    destroySlot(mBgmSound);
    for (auto& [id, def] : mSoundDictionary)
        if (def->sound) {
            def->sound->stop();
            def->sound->Release();
        }
    mSoundDictionary.clear();
}

void AudioCore::PlayBgm(Bgm* rom, float volume, float tempo) {
    if (!fileExists(rom)) return;
    // Asking for the record already in the slot changes its volume and tempo without restarting
    // the music. A slot whose clip did not load fails this test, so the load is tried again.
    if (mBgmSound && mBgmSound->sound && mBgmSound->rom == rom) {
        mBgmSound->sound->setVolume(masterBgmVolume * volume);
        mBgmSound->sound->setTempo(tempo);
        return;
    }
    destroySlot(mBgmSound);
    mBgmSound = makeSound(rom);
    if (auto& sound = mBgmSound->sound) {
        // Volume and tempo are set before play so that the track starts with them: master 0.5 and
        // volume 0.8 give 0.4.
        sound->setVolume(masterBgmVolume * volume);
        sound->setTempo(tempo);
        sound->play(rom->isLoop);
    }
}

void AudioCore::PlayBgs(Bgs* rom) {
    if (!fileExists(rom)) return;
    // Compares the record alone, so a repeated request leaves the slot untouched, even when its
    // clip did not load.
    if (mBgsSound && mBgsSound->rom == rom) return;
    destroySlot(mBgsSound);
    mBgsSound = makeSound(rom);
    if (auto& sound = mBgsSound->sound) {
        // Ambient sound follows the sound effects' master volume, not the music's.
        sound->setVolume(masterSeVolume);
        sound->play(true);
    }
}

void AudioCore::StopBgm() {
    destroySlot(mBgmSound);
}

void AudioCore::StopBgs() {
    destroySlot(mBgsSound);
}

SoundDef* AudioCore::findSe(const Se* rom) {
    // Shares the search with the const overload. Casting const away is valid because this object
    // is not const here.
    return const_cast<SoundDef*>(static_cast<const AudioCore*>(this)->findSe(rom));
}

const SoundDef* AudioCore::findSe(const Se* rom) const {
    if (!rom) return nullptr;
    // The map's key is the id, so a search by GUID walks the whole table. Two record objects with
    // one GUID find the same sound.
    for (const auto& [id, def] : mSoundDictionary)
        if (def->romGuid == rom->guId) return def.get();
    return nullptr;
}

const SoundDef* AudioCore::findSe(int id) const {
    auto it = mSoundDictionary.find(id);
    return it == mSoundDictionary.end() ? nullptr : it->second.get();
}

int AudioCore::LoadSound(Se* rom) {
    if (!rom) return -1;
    // A repeated load only adds a reference, so each successful LoadSound needs its own
    // UnloadSound before the clip is released.
    if (SoundDef* def = findSe(rom)) {
        ++def->refCount;
        return def->id;
    }
    auto def = makeSound(rom);
    // A clip that did not load is not stored, yet its new id is returned: an id of 0 or more does
    // not prove that there is a sound. Later calls with that id find nothing and do nothing.
    if (def->sound) mSoundDictionary.emplace(def->id, def);
    return def->id;
}

void AudioCore::PlaySound(int id, float pan, float volume, float tempo) {
    auto it = mSoundDictionary.find(id);
    if (it == mSoundDictionary.end() || !it->second->sound) return;
    auto& sound = *it->second->sound;
    sound.setVolume(masterSeVolume * volume);
    sound.setPan(pan);
    sound.setTempo(tempo);
    // Stopping first makes an effect that is still sounding start again, so one id is heard once
    // at a time.
    sound.stop();
    sound.play(false);
}

// The iterator must point at an entry, and is invalid after the erase. For a sound loaded twice,
// the first call takes the count from 2 to 1 and returns; the second reaches 0, stops and releases
// the clip and removes the entry.
void AudioCore::unload(std::map<int, std::shared_ptr<SoundDef>>::iterator it) {
    if (--it->second->refCount > 0) return;
    if (auto& sound = it->second->sound) {
        sound->stop();
        sound->Release();
    }
    mSoundDictionary.erase(it);
}

void AudioCore::UnloadSound(Se* rom) {
    // The SoundDef's id is also its key in the map, so this second look-up always succeeds.
    if (const SoundDef* def = findSe(rom)) unload(mSoundDictionary.find(def->id));
}

void AudioCore::UnloadSound(int id) {
    auto it = mSoundDictionary.find(id);
    if (it != mSoundDictionary.end()) unload(it);
}

void AudioCore::StopSound(int id) {
    // The entry and its reference count stay, so the effect can be played again without loading.
    if (const SoundDef* def = findSe(id); def && def->sound) def->sound->stop();
}

void AudioCore::StopAllSound() {
    for (auto& [id, def] : mSoundDictionary)
        if (def->sound && def->sound->isPlaying(true)) def->sound->stop();
}

bool AudioCore::IsSePlaying(int id) const {
    const SoundDef* def = findSe(id);
    return def && def->sound && def->sound->isPlaying(true);
}

bool AudioCore::IsSePlaying(const Se* rom) const {
    const SoundDef* def = findSe(rom);
    return def && def->sound && def->sound->isPlaying(true);
}

int AudioCore::GetSeId(const Se* rom) const {
    const SoundDef* def = findSe(rom);
    return def ? def->id : -1;
}

std::shared_ptr<SoundDef> AudioCore::GetNowBgm(bool doClear) {
    auto now = mBgmSound;
    // Pausing instead of stopping lets SwapBgm resume the track later, and once the slot is reset
    // the caller has to keep the result alive. Without doClear the slot still shares the SoundDef,
    // and the next destroySlot releases its sound for both.
    if (doClear && now && now->sound) {
        now->sound->pause();
        mBgmSound.reset();
    }
    return now;
}

void AudioCore::SwapBgm(std::shared_ptr<SoundDef> def) {
    // The slot's old sound is released before the new one goes in, so a SoundDef to be resumed
    // must have been detached first with GetNowBgm(true). A null def just leaves the slot without
    // a playing track.
    destroySlot(mBgmSound);
    mBgmSound = std::move(def);
    if (mBgmSound && mBgmSound->sound) {
        // The loop choice is read from the record again, since the SoundDef does not store it.
        const auto* bgm = dynamic_cast<const Bgm*>(mBgmSound->rom);
        mBgmSound->sound->play(bgm && bgm->isLoop);
    }
}

bool AudioCore::IsBgmPlaying() const {
    return mBgmSound && mBgmSound->sound && mBgmSound->sound->isPlaying(true);
}

ResourceItem* AudioCore::GetNowBgs() const {
    return mBgsSound ? mBgsSound->rom : nullptr;
}

void AudioCore::setMasterVolume(float bgm, float se) {
    masterBgmVolume = bgm;
    masterSeVolume = se;
    // Only the two slots are updated at once; a sound effect takes the new master volume at its
    // next PlaySound.
    if (mBgmSound && mBgmSound->sound) mBgmSound->sound->setVolume(masterBgmVolume);
    if (mBgsSound && mBgsSound->sound) mBgsSound->sound->setVolume(masterSeVolume);
}

// ---- Audio ----

void Audio::Initialize() {
    // A new core counts ids from 0 again and has master volumes of 1, so ids kept from an earlier
    // core must not be used with it.
    sInstance = std::make_unique<AudioCore>();
}

void Audio::Destroy() {
    if (!sInstance) return;
    // The core's destructor does not stop sounds itself, so this has to come before the reset.
    sInstance->Destroy();
    sInstance.reset();
}

void Audio::PlayBgm(Bgm* rom, float volume, float tempo) {
    if (sInstance) sInstance->PlayBgm(rom, volume, tempo);
}
void Audio::PlayBgs(Bgs* rom) {
    if (sInstance) sInstance->PlayBgs(rom);
}
void Audio::StopBgm() {
    if (sInstance) sInstance->StopBgm();
}
// The two slots are handled apart. Because PlayBgm and PlayBgs keep a loaded record that is
// already in place, two scenes with the same music pass into each other without a restart.
void Audio::playOrStop(Common::Resource::Bgm* bgm, Common::Resource::Bgs* bgs) {
    if (bgm)
        PlayBgm(bgm, 1.0f, 1.0f);
    else
        StopBgm();
    if (bgs)
        PlayBgs(bgs);
    else
        StopBgs();
}

void Audio::StopBgs() {
    if (sInstance) sInstance->StopBgs();
}
int Audio::LoadSound(Se* rom) {
    return sInstance ? sInstance->LoadSound(rom) : -1;
}
void Audio::PlaySound(int id, float pan, float volume, float tempo) {
    if (sInstance) sInstance->PlaySound(id, pan, volume, tempo);
}
void Audio::UnloadSound(Se* rom) {
    if (sInstance) sInstance->UnloadSound(rom);
}
void Audio::UnloadSound(int id) {
    if (sInstance) sInstance->UnloadSound(id);
}
void Audio::StopSound(int id) {
    if (sInstance) sInstance->StopSound(id);
}
void Audio::StopAllSound() {
    if (sInstance) sInstance->StopAllSound();
}
bool Audio::IsSePlaying(int id) {
    return sInstance && sInstance->IsSePlaying(id);
}
bool Audio::IsSePlaying(const Se* rom) {
    return sInstance && sInstance->IsSePlaying(rom);
}
int Audio::GetSeId(const Se* rom) {
    return sInstance ? sInstance->GetSeId(rom) : -1;
}
std::shared_ptr<SoundDef> Audio::GetNowBgm(bool doClear) {
    return sInstance ? sInstance->GetNowBgm(doClear) : nullptr;
}
void Audio::SwapBgm(std::shared_ptr<SoundDef> def) {
    if (sInstance) sInstance->SwapBgm(std::move(def));
}
bool Audio::IsBgmPlaying() {
    return sInstance && sInstance->IsBgmPlaying();
}
ResourceItem* Audio::GetNowBgs() {
    return sInstance ? sInstance->GetNowBgs() : nullptr;
}
void Audio::setMasterVolume(float bgm, float se) {
    if (sInstance) sInstance->setMasterVolume(bgm, se);
}
bool Audio::GetLoopPoint(const std::string& path, int& loopStart, int& loopEnd) {
    // Cleared first so that the caller never reads old values after a false result. This needs no
    // core, so it also works before Initialize.
    loopStart = loopEnd = 0;
    auto extras = FileUtil().getExtras(path);
    if (!extras || extras->size() != 2) return false;
    loopStart = (*extras)[0];
    loopEnd = (*extras)[1];
    return true;
}
float Audio::masterBgmVolume() {
    // The same value a new core starts with, so a reader sees no jump when Initialize runs.
    return sInstance ? sInstance->masterBgmVolume : 1;
}
float Audio::masterSeVolume() {
    return sInstance ? sInstance->masterSeVolume : 1;
}

void Audio::reset() {
    sInstance.reset();
}

} // namespace Morva::Engine
