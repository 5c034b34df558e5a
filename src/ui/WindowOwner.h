#pragma once
// What a window asks of the game that owns it, behind two small interfaces so that windows run
// without a field scene (tests make a fake). Menu windows reach their owner through their
// parameter set (`ParamSet::owner`, the pause menu controller); the field's event windows reach
// the field scene (`FieldWindowOwner` answers for a `MapScene`). Main thread only.
#include "data/gamedata/SystemData.h"
#include "game/GameMain.h"

#include <string>

namespace Morva::Engine {

class WindowDrawer;

// The owner chain of the menu windows: the system sounds and the cursor-memory option.
class WindowOwner {
public:
    using CursorPosition = Common::GameData::SystemData::CursorPosition;

    virtual ~WindowOwner() = default;

    // The ids of the loaded system sound effects (-1 where the game has none).
    virtual const LoadedSe& windowSe() const = 0;
    // The player's cursor-memory option.
    virtual CursorPosition windowCursorPosition() const = 0;
    // Plays one of the system sounds with pan 0, volume 1 and tempo 1; an id that is not loaded
    // plays nothing.
    virtual void playWindowSe(int id) const;
    // The game main object behind the owner (saves, options, the current scene); null when the
    // owner stands for none, as a test's fake does.
    virtual GameMain* windowGame() const { return nullptr; }
};

// What the field's message, choices, money and toast windows ask of the field scene.
class EventWindowOwner : public WindowOwner {
public:
    using MessageSpeed = Common::GameData::SystemData::MessageSpeed;

    // The player's message-speed option.
    virtual MessageSpeed windowMessageSpeed() const = 0;
    // The text with its placeholders replaced from the game state.
    virtual std::string windowReplaceFormat(const std::string& text) const = 0;
    // The party's money, and the glossary's name of the currency.
    virtual int windowMoney() const = 0;
    virtual std::string windowMoneyName() const = 0;
    // The pause menu's skin of unselected item boxes; null when there is none.
    virtual const WindowDrawer* windowUnselectedBox() const = 0;
    // Adds and removes one lock of the player's control (a counter).
    virtual void windowLockControl() = 0;
    virtual void windowUnlockControl() = 0;
    // Closes a message window that was kept open for the choices.
    virtual void windowCloseMessage() = 0;
};

} // namespace Morva::Engine
