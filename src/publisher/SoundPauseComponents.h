#pragma once
// Follows the global game pause: every listed sound source stops (pitch 0) on PAUSE_GAME and plays on
// (pitch 1) on LIVE_GAME.
#include "platform/SceneObject.h"
#include "publisher/GameEventMgr.h"

#include <vector>

namespace com::varnok::playforge {

// A host sound source as far as the pause needs it.
class PitchedSound {
public:
    virtual ~PitchedSound() = default;
    virtual void setPitch(float pitch) = 0;
};

class IGameEventReceiver {
public:
    virtual ~IGameEventReceiver() = default;
    virtual void RegisterEvents() = 0;
    virtual void UnRegisterEvents() = 0;
};

class SoundPauseComponents : public Morva::Platform::Component, public IGameEventReceiver {
public:
    SoundPauseComponents();
    ~SoundPauseComponents() override;

    // Filled in by the scene that holds the component; null entries are missing sources (not owned).
    std::vector<PitchedSound*> CAudiosources;

    void RegisterEvents() override;
    void UnRegisterEvents() override;
    void PauseSound();
    void RevertSound();

    void OnPauseGame(std::int32_t key, const EventParams& params);
    void OnLiveGame(std::int32_t key, const EventParams& params);
};

} // namespace com::varnok::playforge
