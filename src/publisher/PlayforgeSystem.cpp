/*
 * Pauses and resumes the game by stopping game time and sending events on the audio layer, and
 * starts the tracker.
 */
#include "publisher/PlayforgeSystem.h"

#include "platform/GameTime.h"
#include "publisher/GameEventMgr.h"
#include "publisher/PlayforgeTrackerMgr.h"

namespace com::varnok::playforge {

using Morva::Platform::GameTime;

void PlayforgeSystem::SetGamePauseActive(bool pause) {
    if (pause) {
        const bool first = !isGamePause;
        isGamePause = true;
        GameEventMgr::Instance().Send(TGlobalEvents::PAUSE_GAME, TEventLayer::AUDIO_EVT, {});
        // A second pause would save the stopped scale, and the resume would then never restart time.
        if (first) timeScale = GameTime::timeScale();
        GameTime::setTimeScale(0);
    } else {
        isGamePause = false;
        // The scale is restored before LIVE_GAME goes out. A resume with no pause before it sets
        // the initial 1.0.
        GameTime::setTimeScale(timeScale);
        GameEventMgr::Instance().Send(TGlobalEvents::LIVE_GAME, TEventLayer::AUDIO_EVT, {});
    }
}

void PlayforgeSystem::InitAllSystem() {
    PlayforgeTrackerMgr::Instance().Init();
    // From here on the purchase calls on this tracker return early.
    PlayforgeTrackerMgr::Instance().GetPlugin()->SetChargeRecordEnabled(false);
}

} // namespace com::varnok::playforge
