#pragma once
// What the input services need to know of the game above them: which screen is up, the field's
// windows, locks and camera flags, and the game settings. The input layer cannot see the scenes
// or windows; the game main object answers these questions for it and hands itself to the key
// and touch services at start-up (Input::Initialize, Touch::Initialize). Main thread only.
namespace Morva::Common::Rom {
class GameSettings;
}

namespace Morva::Engine {

class GameSituation {
public:
    // The screens the on-screen controller tells apart.
    enum class Screen { Other, Logo, Title };

    // The field scene as the controller sees it.
    struct Field {
        // The field has its engine, and whether that shows the cursor.
        bool hasEngine = false;
        bool cursorVisible = false;
        // The choices or the message window is up.
        bool choicesOpen = false;
        bool messageOpen = false;
        bool isBattle = false;
        // Above 0 while something locks the player's control.
        int playerLocked = 0;
        // The player may not turn the camera / change its mode.
        bool mapFixCamera = false;
        bool mapFixCameraMode = false;
    };

    virtual ~GameSituation() = default;

    virtual Screen situationScreen() const = 0;
    // False while there is no field scene; `field` is left as it is then.
    virtual bool situationField(Field& field) const = 0;
    // The pause menu is open.
    virtual bool situationMenuOpen() const = 0;
    // The game settings; null without a catalog.
    virtual const Common::Rom::GameSettings* situationSettings() const = 0;
};

} // namespace Morva::Engine
