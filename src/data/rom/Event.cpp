/*
 * Reads and writes map events with their pages, and gives pages their movement limits and scripts.
 * Saving uses one layout, with each page in a chunk; loading chooses among three by the data's
 * version: bare script GUIDs with settings shared by all pages, whole pages in line, or pages in
 * chunks. Sheet::load serves the last two and checks the version again for its later fields.
 * Template ids pass through convertGuid while loading, so the converter has to be set up by
 * initializeGuidConverter beforehand for old ids to be replaced.
 */
#include "data/rom/Event.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/RomVersion.h"

#include <algorithm>
#include <memory>

namespace Morva::Common::Rom {
namespace {

// Maps eight template ids onto two. The table is built on the first call and lives until the
// program ends, so a pointer to it can be kept in guidConverter.
const Event::GuidConverter& builtInConverter() {
    static const Event::GuidConverter table = [] {
        const Guid a = *Guid::Parse("ce458271-858e-4522-bb70-20b87e375393");
        const Guid b = *Guid::Parse("bab4d731-52cd-4b4d-ac88-3d1a7e8102b7");
        Event::GuidConverter t;
        t.emplace(*Guid::Parse("62f2400c-2930-4ad5-821d-3dcc317b2785"), a);
        t.emplace(*Guid::Parse("8b14c017-cf5f-4284-ae34-4983980b426c"), b);
        t.emplace(*Guid::Parse("2dacbad7-fed4-46a9-81be-4b21c8982880"), a);
        t.emplace(*Guid::Parse("36eb1a55-6553-4356-9d37-19f1b5f1519b"), b);
        t.emplace(*Guid::Parse("0ce0d19d-8871-48cb-8c3d-93558c5b375d"), a);
        t.emplace(*Guid::Parse("5eff2af5-f13c-479f-aa52-cdc8abb64f1c"), b);
        t.emplace(*Guid::Parse("7307bcbe-1474-4820-981f-4ec45659ac1a"), a);
        t.emplace(*Guid::Parse("ccb9714e-728c-4f60-a597-2dc4e961d3a8"), b);
        return t;
    }();
    return table;
}

// The least bytes of a page stored in line: condition count, empty name, graphic, five int32s,
// two bools, script.
constexpr std::size_t kLeastInlinePageBytes = 4 + 1 + 16 + 5 * 4 + 2 + 16;

} // namespace

// ---- Pages ----

void Event::Sheet::save(BinaryWriter& w) {
    // The order below is the format that load expects; a new field belongs at the end, with a
    // version check in load.
    w.WriteInt32(static_cast<std::int32_t>(condList.size()));
    for (const Condition& c : condList) {
        w.WriteInt32(static_cast<std::int32_t>(c.type));
        w.WriteInt32(static_cast<std::int32_t>(c.cond));
        w.WriteInt32(c.index);
        w.WriteInt32(c.option);
        w.WriteGuid(c.refGuid);
    }
    w.WriteString(name);
    w.WriteGuid(graphic);
    w.WriteInt32(direction);
    w.WriteInt32(static_cast<std::int32_t>(priority));
    w.WriteBoolean(collidable);
    w.WriteInt32(moveSpeed);
    w.WriteBoolean(fixDirection);
    w.WriteInt32(static_cast<std::int32_t>(moveType));
    w.WriteInt32(moveTiming);
    w.WriteGuid(script);
    w.WriteString(graphicMotion);
    w.WriteInt32(movingLimitRight);
    w.WriteInt32(movingLimitLeft);
    w.WriteInt32(movingLimitUp);
    w.WriteInt32(movingLimitDown);
}

void Event::Sheet::load(BinaryReader& r) {
    const std::int32_t count = r.ReadInt32();
    condList.clear();
    // A condition takes four int32s and a GUID.
    condList.reserve(r.countBound(count, 32));
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 32); ++i) {
        Condition c;
        c.type = static_cast<Condition::Type>(r.ReadInt32());
        c.cond = static_cast<Script::Command::ConditionType>(r.ReadInt32());
        c.index = r.ReadInt32();
        c.option = r.ReadInt32();
        c.refGuid = r.ReadGuid();
        condList.push_back(c);
    }
    name = r.ReadString();
    graphic = r.ReadGuid();
    direction = r.ReadInt32();
    priority = static_cast<Priority>(r.ReadInt32());
    collidable = r.ReadBoolean();
    moveSpeed = r.ReadInt32();
    fixDirection = r.ReadBoolean();
    moveType = static_cast<MoveType>(r.ReadInt32());
    moveTiming = r.ReadInt32();
    script = r.ReadGuid();
    // Data from before this version has no motion name, and the page keeps the one it was
    // constructed with.
    if (r.romVersion() >= RomVersion::EVENT_PAGE_MOTION_FROM) graphicMotion = r.ReadString();
    // Pages stored in line are older than this version and end before the limits. Reading them
    // there would consume the start of the next page.
    if (r.romVersion() >= RomVersion::EVENT_PAGE_CHUNKS_FROM) {
        movingLimitRight = r.ReadInt32();
        movingLimitLeft = r.ReadInt32();
        movingLimitUp = r.ReadInt32();
        movingLimitDown = r.ReadInt32();
    }
}

// Gives the limits in the order right, left, up, down, with an unset side reported as
// MAX_MOVING_LIMIT.
std::array<std::int32_t, 4> Event::Sheet::getMovingLimits() const {
    auto side = [](std::int32_t v) { return v == NOT_USING_MOVING_LIMIT ? MAX_MOVING_LIMIT : v; };
    return {side(movingLimitRight), side(movingLimitLeft), side(movingLimitUp), side(movingLimitDown)};
}

// True only when all four sides are set; a single unset side makes it false, although
// getMovingLimits still returns the sides that are set.
bool Event::Sheet::isUsingMovingLimit() const {
    return movingLimitRight != NOT_USING_MOVING_LIMIT && movingLimitLeft != NOT_USING_MOVING_LIMIT &&
           movingLimitUp != NOT_USING_MOVING_LIMIT && movingLimitDown != NOT_USING_MOVING_LIMIT;
}

bool Event::Sheet::isAllMovingLimitMax() const {
    return movingLimitRight == MAX_MOVING_LIMIT && movingLimitLeft == MAX_MOVING_LIMIT &&
           movingLimitUp == MAX_MOVING_LIMIT && movingLimitDown == MAX_MOVING_LIMIT;
}

void Event::Sheet::resetMovingLimit() {
    movingLimitRight = movingLimitLeft = movingLimitUp = movingLimitDown = NOT_USING_MOVING_LIMIT;
}

std::int32_t Event::Sheet::clampMovingLimit(std::int32_t v) {
    if (v >= MAX_MOVING_LIMIT + 1) return MAX_MOVING_LIMIT;
    // NOT_USING_MOVING_LIMIT itself passes through unchanged, so an unset side stays unset; only
    // values below it become 0.
    if (v < NOT_USING_MOVING_LIMIT) return 0;
    return v;
}

void Event::Sheet::clampMovingLimit() {
    movingLimitUp = clampMovingLimit(movingLimitUp);
    movingLimitDown = clampMovingLimit(movingLimitDown);
    movingLimitRight = clampMovingLimit(movingLimitRight);
    movingLimitLeft = clampMovingLimit(movingLimitLeft);
}

// ---- The event ----

void Event::initializeGuidConverter() {
    guidConverter = &builtInConverter();
}

Guid Event::convertGuid(const Guid& before) const {
    // Without a converter, or for an id not in the table, the id is returned as it came.
    if (!guidConverter) return before;
    auto it = guidConverter->find(before);
    return it == guidConverter->end() ? before : it->second;
}

void Event::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteInt32(static_cast<std::int32_t>(sheetList.size()));
    for (Sheet& sheet : sheetList)
        writeChunk(w, sheet);
    w.WriteGuid(templateType);
    w.WriteString(templateInfo);
}

void Event::load(BinaryReader& r) {
    RomItem::load(r);
    // Set after the base record is read and before any page, so they already describe this event
    // while its pages load.
    BinaryReaderWrapper::currentEventGuid = guId;
    BinaryReaderWrapper::currentEventName = name;
    const std::int32_t v = r.romVersion();
    const bool wholePages = v >= RomVersion::EVENT_WHOLE_PAGES_FROM;

    // The oldest layout stores the priority ahead of the pages, so it is held here and given to
    // them at the end.
    auto sharedPriority = Priority::UNDER;
    if (!wholePages) {
        // Read only to move past it; the value isn't kept.
        r.ReadInt32();
        sharedPriority = static_cast<Priority>(r.ReadInt32());
    }

    const std::int32_t count = r.ReadInt32();
    sheetList.clear();
    if (!wholePages) {
        // In this layout a page is nothing but its script's GUID, 16 bytes.
        sheetList.reserve(r.countBound(count, 16));
        for (std::int32_t i = 0; i < count && r.entryStored(count - i, 16); ++i) {
            // A GUID cut short reads as empty without failing: the data's end ends the pages.
            if (r.atEnd()) throw EndOfData();
            sheetList.emplace_back(forLoading).script = r.ReadGuid();
        }
    } else if (v < RomVersion::EVENT_PAGE_CHUNKS_FROM) {
        // The constant comes to 59 bytes (4 + 1 + 16 + 20 + 2 + 16). The loop below asks for 60
        // once pages carry a motion name, since an empty string takes one byte.
        sheetList.reserve(r.countBound(count, kLeastInlinePageBytes));
        // An all-zero page also holds an empty motion name where pages have one.
        const std::size_t zeroPage =
            kLeastInlinePageBytes + (v >= RomVersion::EVENT_PAGE_MOTION_FROM ? 1 : 0);
        for (std::int32_t i = 0; i < count && r.entryStored(count - i, zeroPage); ++i) {
            Sheet& sheet = sheetList.emplace_back(forLoading);
            try {
                sheet.load(r);
            } catch (...) {
                // A page is added once it is read whole.
                sheetList.pop_back();
                // Passed on, so the caller learns that the load failed; the pages read before this
                // one remain in the list.
                throw;
            }
        }
    } else {
        sheetList.reserve(r.countBound(count, 4));
        for (std::int32_t i = 0; i < count && r.entryStored(count - i, 4); ++i)
            readChunk(r, sheetList.emplace_back(forLoading));
    }

    if (wholePages) {
        // Old template ids are replaced here, so the next save writes the new ones.
        templateType = convertGuid(r.ReadGuid());
        templateInfo = r.ReadString();
        return;
    }

    // The oldest files keep one set of movement settings for all the pages.
    const bool collidable = r.ReadBoolean();
    const std::int32_t moveSpeed = r.ReadInt32();
    const bool fixDirection = r.ReadBoolean();
    const auto moveType = static_cast<MoveType>(r.ReadInt32());
    // Read and dropped; the pages get a moveTiming of 0 below.
    r.ReadInt32();
    // front() needs a page. The check comes after the reads, so the reader has passed the shared
    // settings even when there are no pages.
    if (sheetList.empty()) return;
    // Only scripts were read for these pages, so the graphic and direction are those the first
    // page was constructed with, and every page gets the same pair.
    const Guid graphic = sheetList.front().graphic;
    const std::int32_t direction = sheetList.front().direction;
    for (Sheet& sheet : sheetList) {
        // Pages of this layout have no name of their own and take the event's. The script is the
        // one field from the page list and must not be overwritten here.
        sheet.name = name;
        sheet.graphic = graphic;
        sheet.direction = direction;
        sheet.priority = sharedPriority;
        sheet.collidable = collidable;
        sheet.moveSpeed = moveSpeed;
        sheet.fixDirection = fixDirection;
        sheet.moveType = moveType;
        sheet.moveTiming = 0;
    }
}

// Adds a page together with a new script for it, which is started by talking. The catalog receives
// the script, and the page refers to it by GUID alone.
void Event::addNewSheet(Catalog& catalog, const std::string& sheetName) {
    auto script = std::make_unique<Script>();
    script->trigger = Script::Trigger::TALK;
    // Taken before the move below, after which the pointer is empty.
    const Guid scriptGuid = script->guId;
    catalog.addItem(std::move(script), Catalog::NEVER);
    Sheet& sheet = sheetList.emplace_back();
    sheet.name = sheetName;
    sheet.priority = Priority::EQUAL;
    sheet.script = scriptGuid;
}

} // namespace Morva::Common::Rom
