#pragma once
// One entry of a hero's battle command menu.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"
#include "data/resource/Icon.h"

#include <cstdint>
#include <string>

namespace Morva::Common::Rom {

class BattleCommand : public RomItem {
public:
    enum class CommandType : std::int32_t {
        ATTACK = 0,
        CHARGE = 1,
        GUARD = 2,
        SKILL = 3,     // uses the skill of refGuid
        SKILLMENU = 4, // opens the skill list
        ITEMMENU = 5,  // opens the item list
        ESCAPE = 6,
        BACK = 7
    };

    void save(BinaryWriter& writer) override {
        RomItem::save(writer);
        writer.WriteString(description);
        icon.save(writer);
        for (std::int32_t v : {static_cast<std::int32_t>(type), turn, skillType, power, percent})
            writer.WriteInt32(v);
        writer.WriteGuid(refGuid);
    }
    void load(BinaryReader& reader) override {
        RomItem::load(reader);
        description = reader.ReadString();
        icon.load(reader);
        type = static_cast<CommandType>(reader.ReadInt32());
        turn = reader.ReadInt32();
        skillType = reader.ReadInt32();
        power = reader.ReadInt32();
        percent = reader.ReadInt32();
        refGuid = reader.ReadGuid();
    }

    std::string description;
    Resource::Icon::Ref icon;
    CommandType type = CommandType::ATTACK;
    std::int32_t turn = 100;
    std::int32_t skillType = 1;
    std::int32_t power = 50;
    std::int32_t percent = 0;
    // The Skill of a SKILL command.
    Guid refGuid;
};

} // namespace Morva::Common::Rom
