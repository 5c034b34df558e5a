#pragma once
// The game-time scale: 1 runs game time at real speed, 0 stops it (every component's elapsed time and
// every seconds-wait of a routine stand still), and setting the earlier value back restores it.
// Process-wide, main thread only.

namespace Morva::Platform {

class GameTime {
public:
    static float timeScale();
    // A negative or non-finite scale is refused with a logged error; the scale stays as it was.
    static void setTimeScale(float scale);
    // The game-time length of a frame that took `realElapsed` seconds.
    static float scaled(float realElapsed) { return realElapsed * timeScale(); }
};

} // namespace Morva::Platform
