#pragma once
// The title scene: the title picture painted by TitleDrawer with its three-item menu (new game,
// continue, options), the save-slot list with the slot preview for continuing, and the options
// window. It fades in from black on every entry, reads the menu only once the painter's intro
// has ended, and fades out to black with the loading text before a new game or the load of a
// slot hands over to the field. Times are 60-fps frames. Main thread only.
//
// Sections: states and constants; life; the frame; the menu; fields.
#include "data/GameSettings.h"
#include "host/adapter/BrisalMath.h"
#include "ui/TitleDrawer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Morva::Common {
class Catalog;
}

namespace Morva::Engine {

class GameMain;
class SaveFileList;
class SaveDataDetail;
class ConfigWindow;
// CommonWindow::ParamSet (ui/CommonWindow.h).
struct CommonWindowParamSet;

class TitleScene {
public:
    // ---- States and constants ----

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

    // What the menu reads in one frame: the cursor keys (repeat presses), decide (trigger) and
    // a touch that began in this frame, at its canvas position.
    struct Controls {
        bool up = false, down = false, left = false, right = false, decide = false;
        std::optional<BrisalMath::Vector2> touch;
    };

    // ---- Life ----

    // Makes the painter from the title settings (and steps it twice, so that it has chosen the
    // logo's animation and taken its first step), and the save list, the slot preview and the
    // options window on the pause menu's window parameters (GameMain::getMenuParamSet; the field
    // scene must exist). Neither argument is owned; a catalog without game settings gives a title
    // of default settings.
    TitleScene(GameMain* owner, Common::Catalog* catalog);
    ~TitleScene();
    TitleScene(const TitleScene&) = delete;
    TitleScene& operator=(const TitleScene&) = delete;

    // Each entry: the fade-in from black, the windows placed anew (the occupied slots counted
    // afresh), and the title music and background sound played, or stopped when the settings
    // name none. The painter is not reset: its intro plays once per run.
    void initialize();
    // Releases the painter's images and fonts.
    void finalize();

    // ---- The frame ----

    // One frame: the frame's length and the controls read from input and touch.
    void Update();
    // One frame of dt 60-fps frames with those controls.
    void step(float dt, const Controls& controls);
    // The title picture (the menu only in the states that show it), the windows, the fade and
    // the loading text.
    void Draw();

    // ---- The menu ----

    // Continue is selectable, and highlighted, exactly when the list counts an occupied slot;
    // otherwise the highlight goes to new game.
    void InitializeSelectMenu(SaveFileList& saves);
    // The title menu: the highlight moved by keys or touch, decide acted on.
    void UpdateInput(const Controls& controls);
    // The save list with the slot preview.
    void showLoadMenu();
    // The options window.
    void showConfig();
    // The item whose text box holds the point, by the painter's last layout; -1 for none.
    int touchedItem(BrisalMath::Vector2 at) const;

    // ---- Fields ----

    GameMain* owner;
    Common::Catalog* catalog;
    const Common::Rom::GameSettings::TitleScreen* title = nullptr;
    TitleDrawer titleDrawer;
    std::unique_ptr<SaveFileList> list;
    std::unique_ptr<SaveDataDetail> detail;
    float screenAlpha = 255;
    std::int32_t selectedSaveIndex = 0;
    std::unique_ptr<ConfigWindow> config;
    bool isVisibleLoadingText = false;
    State state = State::FADEIN;

private:
    // The three windows on the current pause menu's parameters, at their places.
    void placeWindows();
    // The fade to black, then the hand-over to the field (a load or a new game).
    void fadeOutTo(float dt, bool load);
    void playSe(int id) const;
    // The settings used when the game has none.
    Common::Rom::GameSettings::TitleScreen defaultTitle;
};

} // namespace Morva::Engine
