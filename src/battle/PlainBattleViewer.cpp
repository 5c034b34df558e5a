#include "battle/PlainBattleViewer.h"

#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/MonsterFormation.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/resource/Window.h"
#include "host/Graphics.h"

#include <algorithm>

namespace Morva::Engine {

namespace {

constexpr BrisalGfx::ColorValue White{255, 255, 255, 255};
constexpr BrisalGfx::ColorValue Black{0, 0, 0, 255};

} // namespace

// ---- Life ----

PlainBattleViewer::PlainBattleViewer(GameMain* game)
    : game(game), blinker(White, BrisalGfx::ColorValue{255, 255, 255, 0}, 20),
      choiceWindowCursolColor(White, BrisalGfx::ColorValue{255, 255, 255, 128}, 30) {}

PlainBattleViewer::~PlainBattleViewer() = default;

// ---- Per battle ----

void PlainBattleViewer::BattleStart(const Players& playerData, const Monsters& enemyMonsterData) {
    for (std::size_t i = 0; i < playerData.size(); ++i) {
        BattlePlayerData* hero = playerData[i];
        hero->statusWindowDrawPosition = statusWindowPosition(static_cast<int>(i));
        hero->EffectPosition = hero->DamageTextPosition =
            hero->statusWindowDrawPosition + StatusWindowSize / 2;
    }
    // The target cursor places the monsters by these spots, so each needs its own.
    MonsterFormation::arrange(enemyMonsterData);
    HeadlessBattleViewer::BattleStart(playerData, enemyMonsterData);
}

WindowDrawer PlainBattleViewer::skinNamed(const std::string& name) {
    auto* skin = catalog ? catalog->getItemFromName<Common::Resource::Window>(name) : nullptr;
    if (!skin) return WindowDrawer(nullptr, -1);
    const int image = Graphics::LoadImage(skin->path, 0, 0);
    loadedImages.push_back(image);
    return WindowDrawer(skin, image);
}

void PlainBattleViewer::LoadResourceData(Common::Catalog* catalogIn,
                                         const Common::Rom::GameSettings* gameSettings) {
    ReleaseResourceData();
    resourcesLoaded = true;
    catalog = catalogIn;
    const Common::Rom::Glossary* glossary = gameSettings ? &gameSettings->glossary : nullptr;
    const bool classic =
        !gameSettings || gameSettings->battleType == Common::Rom::GameSettings::BattleType::CLASSIC;

    windowDrawer = skinNamed("battle_message");

    const int frameImage = Graphics::LoadImage("./res/battle/battle_status_bg.png", 0, 0);
    loadedImages.push_back(frameImage);
    statusFrameSkin = std::make_unique<Common::Resource::Window>();
    battleStatusWindowDrawer =
        std::make_unique<BattleStatusWindowDrawer>(WindowDrawer(statusFrameSkin.get(), frameImage));
    if (glossary) {
        battleStatusWindowDrawer->HPLabelText = glossary->hp;
        battleStatusWindowDrawer->MPLabelText = glossary->mp;
    }

    commandTargetSelector.bind(game, nullptr);
    textDrawer = TextDrawer(1);

    skillWindow =
        std::make_unique<ChoiceWindowDrawer>(game, skinNamed("battle_skilllist"), textDrawer, 6, 2, 1);
    itemWindow =
        std::make_unique<ChoiceWindowDrawer>(game, skinNamed("battle_skilllist"), textDrawer, 6, 2, 1);
    skillWindow->CursorDrawer = skinNamed("battle_selected");
    itemWindow->CursorDrawer = skinNamed("battle_selected");

    commandWindow = std::make_unique<ChoiceWindowDrawer>(
        game, classic ? skinNamed("battle_command") : WindowDrawer(nullptr, -1), textDrawer, 5, 1, 0);
    commandWindow->CursorDrawer = skinNamed("battle_selected");
    commandWindow->EnableItemTextColor = classic ? Black : White;
    commandWindow->ItemTextScale = classic ? 0.9f : 0.75f;
    commandWindow->RowSpaceMarginPixel = 1;
    commandWindow->ChoiceItemIconPositionOffset = Vector2(8, 0);
    commandWindow->ChoiceItemTextPositionOffset = Vector2(40, 0);

    if (classic) commandWindow->ChoiceItemBackgroundDrawer = skinNamed("battle_unselected");
    skillWindow->ChoiceItemBackgroundDrawer = skinNamed("battle_unselected");
    itemWindow->ChoiceItemBackgroundDrawer = skinNamed("battle_unselected");

    for (ChoiceWindowDrawer* list : {skillWindow.get(), itemWindow.get()}) {
        list->RowSpaceMarginPixel = 1;
        list->ColumnSpaceMarginPixel = 4;
        list->IsDisplayPageIcon = true;
        list->ChoiceItemTextPositionOffset = Vector2(32, 0);
        list->TextAreaSize = Vector2(625, 75);
        list->WindowFrameThickness = 2;
        list->PageIconMarginPixel = 8;
        list->CancelButtonHeight = 48;
        if (glossary) list->CancelButtonText = glossary->battle_cancel;
    }
    if (glossary) {
        skillWindow->ItemNoneText = glossary->noSkill;
        itemWindow->ItemNoneText = glossary->noItem;
    }
    itemWindow->ChoiceItemNumberPositionOffset = Vector2(-8, 0);
    itemWindow->ItemTextScale = 0.9f;
}

void PlainBattleViewer::ReleaseResourceData() {
    if (!resourcesLoaded) return;
    resourcesLoaded = false;
    if (battleStatusWindowDrawer) battleStatusWindowDrawer->Release();
    for (ChoiceWindowDrawer* list : {commandWindow.get(), skillWindow.get(), itemWindow.get()})
        if (list) list->Release();
    for (int image : loadedImages)
        if (image >= 0) Graphics::UnloadImage(image);
    loadedImages.clear();
}

// ---- Per frame ----

void PlainBattleViewer::Update(const Players&, const Monsters&) {
    blinker.update();
    choiceWindowCursolColor.update();
}

void PlainBattleViewer::Draw(const Players& playerData, const Monsters&) {
    if (battleStatusWindowDrawer) {
        for (BattlePlayerData* hero : playerData) {
            BattleStatusWindowDrawer& panel = *battleStatusWindowDrawer;
            panel.PositiveEnhanceEffect = panel.NegativeEnhanceEffect = panel.StatusAilmentEffect = nullptr;
            if (displayWindow == WindowType::CommandTargetPlayerListWindow && hero->IsSelect)
                panel.Draw(hero->battleStatusData, hero->statusWindowDrawPosition, StatusWindowSize,
                           blinker.getColor());
            else
                panel.Draw(hero->battleStatusData, hero->statusWindowDrawPosition, StatusWindowSize,
                           hero->statusWindowState == BattlePlayerData::StatusWindowState::Active);
        }
    }

    switch (displayWindow) {
    case WindowType::MessageWindow:
    case WindowType::CommandTargetPlayerListWindow:
    case WindowType::CommandTargetMonsterListWindow:
        windowDrawer.Draw(MessageWindowPosition, MessageWindowSize, White);
        textDrawer.DrawString(displayMessageText, MessageWindowPosition, MessageWindowSize,
                              TextDrawer::HorizontalAlignment::Center, TextDrawer::VerticalAlignment::Center,
                              White, 1);
        break;
    case WindowType::PlayerCommandWindow:
        if (commandWindow) {
            commandWindow->CursorColor = choiceWindowCursolColor.getColor();
            commandWindow->Draw(CommandWindowBasePosition,
                                commandWindowSize(commandWindow->ChoiceItemCount()),
                                ChoiceWindowDrawer::HeaderStyle::None, ChoiceWindowDrawer::FooterStyle::None);
        }
        break;
    case WindowType::SkillListWindow:
    case WindowType::ItemListWindow:
        if (ChoiceWindowDrawer* list =
                displayWindow == WindowType::SkillListWindow ? skillWindow.get() : itemWindow.get()) {
            list->CursorColor = choiceWindowCursolColor.getColor();
            list->Draw(ListWindowPosition, ListWindowSize, ChoiceWindowDrawer::HeaderStyle::None,
                       ChoiceWindowDrawer::FooterStyle::InfoDescription);
        }
        break;
    case WindowType::None:
        break;
    }
}

// ---- Windows ----

// ---- Layout ----

PlainBattleViewer::Vector2 PlainBattleViewer::statusWindowPosition(int i) {
    const int w = Graphics::ScreenWidth(), h = Graphics::ScreenHeight();
    // A party has at most four heroes; any further one shares the last row.
    const int side = i % 2, row = std::min(i / 2, 1);
    return Vector2(static_cast<float>(w * side - side * static_cast<int>(StatusWindowSize.x)),
                   static_cast<float>(h / (2 - row) - static_cast<int>(StatusWindowSize.y)));
}

PlainBattleViewer::Vector2 PlainBattleViewer::commandWindowSize(int itemCount) {
    return Vector2(CommandWindowWidth, itemCount > 5 ? CommandWindowTallHeight : CommandWindowHeight);
}

} // namespace Morva::Engine
