/*
 * Answers the windows' questions by following pointers from the map scene to its game main object
 * and on to the saved system data, the party and the catalog. Each link is tested on the way, and
 * a missing one gives the fallback value. Nothing is cached here, so an answer follows the scene's
 * state at the time of the call. The base owner's sound call is defined here too.
 */
#include "ui/FieldWindowOwner.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "field/MapScene.h"
#include "host/Audio.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"

namespace Morva::Engine {

namespace {
// Static storage lets windowSe return a reference that stays valid when there is no game main
// object.
constexpr LoadedSe kNoSounds{};
} // namespace

void WindowOwner::playWindowSe(int id) const {
    Audio::PlaySound(id, 0, 1, 1);
}

GameMain* FieldWindowOwner::game() const {
    return parent ? parent->owner : nullptr;
}

const LoadedSe& FieldWindowOwner::windowSe() const {
    return game() ? game()->se : kNoSounds;
}

FieldWindowOwner::CursorPosition FieldWindowOwner::windowCursorPosition() const {
    GameMain* g = game();
    return g && g->data && g->data->system ? g->data->system->cursorPosition : CursorPosition::KEEP;
}

FieldWindowOwner::MessageSpeed FieldWindowOwner::windowMessageSpeed() const {
    GameMain* g = game();
    return g && g->data && g->data->system ? g->data->system->messageSpeed : MessageSpeed::NORMAL;
}

std::string FieldWindowOwner::windowReplaceFormat(const std::string& text) const {
    return game() ? game()->replaceForFormat(text) : text;
}

int FieldWindowOwner::windowMoney() const {
    GameMain* g = game();
    return g && g->data && g->data->party ? g->data->party->GetMoney() : 0;
}

// The menu window's settings come first; the catalog is asked only when there is no menu window or
// its set has no settings.
std::string FieldWindowOwner::windowMoneyName() const {
    const Common::Rom::GameSettings* gs = parent && parent->menuWindow ? parent->menuWindow->res.gs : nullptr;
    if (!gs && game() && game()->catalog) gs = game()->catalog->getGameSettings();
    return gs ? gs->glossary.moneyName : std::string();
}

// The pointer leads into the menu window's own parameter set, so it must not be kept beyond that
// window's life.
const WindowDrawer* FieldWindowOwner::windowUnselectedBox() const {
    return parent && parent->menuWindow ? &parent->menuWindow->res.unselBox : nullptr;
}

void FieldWindowOwner::windowLockControl() {
    if (parent) parent->LockControl();
}

void FieldWindowOwner::windowUnlockControl() {
    if (parent) parent->UnlockControl();
}

void FieldWindowOwner::windowCloseMessage() {
    if (parent && parent->messageWindow) parent->messageWindow->Close();
}

} // namespace Morva::Engine
