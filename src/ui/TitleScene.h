#pragma once
// The title scene, in its first form: the title background (or the game's name), the new-game
// entry, and on decide a fade to black with the loading text, then a new game on the start
// map. Continue and options come with the save screens. Times are 60-fps frames.
#include "data/GameSettings.h"

#include <cstdint>
#include <string>

namespace Morva::Common {
class Catalog;
}

namespace Morva::Engine {

class GameMain;
// CommonWindow::ParamSet (ui/CommonWindow.h).
struct CommonWindowParamSet;

class TitleScene {
public:
    enum class State : std::int32_t {
        FADEIN = 0,
        TITLE = 1,
        CONTINUE = 2,
        FADEOUT_FOR_CONTINUE = 3,
        FADEOUT_FOR_NEWGAME = 4,
        CONFIG = 5
    };
    // Alpha units per frame of the fades.
    static constexpr float FADE_SPEED = 8.0f;
    // The fade-out alpha from which the loading text shows.
    static constexpr float LOADING_TEXT_ALPHA = 200.0f;
    static constexpr int ZORDER = 1;

    // Takes the pause menu's window parameters (GameMain::getMenuParamSet: the field scene must
    // exist) and loads the title background image of the title screen settings, if any. Neither
    // argument is owned; a catalog without game settings gives a title with the default texts.
    TitleScene(GameMain* owner, Common::Catalog* catalog);
    ~TitleScene();

    // The first state: screen alpha 255, no loading text; plays the title BGM (volume 1, tempo
    // 1) or stops the BGM, and plays the title BGS or stops the BGS.
    void initialize();
    // One frame: the frame's length and the decide key's trigger.
    void Update();
    // One frame of dt 60-fps frames with the decide trigger as given. A new game, chosen with
    // decide, fades to black and then resets the game and changes to the field.
    void step(float dt, bool decide);
    // The background or the game's name, the new-game entry, the fade rectangle, and the
    // loading text while loading.
    void Draw();
    // Releases the background image.
    void finalize();

    // The game's name shown when the title screen has no background image.
    std::string gameName() const;
    // The text of the new-game entry.
    std::string newGameText() const;

    GameMain* owner;
    Common::Catalog* catalog;
    // The game settings' title screen; none without settings.
    Common::Rom::GameSettings::TitleScreen* title = nullptr;
    // The pause menu's window parameters, taken anew by initialize (not owned).
    CommonWindowParamSet* menuParamSet = nullptr;
    float screenAlpha = 255;
    bool isVisibleLoadingText = false;
    State state = State::FADEIN;
    int backgroundImageId = -1;
};

} // namespace Morva::Engine
