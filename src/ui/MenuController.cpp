/*
 * Owns the pause menu's windows and the parameter set they share, and steers them by one state.
 * Initialize fills the set and places the windows; Show takes hold of the field, hands the current
 * party to the windows and opens the main screen. Update then advances the windows and passes
 * control to the handler of the current state. goToClose may be called from any state: it releases
 * the field, hides the windows and drops the icon sheets that Show loaded.
 */
#include "ui/MenuController.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Character.h"
#include "data/resource/Face.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "host/Graphics.h"
#include "platform/Log.h"
#include "publisher/GameAdManager.h"
#include "ui/ConfigWindow.h"
#include "ui/DetailWindow.h"
#include "ui/EquipItemList.h"
#include "ui/EquipWindow.h"
#include "ui/FieldEffects.h"
#include "ui/HintDisplay.h"
#include "ui/ItemList.h"
#include "ui/ItemNumWindow.h"
#include "ui/MainMenu.h"
#include "ui/SaveDataDetail.h"
#include "ui/SaveFileList.h"
#include "ui/SelectWindow.h"
#include "ui/SkillList.h"
#include "ui/StatusDigest.h"
#include "ui/StatusWindow.h"

#include <exception>
#include <initializer_list>

namespace Morva::Engine {

namespace {

// The page-mark sheet every paged menu list shares.
constexpr const char* PAGE_ICONS_PATH = "./res/system/page_icons.png";

// Creates the window on the first call and reuses the object afterwards, so a repeated Initialize
// lays it out anew without invalidating pointers to it.
template <class W>
W& place(std::unique_ptr<W>& window, CommonWindow::ParamSet* res, int x, int y, int w, int h) {
    if (!window) window = std::make_unique<W>();
    window->Initialize(res, x, y, w, h);
    return *window;
}

} // namespace

// The windows and the hint are given the address of res, and res holds that of windowOwner, so
// this object must stay at one address for as long as they live.
MenuController::MenuController(MapScene* parent) : parent(parent), windowOwner(parent) {
    res.textDrawer = std::make_shared<TextDrawer>(1);
    res.owner = &windowOwner;
}

// Defined here, where the window headers are included, because unique_ptr needs the complete type
// to delete what it owns.
MenuController::~MenuController() = default;

// ---- Life ----

void MenuController::Initialize(Common::Resource::Window* winRes, int winImgId,
                                Common::Resource::Window* selRes, int selImgId,
                                Common::Resource::Window* unselRes, int unselImgId,
                                Common::Resource::Character* /*scrollRes*/) {
    Common::Catalog* catalog = parent && parent->owner ? parent->owner->catalog : nullptr;
    // Without a catalog the settings stay null, and the windows are still built; texts taken from
    // the glossary are then missing.
    gs = catalog ? catalog->getGameSettings() : nullptr;
    res.gs = gs;
    res.owner = &windowOwner;
    res.window = WindowDrawer(winRes, winImgId);
    res.unselBox = WindowDrawer(unselRes, unselImgId);
    res.selBox = WindowDrawer(selRes, selImgId);
    res.textDrawer = std::make_shared<TextDrawer>(1);
    res.pageImgId = Graphics::LoadImage(PAGE_ICONS_PATH, 0, 0);
    // Loads the faces of the party as it is now; with no party yet, the list is left as it was.
    RefreshPartyChr();
    detailChr = std::make_unique<MapCharacter>();
    if (gs && catalog)
        if (auto* icon = catalog->getItemFromGuid<Common::Resource::Character>(gs->equipEffectIcon))
            detailChr->ChangeGraphic(icon, nullptr);
    res.detailChr = detailChr.get();
    hint = std::make_unique<HintDisplay>(&res);

    // Window centres: each window's corner constants plus half its size.
    constexpr int RIGHT_X = RIGHT_MAINWINDOW_POS_X + RIGHT_MAINWINDOW_WIDTH / 2;
    constexpr int RIGHT_Y = RIGHT_MAINWINDOW_POS_Y + RIGHT_MAINWINDOW_HEIGHT / 2;
    constexpr int LEFT_X = WINDOW_POS_X + LEFT_WINDOW_WIDTH / 2;
    constexpr int TALL_Y = WINDOW_POS_Y + RIGHT_WINDOW_TOTALHEIGHT / 2;
    constexpr int W = RIGHT_MAINWINDOW_WIDTH, H = RIGHT_MAINWINDOW_HEIGHT, TALL = RIGHT_WINDOW_TOTALHEIGHT;
    place(mainMenu, &res, MAINMENU_POS_X + MAINMENU_WIDTH / 2, MAINMENU_POS_Y + MAINMENU_HEIGHT / 2,
          MAINMENU_WIDTH, MAINMENU_HEIGHT);
    // Asked at each Show of the main menu, so the row follows the current save permission. Without
    // system data saving counts as allowed.
    mainMenu->saveAvailable = [this] {
        const Common::GameData::SystemData* system = gameSystem();
        return !system || system->saveAvailable;
    };
    place(itemList, &res, RIGHT_X, RIGHT_Y, W, H);
    place(detail, &res, RIGHT_X, WINDOW_POS_Y + RIGHT_SUBWINDOW_HEIGHT / 2, W, RIGHT_SUBWINDOW_HEIGHT);
    place(digest, &res, RIGHT_X, RIGHT_Y, W, H);
    place(itemNum, &res, LEFT_X, TALL_Y, LEFT_WINDOW_WIDTH, TALL);
    place(skillList, &res, RIGHT_X, RIGHT_Y, W, H);
    place(equip, &res, RIGHT_X, RIGHT_Y, W, H);
    place(equipItem, &res, RIGHT_X, RIGHT_Y, W, H);
    place(status, &res, RIGHT_X, RIGHT_MAINWINDOW_POS_Y + TALL / 2, W, TALL);
    status->CreateDic();
    place(saveList, &res, LEFT_X, TALL_Y, LEFT_WINDOW_WIDTH, TALL);
    place(save, &res, RIGHT_X, TALL_Y, W, TALL);
    place(config, &res, WINDOW_POS_X + WINDOW_TOTALWIDTH / 2, TALL_Y, WINDOW_TOTALWIDTH, TALL);
    place(ask, &res, Graphics::ScreenWidth() / 2, Graphics::ScreenHeight() / 2, ASKWINDOW_WIDTH,
          ASKWINDOW_HEIGHT);
}

void MenuController::Update() {
    // The main menu stands for all the windows: Initialize creates them together, so before it
    // there is nothing to update.
    if (!mainMenu) return;
    // All windows advance whatever the state is, and they do so before the handler below, which
    // thus sees a decision in the frame it was made.
    mainMenu->Update();
    itemList->Update();
    detail->Update();
    digest->Update();
    itemNum->Update();
    skillList->Update();
    equip->Update();
    equipItem->Update();
    status->Update();
    hint->Update();
    saveList->Update();
    save->Update();
    ask->Update();
    config->Update();

    switch (state) {
    case State::HIDE:
    case State::LOAD:
        break;
    case State::MAIN:
        updateMain();
        break;
    case State::ITEM:
        updateItem();
        break;
    case State::ITEMTARGET:
        updateItemTarget();
        break;
    case State::SKILL:
        updateSkill();
        break;
    case State::SKILLLIST:
        updateSkillList();
        break;
    case State::SKILLTARGET:
        updateSkillTarget();
        break;
    case State::EQUIP:
        updateEquip();
        break;
    case State::EQUIPLIST:
        updateEquipList();
        break;
    case State::EQUIPITEMLIST:
        updateEquipItemList();
        break;
    case State::STATUS:
        updateStatus();
        break;
    case State::STATUSLIST:
        updateStatusList();
        break;
    // The SAVE_DIRECT state belongs to the save screen that ShowSaveScreen opens without the main
    // menu; both ways in share one handler.
    case State::SAVE:
    case State::SAVE_DIRECT:
        updateSave();
        break;
    case State::ASKSAVE:
    case State::ASKSAVE_DIRECT:
        updateAskSave();
        break;
    case State::EXIT:
        updateExit();
        break;
    case State::CONFIG:
        updateConfig();
        break;
    }
}

// Later windows cover earlier ones, so the question stands above the lists and the save windows,
// with the options window last.
void MenuController::Draw() {
    if (!mainMenu) return;
    mainMenu->Draw();
    itemList->Draw();
    detail->Draw();
    digest->Draw();
    itemNum->Draw();
    skillList->Draw();
    equip->Draw();
    equipItem->Draw();
    status->Draw();
    save->Draw();
    saveList->Draw();
    ask->Draw();
    config->Draw();
}

// The null tests let this run before Initialize has created anything. The face images are unloaded
// and their list emptied, so RefreshPartyChr has to fill it again before faces can be drawn.
void MenuController::Reset() {
    if (detailChr) detailChr->Reset(false);
    UnloadPartyFaces(res.partyChars);
    if (save) save->releaseFaces();
}

// ---- Opening and closing ----

void MenuController::holdField() {
    // holdsField makes the lock single: a second call while it is held does nothing, so one
    // releaseField is enough to undo it.
    if (!parent || holdsField) return;
    parent->LockControl();
    parent->ExclusionAllEvents();
    holdsField = true;
}

void MenuController::releaseField() {
    if (!parent || !holdsField) return;
    // Undoes both steps of holdField, and does so just when this menu took them, which keeps locks
    // held by others untouched.
    parent->UnlockControl();
    parent->ExclusionAllEvents(nullptr, false);
    holdsField = false;
}

void MenuController::Show() {
    // An open menu is left alone, so its state is not thrown back to the main screen and its
    // sheets are not loaded twice.
    if (!mainMenu || isVisible()) return;
    holdField();
    // The party is handed over at each opening, because the game's party may be a different object
    // from the one the windows last showed.
    showsParty(gameParty());
    if (Party* party = gameParty()) {
        // The sheets are loaded before goToMain and kept while the menu moves between its screens;
        // goToClose clears them again.
        itemList->CreateDic(party->items);
        itemList->CreateDic(party->members);
        skillList->CreateDic(party->members);
    }
    status->CreateDic();
    goToMain();
    hint->Show(HintDisplay::HintType::DEFAULT);
    playSe(&LoadedSe::item);
}

void MenuController::ShowSaveScreen() {
    if (!mainMenu || isVisible()) return;
    holdField();
    // This state is set instead of going through goToMain, so the main menu, the digest and the
    // detail line stay hidden.
    state = State::SAVE_DIRECT;
    save->Show();
    saveList->Show();
    playSe(&LoadedSe::item);
}

void MenuController::showsParty(Party* party) {
    itemList->party = party;
    digest->party = party;
    skillList->party = party;
    equip->party = party;
    equipItem->party = party;
    status->party = party;
}

bool MenuController::IsClosing() const {
    // goToClose sets the state to HIDE at once, so the state cannot tell a menu that is still
    // closing; the main menu's window state can.
    return mainMenu && mainMenu->windowState == CommonWindow::WindowState::CLOSING_WINDOW;
}

void MenuController::goToMain() {
    state = State::MAIN;
    mainMenu->Show();
    digest->Show();
    // On the main screen the digest just shows the party, and the cursor belongs to the main menu.
    digest->selectable = false;
    detail->Show();
}

void MenuController::hideMainScreen() {
    mainMenu->Hide();
    digest->Hide();
    hint->Hide();
    detail->Hide();
}

void MenuController::clearIconDictionaries() {
    itemList->ClearDic();
    skillList->ClearDic();
}

void MenuController::goToClose() {
    // The lock and the runners are given back only when this menu took them, so a close of a
    // menu that is not open (the field's reset, the return to the title) changes no one's lock.
    releaseField();
    if (mainMenu) {
        hideMainScreen();
        // Every other window is hidden without asking which state the menu was in, so a close from
        // deep inside a screen leaves none of them open.
        for (CommonWindow* window : std::initializer_list<CommonWindow*>{
                 itemList.get(), itemNum.get(), skillList.get(), equip.get(), equipItem.get(), status.get(),
                 saveList.get(), save.get(), ask.get(), config.get()})
            window->Hide();
        clearIconDictionaries();
    }
    state = State::HIDE;
}

// ---- The detail line and the faces ----

void MenuController::SetMenuWindowDetailText(const std::string& leftText,
                                             const std::optional<std::string>& rightText) {
    // The detail window is used without a null test, so Initialize must have run. An empty
    // optional means no right-hand text at all, unlike an empty string.
    detail->detail = leftText;
    detail->detail_right = rightText;
}

void MenuController::SetMenuWindowDefaultDetailText() {
    const std::string mapName = parent && parent->map ? parent->map->name : std::string();
    const Party* party = gameParty();
    const Common::GameData::SystemData* system = gameSystem();
    std::string right;
    if (gs) {
        const Common::Rom::Glossary& g = gs->glossary;
        // With the glossary texts "Money" and "G" and 120 owned, the first line reads "Money :
        // 120G", and the play time follows on the second. A missing party counts as 0 money, and
        // missing system data leaves the time blank.
        right = g.money + " : " + std::to_string(party ? party->GetMoney() : 0) + g.moneyName + "\n" +
                g.playTime + " " + (system ? system->GetPlayTime() : std::string());
    }
    SetMenuWindowDetailText(mapName, right);
}

void MenuController::RefreshPartyChr() {
    // The returned list replaces the one passed in, whose images the call has already unloaded.
    if (const Party* party = gameParty()) res.partyChars = RefreshPartyChr(*party, res.partyChars);
}

std::vector<MenuController::ImageInstance>
MenuController::RefreshPartyChr(const Party& party, std::vector<ImageInstance>& imageInstances) {
    // There is one entry per member even when a face is missing, so an entry's index stays equal
    // to the member's index.
    std::vector<ImageInstance> faces(party.members.size());
    for (std::size_t i = 0; i < faces.size(); ++i) {
        auto* face = party.catalog
                         ? party.catalog->getItemFromGuid<Common::Resource::Face>(party.getMemberFace(int(i)))
                         : nullptr;
        if (!face) continue;
        const std::string& path = face->getFacePath(Common::Resource::Face::FaceType::FACE_NORMAL);
        faces[i].ChangeGraphic(face, Graphics::LoadImage(path, 0, 0));
    }
    // Only now the old faces go: an image both lists hold keeps its texture.
    UnloadPartyFaces(imageInstances);
    return faces;
}

void MenuController::UnloadPartyFaces(std::vector<ImageInstance>& imageInstances) {
    // Ids of 0 and below are taken as no image, which skips them here. Emptying the list
    // afterwards keeps a second call from unloading the same images again.
    for (ImageInstance& face : imageInstances)
        if (face.imgId > 0) Graphics::UnloadImage(face.imgId);
    imageInstances.clear();
}

// ---- The item and skill rules ----

bool MenuController::UseItem(int target, Party::ItemStack& itemStack) {
    // The scope is built for each use, so the effect works on the game's current party and catalog
    // rather than on ones remembered from the opening.
    const FieldEffects::Scope scope{gameParty(), gameCatalog(), &windowOwner};
    return FieldEffects::UseItem(scope, target, itemStack);
}

void MenuController::UseSkill(Hero& user, int target, const Common::Rom::Skill& skill) {
    const FieldEffects::Scope scope{gameParty(), gameCatalog(), &windowOwner};
    // Who is affected comes from the digest's selection, so its flags must still be those of the
    // target choice when this is called.
    const FieldEffects::PartyTargets targets{digest->allSelect, digest->selectableStates};
    FieldEffects::UseSkill(scope, user, target, skill, targets);
}

bool MenuController::canUseSkillEffect(const Hero* user, const Hero& hero,
                                       const Common::Rom::Skill& skill) const {
    return FieldEffects::canUseSkillEffect(user, hero, skill);
}

bool MenuController::SkillEffect(const Hero* user, Hero& hero, const Common::Rom::Skill& skill) {
    return FieldEffects::SkillEffect(user, hero, skill);
}

// ---- The game ----

MenuController::Party* MenuController::gameParty() const {
    // Looked up along the chain at each call and null when any link is missing, as before a game
    // is started; callers have to test it.
    GameMain* game = parent ? parent->owner : nullptr;
    return game && game->data ? game->data->party.get() : nullptr;
}

Common::GameData::SystemData* MenuController::gameSystem() const {
    GameMain* game = parent ? parent->owner : nullptr;
    return game && game->data ? game->data->system.get() : nullptr;
}

Common::Catalog* MenuController::gameCatalog() const {
    return parent && parent->owner ? parent->owner->catalog : nullptr;
}

MenuController::Hero* MenuController::memberAt(int index) const {
    Party* party = gameParty();
    // The negative test comes before the cast, which would turn -1 into a huge index. With 4
    // members, 0 to 3 are accepted.
    if (!party || index < 0 || std::size_t(index) >= party->members.size()) return nullptr;
    return party->members[std::size_t(index)].get();
}

void MenuController::playSe(int LoadedSe::*which) const {
    // The caller names the sound as a member of LoadedSe, and the sound's id is read from the
    // owner's current set at the moment of playing.
    windowOwner.playWindowSe(windowOwner.windowSe().*which);
}

void MenuController::showInterstitial() {
    // The advertisement is the publisher's business: whatever it does, the menu goes on.
    try {
        com::varnok::playforge::GameAdManager::Instance().ShowInterstitial();
    } catch (const std::exception& e) {
        Platform::Log::error(std::string("menu: the interstitial failed: ") + e.what());
    } catch (...) {
        Platform::Log::error("menu: the interstitial failed");
    }
}

} // namespace Morva::Engine
