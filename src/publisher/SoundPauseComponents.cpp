/*
 * Switches the listed sounds between pitch 0 and pitch 1 as pause and resume events arrive from
 * GameEventMgr. The subscription lasts as long as the object: the constructor registers both
 * handlers and the destructor removes them.
 */
#include "publisher/SoundPauseComponents.h"

#include "platform/Log.h"

namespace com::varnok::playforge {

using Morva::Platform::Log;

SoundPauseComponents::SoundPauseComponents() {
    RegisterEvents();
}

// The handlers on the bus are built from `this`, so they must be gone before the object is.
SoundPauseComponents::~SoundPauseComponents() {
    UnRegisterEvents();
}

void SoundPauseComponents::RegisterEvents() {
    GameEventMgr& bus = GameEventMgr::Instance();
    bus.Subscribe(TGlobalEvents::PAUSE_GAME, OnEvent(this, &SoundPauseComponents::OnPauseGame),
                  TEventLayer::AUDIO_EVT);
    bus.Subscribe(TGlobalEvents::LIVE_GAME, OnEvent(this, &SoundPauseComponents::OnLiveGame),
                  TEventLayer::AUDIO_EVT);
}

// Each call repeats the event, handler and layer used in RegisterEvents; change both together.
void SoundPauseComponents::UnRegisterEvents() {
    GameEventMgr& bus = GameEventMgr::Instance();
    bus.Unsubscribe(TGlobalEvents::PAUSE_GAME, OnEvent(this, &SoundPauseComponents::OnPauseGame),
                    TEventLayer::AUDIO_EVT);
    bus.Unsubscribe(TGlobalEvents::LIVE_GAME, OnEvent(this, &SoundPauseComponents::OnLiveGame),
                    TEventLayer::AUDIO_EVT);
}

void SoundPauseComponents::PauseSound() {
    for (PitchedSound* s : CAudiosources)
        if (s) s->setPitch(0);
}

// Sets 1 whatever the pitch was before the pause; no earlier pitch is remembered.
void SoundPauseComponents::RevertSound() {
    for (PitchedSound* s : CAudiosources)
        if (s) s->setPitch(1);
}

void SoundPauseComponents::OnPauseGame(std::int32_t, const EventParams&) {
    Log::warning("SoundPauseEvents::SEND_GAME_PAUSE");
    PauseSound();
}

void SoundPauseComponents::OnLiveGame(std::int32_t, const EventParams&) {
    Log::info("SoundPauseEvents::SEND_GAME_LIVE");
    RevertSound();
}

} // namespace com::varnok::playforge
