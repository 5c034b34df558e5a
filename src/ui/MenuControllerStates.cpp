// The pause menu's state machine: one function per state, each reading the results of the
// windows it waits on in the frame they were produced and moving to the next screen.
#include "ui/MenuController.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "field/MapScene.h"
#include "host/Input.h"
#include "ui/ConfigWindow.h"
#include "ui/DetailWindow.h"
#include "ui/EquipItemList.h"
#include "ui/EquipWindow.h"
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

#include <map>

namespace Morva::Engine {

namespace {

using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;

// Any index outside the list counts as "not allowed", so a cursor of -1 or an empty list gives
// false rather than a bad read. The sign test comes first because a negative int would turn into a
// huge size_t.
bool flagAt(const std::vector<bool>& flags, int i) {
    return i >= 0 && std::size_t(i) < flags.size() && flags[std::size_t(i)];
}

// The image the dictionary holds for the icon's sheet; -1 when it holds none.
int iconImage(const std::map<Common::Guid, int>& dic, const Common::Resource::IconRef& icon) {
    // Looks up with find, so a sheet the dictionary lacks is not inserted; callers get -1 and
    // decide themselves whether to keep an older image.
    const auto it = dic.find(icon.guId);
    return it == dic.end() ? -1 : it->second;
}

// The item type a slot takes: both accessory slots take accessories.
ItemType slotType(int slot) {
    switch (slot) {
    case EquipWindow::WEAPON:
        return ItemType::WEAPON;
    case EquipWindow::SHIELD:
        return ItemType::SHIELD;
    case EquipWindow::HEAD:
        return ItemType::HEAD;
    case EquipWindow::ARMOR:
        return ItemType::ARMOR;
    // Everything that is not one of the four named slots falls here, which is how the two
    // accessory slots share one type.
    default:
        return ItemType::ACCESSORY;
    }
}

bool pressed(Input::KeyStates key) {
    return Input::KeyTest(Input::StateType::REPEAT, key);
}

// The primary pointer went down in this frame, at that canvas point.
bool pointerWentDown(BrisalMath::Vector2& at) {
    // The point is written only when the answer is true; on false the caller's vector keeps what
    // it held.
    InputCore* input = Input::instance();
    if (!input || !input->isTouchDown(0)) return false;
    at = input->getTouchPos(0);
    return true;
}

} // namespace

// The default detail line is written first, in every frame spent here, so money and play time stay
// current. A case below that needs another text, such as ITEM, overwrites it afterwards, so this
// call must stay ahead of the switch.
void MenuController::updateMain() {
    SetMenuWindowDefaultDetailText();
    const int r = mainMenu->result;
    // -1 means nothing was chosen yet. Each branch below either leaves this state or puts the
    // result back to -1; otherwise the same choice would run again in the next frame.
    if (r == -1) return;
    const Common::Rom::Glossary* g = gs ? &gs->glossary : nullptr;
    switch (r) {
    case -2:
        // The command list has played the cancel sound already.
        releaseField();
        // This way out closes step by step, whereas CLOSE below plays the cancel sound itself and
        // leaves the rest to goToClose. The state turns to HIDE last, once the field has its lock
        // back and the icon dictionaries are empty.
        hideMainScreen();
        clearIconDictionaries();
        state = State::HIDE;
        break;
    case MainMenu::ITEM:
        playSe(&LoadedSe::decide);
        // This lock is undone by updateItem when the item list is cancelled.
        mainMenu->Lock();
        digest->Hide();
        // updateItemTarget later reads this same result as the chosen member, so a value left from
        // an earlier choice must not survive until then.
        digest->result = -1;
        itemList->Show();
        SetMenuWindowDetailText("", std::nullopt);
        state = State::ITEM;
        break;
    case MainMenu::SKILL:
    case MainMenu::EQUIPMENT:
    case MainMenu::STATUS:
        playSe(&LoadedSe::decide);
        mainMenu->Lock();
        // chosenMember reads this result from the next frame on. A leftover 0 would choose the
        // first member at once, without any input.
        digest->result = -1;
        // Skill, equipment and status share one member choice on the party panel; only the
        // following state differs. backFromMemberChoice undoes these settings and the lock on the
        // main menu.
        digest->selectable = true;
        digest->showReturn = true;
        // Only a skill's user must be standing.
        if (r == MainMenu::SKILL) digest->disableDead = true;
        digest->Resize();
        detail->Hide();
        state = r == MainMenu::SKILL ? State::SKILL : r == MainMenu::EQUIPMENT ? State::EQUIP : State::STATUS;
        break;
    case MainMenu::SAVE:
        // Saving is refused only when system data exists and forbids it; without system data the
        // save screen opens. The refusal clears the result, so the cancel sound plays once and the
        // command list goes on.
        if (const Common::GameData::SystemData* system = gameSystem(); system && !system->saveAvailable) {
            playSe(&LoadedSe::cancel);
            mainMenu->result = -1;
            break;
        }
        playSe(&LoadedSe::decide);
        mainMenu->Hide();
        digest->Hide();
        save->Show();
        saveList->Show();
        detail->Hide();
        state = State::SAVE;
        break;
    case MainMenu::EXIT:
        playSe(&LoadedSe::decide);
        mainMenu->Lock();
        ask->setInfo(g ? g->askExitGame : "", g ? g->yes : "", g ? g->no : "");
        ask->selected = 1;
        ask->Show();
        state = State::EXIT;
        break;
    case MainMenu::CONFIG:
        playSe(&LoadedSe::decide);
        mainMenu->Hide();
        digest->Hide();
        config->Show();
        detail->Hide();
        state = State::CONFIG;
        break;
    case MainMenu::CLOSE:
        playSe(&LoadedSe::cancel);
        goToClose();
        break;
    default:
        // An unknown result is dropped, so the command list can deliver the next one.
        mainMenu->result = -1;
        break;
    }
}

// ---- Items ----

void MenuController::updateItem() {
    const int r = itemList->result;
    Item* item = itemList->selectedItem;
    if (r == -1) {
        // While nothing is chosen, the detail line follows the cursor, and it is blank when no
        // item is under it.
        detail->detail = item ? item->description : std::string();
        return;
    }
    if (r == -2) {
        mainMenu->Unlock();
        itemList->Hide();
        detail->Hide();
        goToMain();
        return;
    }
    Party* party = gameParty();
    const int index = itemList->selected;
    // The list's cursor is used directly as an index into the party's items, so the list must keep
    // the party's order. With 5 entries, 0 to 4 pass and 5 is refused; a refusal leaves the list
    // open.
    if (!item || !ItemList::GetUsableOnField(item) || !party || index < 0 ||
        std::size_t(index) >= party->items.size()) {
        playSe(&LoadedSe::cancel);
        itemList->result = -1;
        return;
    }
    playSe(&LoadedSe::decide);
    mainMenu->Hide();
    itemList->Hide();
    itemList->Unlock();
    itemNum->icon = item->icon;
    itemNum->imgId = iconImage(itemList->iconDic, item->icon);
    // The same info window also serves the skill and equipment screens, so a skill it may still
    // hold is cleared before it shows an item.
    itemNum->skill = nullptr;
    // The window keeps its own copy of the entry, and updateItemTarget hands that copy to UseItem,
    // not the element inside the party's list.
    itemNum->stack = party->items[std::size_t(index)];
    itemNum->Show();
    detail->Hide();
    digest->showReturn = true;
    digest->Show();
    // An item that carries a skill takes its choice rule from that skill: a target of PARTY_ALL or
    // ALL selects the whole panel, while a single-member target turns allSelect off. A skill
    // missing from the catalog leaves the flag as it is.
    if (item->type == ItemType::EXPENDABLE_WITH_SKILL && item->expendableWithSkill && gameCatalog())
        if (const auto* skill = gameCatalog()->getItemFromGuid<Skill>(item->expendableWithSkill->skill))
            digest->allSelect =
                skill->option.target == TargetType::PARTY_ALL || skill->option.target == TargetType::ALL;
    digest->selectable = true;
    state = State::ITEMTARGET;
}

void MenuController::updateItemTarget() {
    const int r = digest->result;
    // Cancelling goes back one step to the item list, not to the main menu.
    if (r == -2) {
        digest->showReturn = false;
        digest->Hide();
        detail->Show();
        itemList->Show();
        itemNum->Hide();
        mainMenu->Show();
        state = State::ITEM;
    } else if (r >= 0) {
        // The state does not change after a use, so the player can go on to use another copy on
        // the same or another member. Clearing the result limits one decision to one use; without
        // it the item would be used in every frame.
        if (itemNum->stack) UseItem(r, *itemNum->stack);
        digest->result = -1;
    }
}

// ---- Choosing a member ----

int MenuController::chosenMember() {
    const int r = digest->result;
    // On cancel this has already moved the state on through goToMain. The -1 returned next makes
    // the caller leave without setting a state of its own.
    if (r == -2) backFromMemberChoice();
    if (r < 0) return -1;
    playSe(&LoadedSe::decide);
    mainMenu->Hide();
    return r;
}

// Takes back what updateMain set up for the member choice: the panel's selectable and return flags
// and the main menu's lock. goToMain comes last and rebuilds the main screen.
void MenuController::backFromMemberChoice() {
    // The panel shrinks back to its place beside the main menu.
    digest->selectable = false;
    digest->showReturn = false;
    digest->Resize();
    mainMenu->Unlock();
    itemList->Hide();
    detail->Hide();
    goToMain();
}

// ---- Skills ----

void MenuController::updateSkill() {
    const int r = chosenMember();
    // -1 stands for both "still waiting" and "just cancelled". After a cancel the state is already
    // changed, so nothing below may run.
    if (r < 0) return;
    // This index names the caster from here on: applySkillTargetRules and updateSkillTarget both
    // read it back from the skill list.
    skillList->heroIndex = r;
    skillList->Show();
    detail->Show();
    itemNum->Show();
    // The info window only borrows the party panel, so the panel must stay alive as long as the
    // window may use this pointer.
    itemNum->status = digest.get();
    itemNum->statusIndex = r;
    digest->Hide();
    state = State::SKILLLIST;
}

void MenuController::updateSkillList() {
    const int r = skillList->result;
    Skill* skill = skillList->selectedItem;
    if (r == -2) {
        skillList->Hide();
        detail->Hide();
        itemNum->Hide();
        mainMenu->Show();
        digest->Show();
        // Back at the choice of the caster, the rule that updateMain set for this state applies
        // again.
        digest->disableDead = true;
        state = State::SKILL;
        return;
    }
    if (r == -1) {
        // The line is blank when the cursor is on the return entry, when there is no skill, or
        // when no settings supply the glossary.
        detail->detail = !skill || skillList->returnSelected != 0 || !gs
                             ? std::string()
                             : Common::Util::createSkillDescription(gs->glossary, *skill, false);
        return;
    }
    // The flags run parallel to the list and tell which skills may be chosen. A refused one keeps
    // the list open with its result cleared.
    if (!skill || !flagAt(skillList->flags, skillList->selected)) {
        playSe(&LoadedSe::cancel);
        skillList->result = -1;
        return;
    }
    playSe(&LoadedSe::decide);
    skillList->Hide();
    // From here the info window describes the skill, and updateSkillTarget takes the skill to cast
    // from it rather than from the hidden list.
    itemNum->icon = skill->icon;
    itemNum->imgId = iconImage(skillList->iconDic, skill->icon);
    itemNum->skill = skill;
    detail->Hide();
    digest->Show();
    applySkillTargetRules(*skill);
    digest->selectable = true;
    state = State::SKILLTARGET;
}

// Turns the skill's target type into two things on the panel: whether the choice covers everyone,
// and which members count. If member 2 casts a SELF skill, allSelect is true but only entry 2 is
// selectable, so the "whole" choice is the caster alone. With OTHERS, entry 2 is switched off and
// the rest keep their state. A plain single target leaves the entries alone and allSelect false.
void MenuController::applySkillTargetRules(const Skill& skill) {
    const TargetType t = skill.option.target;
    const int user = skillList->heroIndex;
    const bool self =
        t == TargetType::SELF || t == TargetType::SELF_ENEMY_ALL || t == TargetType::SELF_ENEMY_ONE;
    const bool others =
        t == TargetType::OTHERS || t == TargetType::OTHERS_ENEMY_ONE || t == TargetType::OTHERS_ALL;
    digest->allSelect = self || others || t == TargetType::PARTY_ALL ||
                        t == TargetType::PARTY_ALL_ENEMY_ONE || t == TargetType::ALL;
    // The panel's entries are a fixed array, so a caster index outside it must not be written.
    const bool userListed = user >= 0 && std::size_t(user) < digest->selectableStates.size();
    if (self) {
        digest->selectableStates.fill(false);
        if (userListed) digest->selectableStates[std::size_t(user)] = true;
    }
    if (others && userListed) digest->selectableStates[std::size_t(user)] = false;
}

// The cost is checked again in every frame because the screen stays open after a cast, and the
// caster may have less HP and MP for the next one.
void MenuController::updateSkillTarget() {
    Hero* user = memberAt(skillList->heroIndex);
    const Skill* skill = itemNum->skill;
    // Casting must leave the user standing: HP above the cost, MP at least the cost.
    if (user && skill)
        itemNum->restMp = user->hitpoint <= skill->option.consumptionHitpoint ||
                          user->magicpoint < skill->option.consumptionMagicpoint;
    const int r = digest->result;
    if (r == -2) {
        digest->Hide();
        skillList->Show();
        detail->Show();
        itemNum->skill = nullptr;
        state = State::SKILLLIST;
    } else if (r >= 0) {
        // The null tests are needed beside restMp, which keeps its earlier value when the caster
        // or the skill is missing.
        if (itemNum->restMp || !user || !skill)
            playSe(&LoadedSe::cancel);
        else
            UseSkill(*user, r, *skill);
        // Cleared after a cast and after a refusal alike, so each decision acts once and the panel
        // waits for the next target.
        digest->result = -1;
    }
}

// ---- Equipment ----

void MenuController::updateEquip() {
    const int r = chosenMember();
    if (r < 0) return;
    // The equipment window draws with the item list's icon dictionary, as the candidate list and
    // the status window do.
    equip->iconDic = itemList->iconDic;
    equip->heroIndex = r;
    equip->Show();
    itemNum->Show();
    itemNum->showStatusDetail = true;
    itemNum->status = digest.get();
    itemNum->statusIndex = r;
    digest->Hide();
    detail->Show();
    detail->detail = "";
    state = State::EQUIPLIST;
}

void MenuController::updateEquipList() {
    const int r = equip->result;
    Hero* hero = memberAt(equip->heroIndex);
    const int slot = equip->selected;
    const bool slotValid = hero && slot >= 0 && slot < int(hero->equipments.size());
    // Null here means either an empty slot or no valid slot; where the two differ, slotValid tells
    // them apart.
    Item* current = slotValid ? hero->equipments[std::size_t(slot)] : nullptr;
    if (r == -2) {
        equip->Hide();
        digest->Show();
        detail->Hide();
        itemNum->Hide();
        mainMenu->Show();
        state = State::EQUIP;
        return;
    }
    if (r == -1) {
        const Party* party = gameParty();
        const int members = party ? int(party->members.size()) : 0;
        const bool left = pressed(Input::KeyStates::LEFT);
        // With 4 members, LEFT on member 0 goes to 3 and RIGHT on member 3 goes to 0. When both
        // keys are down, LEFT wins. The description is not rewritten in such a frame; it catches
        // up in a later one.
        if (members > 0 && (left || pressed(Input::KeyStates::RIGHT))) {
            // The hero changes with wrap-around; the slots and the info window follow at once.
            equip->heroIndex = left ? (equip->heroIndex - 1 < 0 ? members - 1 : equip->heroIndex - 1)
                                    : (equip->heroIndex + 1 >= members ? 0 : equip->heroIndex + 1);
            equip->applyHeroIndex();
            itemNum->statusIndex = equip->heroIndex;
        } else {
            detail->detail = !current || equip->returnSelected != 0 || !gs
                                 ? std::string()
                                 : Common::Util::createEquipmentDescription(*gs, *current);
        }
        return;
    }
    // A fixed slot cannot be changed. slotValid must be tested first, since it guards both the
    // hero pointer and the index; a hero without a rom record has no fixed slots.
    if (!slotValid || (hero->rom && hero->rom->fixEquipments[std::size_t(slot)])) {
        playSe(&LoadedSe::cancel);
        equip->result = -1;
        return;
    }
    playSe(&LoadedSe::decide);
    if (current) {
        itemNum->icon = current->icon;
        // Without a loaded image the info window keeps the one it had.
        if (const int img = iconImage(equip->iconDic, current->icon); img >= 0) itemNum->imgId = img;
        // Worn equipment is not part of the party's items, so an entry is made up just for
        // display. updateEquipItemList removes it on the way back.
        itemNum->stack = Party::ItemStack{current, -1};
        itemNum->showDescription = false;
    }
    equipItem->iconDic = itemList->iconDic;
    equipItem->hero = hero->rom;
    equipItem->targetType = slotType(slot);
    equipItem->Show();
    equip->Hide();
    state = State::EQUIPITEMLIST;
}

void MenuController::updateEquipItemList() {
    const int r = equipItem->result;
    Item* candidate = equipItem->selectedItem;
    if (r == -1) {
        const bool onList = equipItem->returnSelected == 0;
        // The comparison appears only once the list is fully open and the cursor is on an item,
        // not on the return entry.
        itemNum->showDiff = equipItem->windowState == CommonWindow::WindowState::SHOW_WINDOW && onList;
        detail->detail = !candidate || !onList || !gs
                             ? std::string()
                             : Common::Util::createEquipmentDescription(*gs, *candidate);
        const Hero* hero = memberAt(equip->heroIndex);
        const int slot = equip->selected;
        Item* current = hero && slot >= 0 && slot < int(hero->equipments.size())
                            ? hero->equipments[std::size_t(slot)]
                            : nullptr;
        // An item that may not be chosen is replaced by the one already worn, so the info window
        // compares the worn item with itself.
        itemNum->destItem = flagAt(equipItem->flags, equipItem->selected) ? candidate : current;
        return;
    }
    if (r >= 0 && !flagAt(equipItem->flags, equipItem->selected)) {
        playSe(&LoadedSe::cancel);
        equipItem->result = -1;
        return;
    }
    // A cancel skips the exchange, and a refused exchange has already told the player. All three
    // outcomes then return to the slot list the same way.
    if (r >= 0) exchangeEquipment();
    equip->Show();
    equipItem->Hide();
    itemNum->stack.reset();
    itemNum->showDiff = false;
    state = State::EQUIPLIST;
}

void MenuController::exchangeEquipment() {
    Hero* hero = memberAt(equip->heroIndex);
    Party* party = gameParty();
    Common::Catalog* catalog = gameCatalog();
    const int slot = equip->selected;
    if (!hero || !party || !catalog || slot < 0 || slot >= int(hero->equipments.size())) {
        playSe(&LoadedSe::cancel);
        return;
    }
    // A reference into the hero's slots: assigning to it changes the equipment itself. The old
    // item is therefore kept in current before the slot is overwritten.
    Item*& slotItem = hero->equipments[std::size_t(slot)];
    Item* current = slotItem;
    Item* chosen = equipItem->selectedItem;
    // The removed item must find room: a stack of its own below the item's maximum, or a free
    // place. The free count can be negative (an inventory over its limit): only above 0 is room.
    const bool allowed =
        !current ||
        (party->GetItemNum(current->guId, false) < current->maxNum &&
         (party->GetItemNum(current->guId, false) >= 1 || party->checkInventoryEmptyNum() > 0)) ||
        (chosen && chosen->guId == current->guId);
    // For example, with a maximum of 99: holding 99 copies of the removed item is refused, holding
    // 3 passes even with no free place, and holding none needs a free place. Choosing the same
    // item again passes in all these cases.
    if (!allowed) {
        playSe(&LoadedSe::cancel);
        if (parent) parent->ShowToast(gs ? gs->glossary.inventoryFullRemoveEquip : std::string());
        return;
    }
    playSe(&LoadedSe::decide);
    // A null choice empties the slot. The effects are refreshed only after this write, so that
    // they are worked out from the new equipment.
    slotItem = chosen;
    hero->refreshEquipmentEffect(true, *catalog);
    // The new item leaves the inventory before the old one enters. Swapping an item for its own
    // kind at a count of 99 goes to 98 and back to 99; the other order would ask for 100.
    if (chosen) party->AddItem(chosen->guId, -1);
    if (current) party->AddItem(current->guId, +1);
}

// ---- Status ----

void MenuController::updateStatus() {
    const int r = chosenMember();
    if (r < 0) return;
    status->iconDic = itemList->iconDic;
    status->heroIndex = r;
    status->Show();
    hint->Show(HintDisplay::HintType::STATUS);
    digest->Hide();
    detail->Hide();
    state = State::STATUSLIST;
}

void MenuController::updateStatusList() {
    // The status window reads no touches itself: a tap on its return box closes it here.
    const std::vector<BrisalMath::Vector2> box = status->getReturnBoxRect();
    // windowPos is the window's centre, so half the inner size is taken off to reach the corner.
    // At x 500 with an inner width of 301, integer division gives 350.
    const float left = float(int(status->windowPos.x) - status->innerWidth / 2);
    const float top = float(int(status->windowPos.y) - status->innerHeight / 2);
    BrisalMath::Vector2 touch;
    if (box.size() == 2 && status->result == -1 && pointerWentDown(touch)) {
        const float x = left + box[0].x, y = top + box[0].y;
        // The first vector of the box is its offset from that corner and the second its size. A
        // touch exactly on an edge does not count.
        if (touch.x > x && touch.x < x + box[1].x && touch.y > y && touch.y < y + box[1].y) {
            status->result = -2;
            playSe(&LoadedSe::cancel);
        }
    }
    // A result set by the tap above passes this test too, so the window closes in the same frame.
    if (status->result == -1) return;
    mainMenu->Show();
    status->Hide();
    digest->Show();
    hint->Show(HintDisplay::HintType::DEFAULT);
    state = State::STATUS;
}

// ---- Saving ----

void MenuController::updateSave() {
    // One function serves both save screens; only where a cancel leads and which question state
    // follows depend on this flag.
    const bool direct = state == State::SAVE_DIRECT;
    // DoSave takes no slot, so the preview must be told the current one before exist is read or a
    // save is written. -1 stands for the return entry.
    save->CurrentIndex(saveList->returnSelected != 0 ? -1 : saveList->selected);
    const int r = saveList->result;
    if (r == -2) {
        save->Hide();
        saveList->Hide();
        if (direct) {
            // Opened by a script: the whole menu closes, and the script goes on.
            playSe(&LoadedSe::cancel);
            releaseField();
            state = State::HIDE;
        } else {
            mainMenu->Show();
            goToMain();
        }
        return;
    }
    if (r < 0) return;
    if (save->exist) {
        playSe(&LoadedSe::decide);
        saveList->Lock();
        // Cleared before the question opens; otherwise the same slot would count as chosen again
        // on return to this state.
        saveList->result = -1;
        const Common::Rom::Glossary* g = gs ? &gs->glossary : nullptr;
        ask->setInfo(g ? g->askOverwrite : "", g ? g->yes : "", g ? g->no : "");
        ask->Show();
        state = direct ? State::ASKSAVE_DIRECT : State::ASKSAVE;
        return;
    }
    // An empty slot is written without a question. The state stays the same, so the list remains
    // open with its refreshed entries.
    playSe(&LoadedSe::item);
    const bool saved = save->DoSave();
    saveList->refreshList();
    saveList->result = -1;
    // The advertisement follows a save that was written, never a failed one.
    if (saved) showInterstitial();
}

void MenuController::updateAskSave() {
    const int r = ask->result;
    if (r == -1) return;
    ask->Hide();
    if (r == AskWindow::RESULT_OK) {
        playSe(&LoadedSe::item);
        const bool saved = save->DoSave();
        // The list is refreshed whether or not the save succeeded, so it is read again after a
        // failure too.
        saveList->refreshList();
        saveList->Unlock();
        if (saved) showInterstitial();
    } else {
        playSe(&LoadedSe::cancel);
        saveList->Unlock();
    }
    // Only the two question states lead here, so anything other than ASKSAVE came from the
    // script's screen and must return there to keep its own way of cancelling.
    state = state == State::ASKSAVE ? State::SAVE : State::SAVE_DIRECT;
}

// ---- Exit and options ----

void MenuController::updateExit() {
    const int r = ask->result;
    if (r == -1) return;
    ask->Hide();
    if (r == AskWindow::RESULT_OK) {
        playSe(&LoadedSe::decide);
        goToMain();
        goToClose();
        // The change to the title is only reserved here, after the menu has given back the field's
        // lock and runners.
        if (parent) parent->ReservationChangeScene(GameMain::Scenes::TITLE);
        showInterstitial();
    } else {
        playSe(&LoadedSe::cancel);
        // Undoes the lock that updateMain set when it opened the question.
        mainMenu->Unlock();
        goToMain();
    }
    SetMenuWindowDefaultDetailText();
}

void MenuController::updateConfig() {
    const int r = config->result;
    if (r == -1) return;
    // Restoring the defaults keeps the option screen open. The result is cleared so that they are
    // restored once per decision.
    if (r == ConfigWindow::RESTORE_INDEX) {
        playSe(&LoadedSe::item);
        config->RestoreDefaults();
        config->result = -1;
    } else if (r == -2) {
        // The options are applied on leaving the screen, before the window hides; -2 is the only
        // result that ends this state.
        config->Apply();
        config->Hide();
        mainMenu->Show();
        digest->Show();
        goToMain();
    } else {
        // The option rows change their values with LEFT and RIGHT; a decide on them does nothing.
        config->result = -1;
    }
}

} // namespace Morva::Engine
