#pragma once
// The field's pause menu, as far as the game main object and the on-screen controller use it
// today: whether it is open, closing it, and the window parameters its windows (and the title's
// windows) share. The menu itself does not open yet.
#include "ui/CommonWindow.h"
#include "ui/FieldWindowOwner.h"

#include <cstdint>
#include <memory>

namespace Morva::Engine {

class MapScene;

class MenuController {
public:
    enum class State : std::int32_t {
        HIDE = 0,
        MAIN = 1,
        ITEM = 2,
        ITEMTARGET = 3,
        SKILL = 4,
        SKILLLIST = 5,
        SKILLTARGET = 6,
        EQUIP = 7,
        EQUIPLIST = 8,
        EQUIPITEMLIST = 9,
        STATUS = 10,
        STATUSLIST = 11,
        SAVE = 12,
        SAVE_DIRECT = 13,
        ASKSAVE = 14,
        ASKSAVE_DIRECT = 15,
        LOAD = 16,
        EXIT = 17,
        CONFIG = 18
    };

    // The menu's state, shared by every menu controller: anything but HIDE means it is open.
    static inline State state = State::HIDE;

    // parent: the field scene that owns the menu (not owned).
    explicit MenuController(MapScene* parent) : parent(parent), windowOwner(parent) {
        res.textDrawer = std::make_shared<TextDrawer>(1);
        res.owner = &windowOwner;
    }
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    // True while the shared state is not HIDE.
    bool isVisible() const { return state != State::HIDE; }
    // Opens the menu at its main screen: it holds every runner and locks the player's control
    // until it closes. (The menu's screens come later: this stand-in only opens and closes.)
    void Show();
    // The stand-in's frame: cancel, in a frame after the one that opened it, closes it.
    void Update();
    // Closes the menu: the state becomes HIDE, releasing the runners and the lock it took.
    void goToClose();
    // Reloads the party's faces (the menu's screens fill it in; nothing to reload before them).
    void RefreshPartyChr() {}

    MapScene* parent;
    // The menu windows' owner chain (sounds, cursor option): the field scene's game.
    FieldWindowOwner windowOwner;
    // The parameter set shared by every menu window; GameMain::getMenuParamSet returns it.
    CommonWindow::ParamSet res;

private:
    // The menu holds the field's lock and exclusivity while it is open from Show.
    bool holdsField = false;
    bool openedThisFrame = false;
};

} // namespace Morva::Engine
