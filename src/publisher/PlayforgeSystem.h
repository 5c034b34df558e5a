#pragma once
// The global game pause the advertisement SDK asks for, and the framework's start-up.
namespace com::varnok::playforge {

class PlayforgeSystem {
public:
    static inline bool isGamePause = false;
    // The game-time scale in force before the pause.
    static inline float timeScale = 1.0f;

    // true: sends PAUSE_GAME on AUDIO_EVT and stops game time; false: restores the scale saved by the
    // pause and sends LIVE_GAME. A pause while paused keeps the scale saved first.
    static void SetGamePauseActive(bool pause);
    static bool IsGamePause() { return isGamePause; }
    // Starts the tracker and switches its purchase recording off.
    static void InitAllSystem();
};

} // namespace com::varnok::playforge
