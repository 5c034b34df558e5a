#pragma once
// The plain battle screen: what a battle shows before it has its 2D screen or its 3D stage. It
// draws the heroes' status panels, the message line (and the target prompt), the command menu of
// the hero choosing and the skill and item lists, in the places and with the window skins the
// 2D screen uses, and it keeps the target cursor; it shows no monsters, faces, effects, damage
// numbers or fades (those end at once). The result screen that goes with it is the plain one of
// BattleResultHooks, which ends as soon as it starts. Main thread only.
//
// Sections: life; per battle; per frame; windows; layout.
#include "battle/BattleStatusWindowDrawer.h"
#include "battle/HeadlessBattleViewer.h"
#include "battle/CommandTargetSelecter.h"
#include "host/Blinker.h"
#include "host/TextDrawer.h"
#include "ui/ChoiceWindowDrawer.h"
#include "ui/WindowDrawer.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Resource {
class Window;
}

namespace Morva::Engine {

class GameMain;

class PlainBattleViewer : public HeadlessBattleViewer {
public:
    using Vector2 = BrisalMath::Vector2;

    static constexpr Vector2 StatusWindowSize{192, 72};
    static constexpr Vector2 MessageWindowPosition{192, 8};
    static constexpr Vector2 MessageWindowSize{576, 54};
    static constexpr Vector2 ListWindowPosition{175, 10};
    static constexpr Vector2 ListWindowSize{625, 500};
    static constexpr float CommandWindowWidth = 230;
    // The command menu's height, and its height with more than five entries.
    static constexpr float CommandWindowHeight = 260;
    static constexpr float CommandWindowTallHeight = 310;

    // ---- Life ----

    // game: the system sounds and the battle type (not owned; null for none).
    explicit PlainBattleViewer(GameMain* game);
    ~PlainBattleViewer() override;

    // ---- Per battle ----

    // Each hero's status panel place: (0, 198), (768, 198), (0, 468), (768, 468); its effect
    // and damage-text point at the panel's middle. The monsters take their formation spots (and
    // damage-text points there). The window shown is none, the message empty.
    void BattleStart(const Players& playerData, const Monsters& enemyMonsterData) override;
    // The window skins by name ("battle_message", "battle_command", "battle_skilllist",
    // "battle_selected", "battle_unselected"; a missing one draws nothing), the panel frame and
    // painter, the three lists with their glossary texts, and the target cursor bound to the game.
    void LoadResourceData(Common::Catalog* catalog, const Common::Rom::GameSettings* gameSettings) override;
    void ReleaseResourceData() override;

    // ---- Per frame ----

    // Advances the highlight and cursor blinkers.
    void Update(const Players& playerData, const Monsters& enemyMonsterData) override;
    // The heroes' panels, then the window shown.
    void Draw(const Players& playerData, const Monsters& enemyMonsterData) override;

    // ---- Windows ----

    ChoiceWindowDrawer* BattleCommandChoiceWindowDrawer() override { return commandWindow.get(); }
    ChoiceWindowDrawer* SkillSelectWindowDrawer() override { return skillWindow.get(); }
    ChoiceWindowDrawer* ItemSelectWindowDrawer() override { return itemWindow.get(); }

    // ---- Layout ----

    // The status panel of hero i (0 .. 3) of the battle.
    static Vector2 statusWindowPosition(int i);
    // The command menu's size for its number of entries.
    static Vector2 commandWindowSize(int itemCount);

    GameMain* game;
    TextDrawer textDrawer{1};
    WindowDrawer windowDrawer;
    CommandTargetSelecter commandTargetSelector;
    std::unique_ptr<ChoiceWindowDrawer> commandWindow;
    std::unique_ptr<ChoiceWindowDrawer> skillWindow;
    std::unique_ptr<ChoiceWindowDrawer> itemWindow;
    std::unique_ptr<BattleStatusWindowDrawer> battleStatusWindowDrawer;
    // The picked hero's panel blinks in this colour.
    Blinker blinker;
    Blinker choiceWindowCursolColor;

private:
    // The skin of that name from the catalog with its own load of its image; no skin when absent.
    WindowDrawer skinNamed(const std::string& name);

    Common::Catalog* catalog = nullptr;
    bool resourcesLoaded = false;
    std::unique_ptr<Common::Resource::Window> statusFrameSkin;
    // Every image this viewer loaded, one entry per load, released by ReleaseResourceData.
    std::vector<int> loadedImages;
};

} // namespace Morva::Engine
