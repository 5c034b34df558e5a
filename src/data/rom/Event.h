#pragma once
// An event: an ordered list of pages, each with its start conditions, its appearance, its
// movement settings and the GUID of the script that runs while it is the active page. Maps
// place events by GUID; the field takes as active page the last one whose conditions all hold.
//
// Stored form (version 9): the record header, int32 page count, each page as a chunk, the
// template GUID, the template text. Older files store pages in line (versions 3 to 8, without
// moving limits, and before 7 without motion) or, before 3, only a script GUID per page with
// one set of movement settings for the whole event after the pages.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"
#include "data/rom/Script.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Morva::Common {
class Catalog;
}

namespace Morva::Common::Rom {

// How an event page moves by itself (Event::MoveType; declared out here so that Util can name it).
enum class EventMoveType : std::int32_t { NONE = 0, RANDOM = 1, FOLLOW = 2, ESCAPE = 3 };

class Event : public RomItem {
public:
    enum class Priority : std::int32_t { UNDER = 0, EQUAL = 1, OVER = 2 };
    using MoveType = EventMoveType;
    // Old template GUID to current template GUID.
    using GuidConverter = std::unordered_map<Guid, Guid>;

    // One start condition of a page (see the field for how each type is evaluated).
    class Condition {
    public:
        enum class Type : std::int32_t {
            COND_TYPE_SWITCH = 0,
            COND_TYPE_VARIABLE = 1,
            COND_TYPE_MONEY = 2,
            COND_TYPE_ITEM = 3,
            COND_TYPE_HERO = 4,
            COND_TYPE_ITEM_WITH_EQUIPMENT = 5,
        };
        Type type = Type::COND_TYPE_SWITCH;
        Script::Command::ConditionType cond = Script::Command::ConditionType::EQUAL;
        std::int32_t index = 0;
        std::int32_t option = 0;
        Guid refGuid;
    };

    // A page. Its name is the page name; its GUID is never stored (a page made for reading
    // keeps the empty GUID).
    class Sheet : public RomItem {
    public:
        static constexpr std::int32_t NOT_USING_MOVING_LIMIT = -1;
        static constexpr std::int32_t MAX_MOVING_LIMIT = 255;

        Sheet() = default;
        explicit Sheet(ForLoading tag) noexcept : RomItem(tag) {}

        // The page content: conditions, name, appearance, movement, script; the motion from
        // RomVersion::EVENT_PAGE_MOTION_FROM, the moving limits from EVENT_PAGE_CHUNKS_FROM on.
        void save(BinaryWriter& writer) override;
        void load(BinaryReader& reader) override;

        // Right, left, up, down; a side without a limit (-1) as MAX_MOVING_LIMIT.
        std::array<std::int32_t, 4> getMovingLimits() const;
        // True only when all four sides have a limit.
        bool isUsingMovingLimit() const;
        bool isAllMovingLimitMax() const;
        void resetMovingLimit();
        // 255 for 256 and above, 0 below -1, else v (so -1 stays -1).
        static std::int32_t clampMovingLimit(std::int32_t v);
        // Clamps all four limits.
        void clampMovingLimit();

        std::vector<Condition> condList;
        Guid graphic;
        std::int32_t direction = 1;
        Priority priority = Priority::UNDER;
        bool collidable = true;
        std::int32_t moveSpeed = 0;
        bool fixDirection = false;
        MoveType moveType = MoveType::NONE;
        std::int32_t moveTiming = 0;
        Guid script;
        std::string graphicMotion;
        std::int32_t movingLimitRight = NOT_USING_MOVING_LIMIT;
        std::int32_t movingLimitLeft = NOT_USING_MOVING_LIMIT;
        std::int32_t movingLimitUp = NOT_USING_MOVING_LIMIT;
        std::int32_t movingLimitDown = NOT_USING_MOVING_LIMIT;
    };

    // A new event: a fresh GUID, no pages, the built-in template conversion table.
    Event() { initializeGuidConverter(); }
    explicit Event(ForLoading tag) noexcept : RomItem(tag) { initializeGuidConverter(); }

    void save(BinaryWriter& writer) override;
    // Reads the stored form of the reader's version; records the event as the reader's current
    // event (for the script reader's messages). A page count beyond what the data can hold is
    // its end (EndOfData).
    void load(BinaryReader& reader) override;

    // Points guidConverter at the built-in table of eight pairs (shared by every event).
    void initializeGuidConverter();
    // The table's current GUID for before; before itself when the table has none.
    Guid convertGuid(const Guid& before) const;

    // The first page's graphic, direction and motion; the empty GUID, 0 and "" without pages.
    Guid Graphic() const { return sheetList.empty() ? Guid{} : sheetList.front().graphic; }
    std::int32_t Direction() const { return sheetList.empty() ? 0 : sheetList.front().direction; }
    std::string Motion() const { return sheetList.empty() ? std::string() : sheetList.front().graphicMotion; }

    // Adds a new TALK script to catalog (rule NEVER) and appends a page named name that runs
    // it, with priority EQUAL.
    void addNewSheet(Catalog& catalog, const std::string& name);

    Guid templateType;
    std::string templateInfo;
    const GuidConverter* guidConverter = nullptr;
    std::vector<Sheet> sheetList;
};

} // namespace Morva::Common::Rom
