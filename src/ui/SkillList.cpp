/*
 * Keeps a member's skills as parallel lists of names, enabled flags and icons, which the paged
 * window draws. Show builds the lists once; each update then reads the member's skills afresh to
 * place the cursor, while drawing uses the stored lists. The icon sheets are loaded and released
 * separately, through CreateDic and ClearDic on iconDic.
 */
#include "ui/SkillList.h"

#include "data/GameSettings.h"
#include "data/rom/Skill.h"
#include "ui/ItemList.h"

#include <algorithm>

namespace Morva::Engine {

bool SkillList::GetUsableOnField(const Skill* skill) {
    return skill && skill->option.availableInField && skill->friendEffect;
}

SkillList::Hero* SkillList::listedHero() const {
    const Common::GameData::Party* listed = ItemList::partyOrGame(party);
    if (!listed || heroIndex < 0 || size_t(heroIndex) >= listed->members.size()) return nullptr;
    return listed->members[size_t(heroIndex)].get();
}

void SkillList::Show() {
    selectedItem = nullptr;
    setColumnNum(2);
    setRowNum(6, true, 1);
    PagedSelectWindow::Show();
    strs.clear();
    flags.clear();
    // Icons stay null for the single noSkill row; only a member with skills gets a list.
    icons.reset();
    const Hero* hero = listedHero();
    if (!hero || hero->skills.empty()) {
        strs.push_back(p && p->gs ? p->gs->glossary.noSkill : std::string());
        flags.push_back(false);
        maxItems = 1;
        return;
    }
    icons = std::make_unique<std::vector<std::optional<IconRef>>>();
    // A null skill still gets a blank, disabled row, so row i stays skill i and UpdateCallback can
    // index skills with the cursor.
    for (const Skill* skill : hero->skills) {
        strs.push_back(skill ? GetContentText(skill->name) : std::string());
        icons->push_back(skill ? std::optional<IconRef>(skill->icon) : std::nullopt);
        const bool affordable = skill && hero->hitpoint >= skill->option.consumptionHitpoint &&
                                hero->magicpoint >= skill->option.consumptionMagicpoint;
        flags.push_back(GetUsableOnField(skill) && affordable);
    }
    maxItems = int(hero->skills.size());
}

void SkillList::UpdateCallback() {
    PagedSelectWindow::UpdateCallback();
    const Hero* hero = listedHero();
    if (!hero || hero->skills.empty()) {
        selected = 0;
        selectedItem = nullptr;
        return;
    }
    // The skills may have shrunk since Show: with 3 left, a cursor at 5 goes to 2. The empty case
    // has returned above, so the upper limit is at least 0.
    selected = std::min(selected, int(hero->skills.size()) - 1);
    selectedItem = hero->skills[size_t(selected)];
}

void SkillList::DrawCallback() {
    DrawSelect(strs, flags, nums.get(), icons.get(), 0, 0);
    DrawReturnBox(false);
}

void SkillList::CreateDic(const std::vector<std::unique_ptr<Hero>>& members) {
    for (const auto& hero : members)
        if (hero) CreateDic(hero->skills);
}

void SkillList::CreateDic(const std::vector<Skill*>& skills) {
    for (const Skill* skill : skills)
        if (skill) ItemList::addIconSheet(iconDic, skill->icon.guId, ItemList::partyOrGame(party));
}

void SkillList::ClearDic() {
    ItemList::clearIconSheets(iconDic);
}

} // namespace Morva::Engine
