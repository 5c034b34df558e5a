#pragma once
// The field's pause menu: the command list with the party panel and the detail line, and the
// item, skill, equipment, status, save, options and exit screens made of framed windows that
// it creates once at fixed places, updates and draws every frame, and moves between by one
// state machine. While it is open it holds every runner and one lock of the player's control;
// every way out gives both back. A script's save command opens it directly at its save screen.
// The title builds its save and option windows on the same parameter set (getMenuParamSet).
//
// The state is one value for the whole process (other parts read it: the on-screen controller,
// the player step, the paged list's touch test). Main thread only.
//
// Sections: states and constants; life; opening and closing; the detail line and the faces;
// the item and skill rules; fields.
#include "data/gamedata/Party.h"
#include "ui/CommonWindow.h"
#include "ui/FieldWindowOwner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common {
class Catalog;
namespace Rom {
class GameSettings;
class Skill;
} // namespace Rom
namespace Resource {
class Character;
class Window;
} // namespace Resource
} // namespace Morva::Common

namespace Morva::Engine {

class AskWindow;
class ConfigWindow;
class DetailWindow;
class EquipItemList;
class EquipWindow;
class HintDisplay;
class ItemList;
class ItemNumWindow;
class MainMenu;
class MapCharacter;
class MapScene;
class SaveDataDetail;
class SaveFileList;
class SkillList;
class StatusDigest;
class StatusWindow;

class MenuController {
public:
    using Party = Common::GameData::Party;
    using Hero = Common::GameData::Hero;
    using ImageInstance = CommonWindow::ImageInstance;

    // ---- States and constants ----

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

    static constexpr int BORDER_WIDTH = 2;
    static constexpr int WINDOW_POS_X = 12;
    static constexpr int WINDOW_POS_Y = 16;
    static constexpr int MAINMENU_POS_X = 60;
    static constexpr int MAINMENU_POS_Y = 40;
    static constexpr int MAINMENU_WIDTH = 208;
    static constexpr int MAINMENU_HEIGHT = 440;
    static constexpr int LEFT_WINDOW_WIDTH = 312;
    static constexpr int RIGHT_MAINWINDOW_POS_X = 322;
    static constexpr int RIGHT_MAINWINDOW_POS_Y = 80;
    static constexpr int RIGHT_MAINWINDOW_WIDTH = 624;
    static constexpr int RIGHT_MAINWINDOW_HEIGHT = 422;
    static constexpr int RIGHT_SUBWINDOW_HEIGHT = 66;
    static constexpr int RIGHT_WINDOW_TOTALHEIGHT = 486;
    static constexpr int WINDOW_TOTALWIDTH = 936;
    static constexpr int ASKWINDOW_WIDTH = 640;
    static constexpr int ASKWINDOW_HEIGHT = 160;

    // ---- Life ----

    // parent: the field scene that owns the menu (not owned). No window exists before Initialize.
    explicit MenuController(MapScene* parent);
    ~MenuController();
    MenuController(const MenuController&) = delete;
    MenuController& operator=(const MenuController&) = delete;

    // Builds the parameter set (frame, selection and unselected-box skins with their loaded
    // images; none of them owned, each may be null) and every window at its place, loads the party
    // faces and the equipment-effect character. scrollRes is not kept.
    void Initialize(Common::Resource::Window* winRes, int winImgId, Common::Resource::Window* selRes,
                    int selImgId, Common::Resource::Window* unselRes, int unselImgId,
                    Common::Resource::Character* scrollRes);
    // One frame: every window's animation and input, then the current state's step. Nothing
    // before Initialize.
    void Update();
    // The windows, hidden ones drawing nothing. The button-guide strip is never drawn.
    void Draw();
    // Releases the equipment-effect character, the party faces and the save preview's faces.
    void Reset();

    // ---- Opening and closing ----

    // Opens the menu at the main menu: locks the player, holds every runner, builds the icon
    // dictionaries and plays the item sound. Nothing while it is open or before Initialize.
    void Show();
    // Opens the menu directly at the save-slot list for a script's save command; its cancel
    // closes the whole menu. Nothing while it is open or before Initialize.
    void ShowSaveScreen();
    // The main menu is in its closing animation: the field does not reopen the menu then.
    bool IsClosing() const;
    // True while the shared state is not HIDE.
    bool isVisible() const { return state != State::HIDE; }
    // The main screen: the command list, the party panel (no choice) and the detail line.
    void goToMain();
    // Closes the menu from any screen: gives back the lock and the runners it holds, hides every
    // menu window, empties the icon dictionaries; the state becomes HIDE.
    void goToClose();

    // ---- The detail line and the faces ----

    // The current map's name on the left; money and play time on two lines on the right.
    void SetMenuWindowDefaultDetailText();
    void SetMenuWindowDetailText(const std::string& leftText, const std::optional<std::string>& rightText);
    // Reloads the game party's faces into res.partyChars.
    void RefreshPartyChr();
    // One image per member of party (its normal face, or id -1 when its face GUID names no face),
    // loaded before the old images are released, so a face that stays is never reloaded.
    static std::vector<ImageInstance> RefreshPartyChr(const Party& party,
                                                      std::vector<ImageInstance>& imageInstances);
    // Releases every image of the list (ids above 0) and empties it.
    static void UnloadPartyFaces(std::vector<ImageInstance>& imageInstances);

    // ---- The item and skill rules (on the game's party, with the menu's sounds) ----

    // Uses one copy of the entry on the member at index target; true when the item was used.
    bool UseItem(int target, Party::ItemStack& itemStack);
    // The user casts the skill on the member at index target, or on every selectable member
    // when the party panel chooses the whole party.
    void UseSkill(Hero& user, int target, const Common::Rom::Skill& skill);
    bool canUseSkillEffect(const Hero* user, const Hero& hero, const Common::Rom::Skill& skill) const;
    bool SkillEffect(const Hero* user, Hero& hero, const Common::Rom::Skill& skill);

    // ---- Fields ----

    MapScene* parent;
    // The menu windows' owner chain (sounds, cursor option): the field scene's game.
    FieldWindowOwner windowOwner;
    // The game settings record (the catalog's); none before Initialize or without settings.
    Common::Rom::GameSettings* gs = nullptr;
    // The parameter set shared by every menu window; GameMain::getMenuParamSet returns it.
    CommonWindow::ParamSet res;

    std::unique_ptr<MainMenu> mainMenu;
    std::unique_ptr<ItemList> itemList;
    std::unique_ptr<DetailWindow> detail;
    std::unique_ptr<StatusDigest> digest;
    std::unique_ptr<ItemNumWindow> itemNum;
    std::unique_ptr<SkillList> skillList;
    std::unique_ptr<EquipWindow> equip;
    std::unique_ptr<EquipItemList> equipItem;
    std::unique_ptr<StatusWindow> status;
    std::unique_ptr<HintDisplay> hint;
    std::unique_ptr<SaveFileList> saveList;
    std::unique_ptr<SaveDataDetail> save;
    std::unique_ptr<AskWindow> ask;
    std::unique_ptr<ConfigWindow> config;

private:
    // The game's party and system data; none without a game state.
    Party* gameParty() const;
    Common::GameData::SystemData* gameSystem() const;
    Common::Catalog* gameCatalog() const;
    void playSe(int LoadedSe::*which) const;
    // Asks the advertisement policy for an interstitial; never throws into the menu.
    void showInterstitial();
    // One lock and every runner held while the menu is open; released once.
    void holdField();
    void releaseField();
    // The screens list the party of this menu's game (not whichever game runs the process).
    void showsParty(Party* party);
    void hideMainScreen();
    void clearIconDictionaries();

    // One function per state; Update dispatches to them.
    void updateMain();
    void updateItem();
    void updateItemTarget();
    void updateSkill();
    void updateSkillList();
    void updateSkillTarget();
    void updateEquip();
    void updateEquipList();
    void updateEquipItemList();
    void updateStatus();
    void updateStatusList();
    void updateSave();
    void updateAskSave();
    void updateExit();
    void updateConfig();
    // The member the party panel chose (with the decide sound, the main menu hidden), or -1;
    // its cancel goes back to the main menu.
    int chosenMember();
    void backFromMemberChoice();
    // The equipment exchange of the chosen candidate into the slot under the equipment window's
    // cursor; refused with the cancel sound and a toast when the removed item has no room.
    void exchangeEquipment();
    // The party panel's choice rules for the skill about to be used.
    void applySkillTargetRules(const Common::Rom::Skill& skill);
    // The member at index of the game's party; none outside it.
    Hero* memberAt(int index) const;

    // The equipment-effect character (never drawn).
    std::unique_ptr<MapCharacter> detailChr;
    // The menu holds the field's lock and runners: set when it opens, cleared when it closes.
    bool holdsField = false;
};

} // namespace Morva::Engine
