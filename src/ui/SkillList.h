#pragma once
// The pause menu's list of one member's skills, in two columns with icons; a skill is enabled
// when it works on the field and the member can pay its costs when the list opens. Main thread
// only.
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "ui/PagedSelectWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Skill;
}

namespace Morva::Engine {

class SkillList : public PagedSelectWindow {
public:
    using Skill = Common::Rom::Skill;
    using Hero = Common::GameData::Hero;

    // The skills of member heroIndex (of SkillList::party, else the game's), or one disabled
    // noSkill row when it has none; the enabled flags are computed here only.
    void Show() override;
    // The framework's input, then the skill under the cursor (also while the return box has it).
    void UpdateCallback() override;
    void DrawCallback() override;

    // True when the skill may be used on the field and has an effect on friends.
    static bool GetUsableOnField(const Skill* skill);
    // Loads each icon sheet of these members' skills, or of these skills, missing from iconDic.
    void CreateDic(const std::vector<std::unique_ptr<Hero>>& members);
    void CreateDic(const std::vector<Skill*>& skills);
    // Unloads every image of iconDic and empties it.
    void ClearDic();

    std::vector<std::string> strs;
    std::vector<bool> flags;
    // Stays null: skills have no counts.
    std::unique_ptr<std::vector<int>> nums;
    std::unique_ptr<std::vector<std::optional<IconRef>>> icons;
    Skill* selectedItem = nullptr;
    std::int32_t heroIndex = 0;
    // The party listed; null means the game's.
    Common::GameData::Party* party = nullptr;

private:
    Hero* listedHero() const;
};

} // namespace Morva::Engine
