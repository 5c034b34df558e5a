#pragma once
// The logo scene: the game's splash image once at start-up. The image fades in over a white
// screen, is held, the screen fades out, and the next frame changes to the title. Decide skips
// the fade-in and the hold. Times are 60-fps frames.
namespace Morva::Engine {

class GameMain;

class LogoScene {
public:
    // Alpha units per frame of the fade-in and the fade-out.
    static constexpr float FADE_SPEED = 4.0f;
    // Frames the logo is held.
    static constexpr float HOLD_FRAMES = 60.0f;
    static constexpr int ZORDER = 1;

    // Loads the image of the title screen's splashImage resource record (any resource kind);
    // without one the id stays -1 and the timing runs over a white screen. owner: not owned.
    explicit LogoScene(GameMain* owner);

    // Unloads the splash image when one is loaded; the id becomes 0.
    void finalize();
    // Both alphas, the hold counter and the state back to 0.
    void init();
    // One frame: the frame's length and the decide key's trigger.
    void Update();
    // One frame of dt 60-fps frames with the decide trigger as given. In state 3 it changes the
    // game main object's scene to the title.
    void step(float dt, bool decide);
    // A white viewport, the image centred with its fade alpha, and the fade rectangle.
    void Draw();

    GameMain* owner;
    int logoImageId = -1;
    int imgWidth = 0;
    int imgHeight = 0;
    // A second logo shown after the first; nothing fills it.
    int logoImageId2 = -1;
    int imgWidth2 = 0;
    int imgHeight2 = 0;
    float imgAlpha = 0;
    float screenAlpha = 0;
    float wait = 0;
    // 0 fade-in, 1 hold, 2 fade-out, 3 done.
    int state = 0;
};

} // namespace Morva::Engine
