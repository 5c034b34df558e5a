#pragma once
// The field scene as its windows' owner: the game main object's system sounds, options, game
// state and text placeholders, the pause menu's skins and the field's control lock. The one place
// where the windows read the field scene; without a field scene (or its game main object) every
// answer is the blank one and the locks change nothing.
#include "ui/WindowOwner.h"

namespace Morva::Engine {

class MapScene;

class FieldWindowOwner : public EventWindowOwner {
public:
    // parent: not owned; may be null.
    explicit FieldWindowOwner(MapScene* parent) : parent(parent) {}

    const LoadedSe& windowSe() const override;
    CursorPosition windowCursorPosition() const override;
    MessageSpeed windowMessageSpeed() const override;
    std::string windowReplaceFormat(const std::string& text) const override;
    int windowMoney() const override;
    std::string windowMoneyName() const override;
    const WindowDrawer* windowUnselectedBox() const override;
    void windowLockControl() override;
    void windowUnlockControl() override;
    void windowCloseMessage() override;
    GameMain* windowGame() const override { return game(); }

    MapScene* parent;

private:
    GameMain* game() const;
};

} // namespace Morva::Engine
