// Event records: pages under every format version, template conversion, damaged data and the
// moving-limit helpers.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/BinaryReaderWrapper.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::BinaryReaderWrapper;
using Common::EndOfData;
using Common::Rom::Event;
using Common::Rom::Script;
using Sheet = Event::Sheet;
using Condition = Event::Condition;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// Parse's result is dereferenced without a check, so each of these literals has to stay a
// well-formed GUID.
const Guid kEvent = *Guid::Parse("10000000-0000-4000-8000-000000000001");
const Guid kScriptA = *Guid::Parse("a0000000-0000-4000-8000-00000000000a");
const Guid kScriptB = *Guid::Parse("b0000000-0000-4000-8000-00000000000b");
const Guid kScriptC = *Guid::Parse("c0000000-0000-4000-8000-00000000000c");
const Guid kGraphic = *Guid::Parse("d0000000-0000-4000-8000-00000000000d");
const Guid kItem = *Guid::Parse("e0000000-0000-4000-8000-00000000000e");
// Event::convertGuid maps the first of these ids to the second. The loading tests write the old
// one and expect the new one back, so they fail if loading stops converting.
const Guid kOldTemplate = *Guid::Parse("2dacbad7-fed4-46a9-81be-4b21c8982880");
const Guid kNewTemplate = *Guid::Parse("ce458271-858e-4522-bb70-20b87e375393");

void header(BinaryWriter& w, int version, const std::string& name) {
    writeStoredHeader(w, version, kEvent, name);
}

// A page as a file of that version stores it: a chest that opens once item kItem is held.
void pageContent(BinaryWriter& w, int version, const std::string& name, const Guid& script) {
    w.WriteInt32(1);
    w.WriteInt32(static_cast<std::int32_t>(Condition::Type::COND_TYPE_ITEM));
    w.WriteInt32(static_cast<std::int32_t>(Script::Command::ConditionType::EQUAL_GREATER));
    w.WriteInt32(3);
    w.WriteInt32(1);
    w.WriteGuid(kItem);
    w.WriteString(name);
    w.WriteGuid(kGraphic);
    w.WriteInt32(2); // direction
    w.WriteInt32(static_cast<std::int32_t>(Event::Priority::OVER));
    w.WriteBoolean(false); // collidable
    w.WriteInt32(4);       // moveSpeed
    w.WriteBoolean(true);  // fixDirection
    w.WriteInt32(static_cast<std::int32_t>(Event::MoveType::RANDOM));
    w.WriteInt32(-2); // moveTiming
    w.WriteGuid(script);
    // The format grew at the end: the motion name is present from version 7 and the four limits
    // from version 9. A version 8 page thus ends after "open", and its limits stay unset.
    if (version >= 7) w.WriteString("open");
    // Written as right, left, up, down. The -1 for left means unset, which getMovingLimits reports
    // as 255, so the values read back as 3, 255, 0, 255.
    if (version >= 9)
        for (std::int32_t limit : {3, -1, 0, 255})
            w.WriteInt32(limit);
}

// An ASSERT leaves only this function, so a differing condition count skips the rest of the page
// but lets the caller go on to the next page. It also keeps the loop from indexing past the
// shorter list.
void expectSamePage(const Sheet& a, const Sheet& b) {
    EXPECT_EQ(a.name, b.name);
    ASSERT_EQ(a.condList.size(), b.condList.size());
    for (std::size_t i = 0; i < a.condList.size(); ++i) {
        EXPECT_EQ(a.condList[i].type, b.condList[i].type);
        EXPECT_EQ(a.condList[i].cond, b.condList[i].cond);
        EXPECT_EQ(a.condList[i].index, b.condList[i].index);
        EXPECT_EQ(a.condList[i].option, b.condList[i].option);
        EXPECT_EQ(a.condList[i].refGuid, b.condList[i].refGuid);
    }
    EXPECT_EQ(a.graphic, b.graphic);
    EXPECT_EQ(a.direction, b.direction);
    EXPECT_EQ(a.priority, b.priority);
    EXPECT_EQ(a.collidable, b.collidable);
    EXPECT_EQ(a.moveSpeed, b.moveSpeed);
    EXPECT_EQ(a.fixDirection, b.fixDirection);
    EXPECT_EQ(a.moveType, b.moveType);
    EXPECT_EQ(a.moveTiming, b.moveTiming);
    EXPECT_EQ(a.script, b.script);
    EXPECT_EQ(a.graphicMotion, b.graphicMotion);
    EXPECT_EQ(a.getMovingLimits(), b.getMovingLimits());
    // Needed beside the limits themselves: 3, unset, 0, 255 and 3, 255, 0, 255 give the same
    // getMovingLimits result, yet only the second counts as using limits.
    EXPECT_EQ(a.isUsingMovingLimit(), b.isUsingMovingLimit());
}

TEST(EventRecord, RoundTripsPagesConditionsLimitsAndTemplate) {
    Event e;
    e.name = "宝箱";
    e.templateType = kNewTemplate;
    e.templateInfo = "chest";
    Sheet& closed = e.sheetList.emplace_back();
    closed.name = "closed";
    closed.script = kScriptA;
    closed.graphicMotion = "idle";
    // The first page is finished before this call, because growing a vector may move its elements
    // and leave the reference closed dangling.
    Sheet& open = e.sheetList.emplace_back();
    open.name = "open";
    open.condList.push_back(
        {Condition::Type::COND_TYPE_SWITCH, Script::Command::ConditionType::EQUAL, 1001, 0, {}});
    open.condList.push_back(
        {Condition::Type::COND_TYPE_HERO, Script::Command::ConditionType::LOWER, -1, 7, kItem});
    open.graphic = kGraphic;
    open.direction = 3;
    open.priority = Event::Priority::OVER;
    open.collidable = false;
    open.moveSpeed = -2;
    open.fixDirection = true;
    open.moveType = Event::MoveType::ESCAPE;
    open.moveTiming = 3;
    open.script = kScriptB;
    open.movingLimitRight = 4;
    open.movingLimitLeft = 0;
    open.movingLimitUp = 255;
    open.movingLimitDown = 12;

    auto check = [](const Event& a, const Event& b) {
        EXPECT_EQ(a.templateType, b.templateType);
        EXPECT_EQ(a.templateInfo, b.templateInfo);
        ASSERT_EQ(a.sheetList.size(), b.sheetList.size());
        for (std::size_t i = 0; i < a.sheetList.size(); ++i)
            expectSamePage(a.sheetList[i], b.sheetList[i]);
    };
    auto copy = roundTrip(e, {9}, check);
    // The event's own Graphic, Direction and Motion answer from the first page: closed has no
    // graphic, faces 1 by default and has motion "idle", whereas the second page would give
    // kGraphic and 3.
    EXPECT_EQ(copy->Graphic(), Guid{});
    EXPECT_EQ(copy->Direction(), 1);
    EXPECT_EQ(copy->Motion(), "idle");

    Catalog catalog;
    if (Event* loaded = roundTripInCatalog(catalog, e)) check(e, *loaded);
}

TEST(EventRecord, ReadsPagesInLineOrAsChunksByVersion) {
    for (int version : {3, 5, 6, 7, 8, 9}) {
        SCOPED_TRACE(version);
        BinaryWriter w;
        header(w, version, "chest");
        w.WriteInt32(2);
        for (auto [name, script] : {std::pair{"closed", kScriptA}, std::pair{"open", kScriptB}}) {
            // From version 9 a page sits in a chunk of its own, finished before the next page
            // begins; earlier versions store the pages back to back with nothing to mark where one
            // ends.
            if (version >= 9) {
                Common::ChunkCount count(w);
                pageContent(w, version, name, script);
                count.finish();
            } else {
                pageContent(w, version, name, script);
            }
        }
        w.WriteGuid(kOldTemplate);
        w.WriteString("info");

        // This static is filled while an event loads. Clearing it keeps a name left by the
        // previous version in the loop from passing the check below.
        BinaryReaderWrapper::currentEventName.clear();
        auto e = loadAs<Event>(writtenBytes(w), version);
        EXPECT_EQ(e->guId, kEvent);
        EXPECT_EQ(BinaryReaderWrapper::currentEventName, "chest");
        EXPECT_EQ(BinaryReaderWrapper::currentEventGuid, kEvent);
        EXPECT_EQ(e->templateType, kNewTemplate);
        EXPECT_EQ(e->templateInfo, "info");
        ASSERT_EQ(e->sheetList.size(), 2u);
        // The second page is the one examined, since in the in-line versions its fields come out
        // right only if the first page was consumed to exactly its last byte.
        const Sheet& p = e->sheetList[1];
        EXPECT_EQ(p.name, "open");
        EXPECT_EQ(p.script, kScriptB);
        ASSERT_EQ(p.condList.size(), 1u);
        EXPECT_EQ(p.condList[0].type, Condition::Type::COND_TYPE_ITEM);
        EXPECT_EQ(p.condList[0].cond, Script::Command::ConditionType::EQUAL_GREATER);
        EXPECT_EQ(p.condList[0].index, 3);
        EXPECT_EQ(p.condList[0].option, 1);
        EXPECT_EQ(p.condList[0].refGuid, kItem);
        EXPECT_EQ(p.graphic, kGraphic);
        EXPECT_EQ(p.direction, 2);
        EXPECT_EQ(p.priority, Event::Priority::OVER);
        EXPECT_FALSE(p.collidable);
        EXPECT_EQ(p.moveSpeed, 4);
        EXPECT_TRUE(p.fixDirection);
        EXPECT_EQ(p.moveType, Event::MoveType::RANDOM);
        EXPECT_EQ(p.moveTiming, -2);
        EXPECT_EQ(p.graphicMotion, version >= 7 ? "open" : "");
        const std::array<std::int32_t, 4> limits = version >= 9
                                                       ? std::array<std::int32_t, 4>{3, 255, 0, 255}
                                                       : std::array<std::int32_t, 4>{255, 255, 255, 255};
        EXPECT_EQ(p.getMovingLimits(), limits);
        EXPECT_EQ(p.movingLimitLeft, -1);
        EXPECT_TRUE(p.guId.isEmpty());
    }
}

// Version 2 stores a list of scripts instead of pages, with one priority before it and one set of
// movement settings after it. Loading makes a page of each script and copies the shared settings
// and the event's name into it.
TEST(EventRecord, OldestFormatSharesOneSetOfMovementSettings) {
    BinaryWriter w;
    header(w, 2, "guard");
    w.WriteInt32(99); // dropped
    w.WriteInt32(static_cast<std::int32_t>(Event::Priority::EQUAL));
    w.WriteInt32(3);
    for (const Guid& g : {kScriptA, kScriptB, kScriptC})
        w.WriteGuid(g);
    w.WriteBoolean(false);
    w.WriteInt32(5);
    w.WriteBoolean(true);
    w.WriteInt32(static_cast<std::int32_t>(Event::MoveType::FOLLOW));
    w.WriteInt32(77); // dropped

    auto e = loadAs<Event>(writtenBytes(w), 2);
    EXPECT_EQ(e->name, "guard");
    EXPECT_EQ(e->templateType, Guid{});
    ASSERT_EQ(e->sheetList.size(), 3u);
    const Guid scripts[] = {kScriptA, kScriptB, kScriptC};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Sheet& p = e->sheetList[i];
        EXPECT_EQ(p.script, scripts[i]);
        EXPECT_EQ(p.name, "guard");
        EXPECT_EQ(p.graphic, Guid{});
        EXPECT_EQ(p.direction, 1);
        EXPECT_EQ(p.priority, Event::Priority::EQUAL);
        EXPECT_FALSE(p.collidable);
        EXPECT_EQ(p.moveSpeed, 5);
        EXPECT_TRUE(p.fixDirection);
        EXPECT_EQ(p.moveType, Event::MoveType::FOLLOW);
        EXPECT_EQ(p.moveTiming, 0);
        EXPECT_TRUE(p.condList.empty());
    }
}

TEST(EventRecord, DataThatEndsEarlyKeepsWhatWasReadAndTheDefaults) {
    // Version 9: a page chunk cut inside its fields keeps defaults for the rest, and the next
    // page is read from the next chunk; the event then ends before its template text.
    {
        BinaryWriter w;
        header(w, 9, "cut");
        w.WriteInt32(2);
        {
            Common::ChunkCount count(w);
            w.WriteInt32(0); // no conditions
            w.WriteString("half");
            w.WriteGuid(kGraphic);
            // Two bytes where the reader wants four. The direction must then stay 1 rather than
            // take a value built from half a number.
            w.WriteInt16(0); // half of the direction
            count.finish();
        }
        {
            Common::ChunkCount count(w);
            pageContent(w, 9, "whole", kScriptB);
            count.finish();
        }
        w.WriteGuid(kOldTemplate);
        Bytes payload = writtenBytes(w);

        MemoryStream in = RawDatabase().chunk(Catalog::SIGNATURE_EVENT, payload).stream();
        Catalog catalog;
        LogCapture log;
        // A record that runs out of data is kept and logged, and the load as a whole still
        // succeeds.
        ASSERT_EQ(catalog.load(in, Catalog::NEVER), Catalog::RESULT_NOERROR);
        auto* e = catalog.getItemFromGuid<Event>(kEvent);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->sheetList.size(), 2u);
        const Sheet& half = e->sheetList[0];
        EXPECT_EQ(half.name, "half");
        EXPECT_EQ(half.graphic, kGraphic);
        EXPECT_EQ(half.direction, 1);
        EXPECT_TRUE(half.collidable);
        EXPECT_EQ(half.script, Guid{});
        EXPECT_FALSE(half.isUsingMovingLimit());
        EXPECT_EQ(e->sheetList[1].name, "whole");
        EXPECT_EQ(e->sheetList[1].movingLimitRight, 3);
        EXPECT_EQ(e->templateType, kNewTemplate);
        EXPECT_EQ(e->templateInfo, "");
        EXPECT_GE(log.messages().size(), 2u);
    }
    // In line and in the oldest format, a page is kept only when read whole, and a page count
    // far beyond the data ends with the data.
    struct Case {
        int version;
        std::size_t pages;
    };
    // Version 5 is cut inside its second page, which is discarded, leaving one page. Version 2 has
    // two whole scripts before the data ends, so both pages stay.
    for (const Case& c : {Case{5, 1}, Case{2, 2}}) {
        SCOPED_TRACE(c.version);
        BinaryWriter w;
        header(w, c.version, "cut");
        if (c.version < 3) {
            w.WriteInt32(0);
            w.WriteInt32(0);
        }
        // The count promises a billion entries and the data holds two at most, so a loader that
        // reserved room by the count would ask for far too much memory before noticing the end.
        w.WriteInt32(1'000'000'000);
        if (c.version < 3) {
            w.WriteGuid(kScriptA);
            w.WriteGuid(kScriptB);
        } else {
            pageContent(w, c.version, "first", kScriptA);
            pageContent(w, c.version, "second", kScriptB);
        }
        // A version 5 page ends in a 4-byte move timing and a 16-byte script id. Taking off 18
        // bytes removes the id and half of the timing.
        Bytes b = writtenBytes(w);
        // In line, cut inside the second page's move timing.
        if (c.version >= 3) b.resize(b.size() - 18);
        // Loading straight through the reader, with no catalog around it, lets EndOfData reach the
        // test. The reader only views b, which therefore has to outlive it.
        Event e(Event::forLoading);
        BinaryReaderWrapper r(std::span<const std::uint8_t>(b), c.version);
        EXPECT_THROW(e.load(r), EndOfData);
        EXPECT_EQ(e.sheetList.size(), c.pages);
        EXPECT_EQ(e.sheetList.front().script, kScriptA);
    }
}

TEST(EventRecord, TemplateConversionKeepsUnknownGuids) {
    Event e;
    EXPECT_EQ(e.convertGuid(kOldTemplate), kNewTemplate);
    EXPECT_EQ(e.convertGuid(*Guid::Parse("ccb9714e-728c-4f60-a597-2dc4e961d3a8")),
              *Guid::Parse("bab4d731-52cd-4b4d-ac88-3d1a7e8102b7"));
    // An id outside the conversion table comes back as it went in, and so does the empty one, so
    // events without a template stay that way.
    EXPECT_EQ(e.convertGuid(kItem), kItem);
    EXPECT_EQ(e.convertGuid(Guid{}), Guid{});
}

TEST(EventSheet, MovingLimitHelpers) {
    Sheet p;
    EXPECT_FALSE(p.isUsingMovingLimit());
    p.movingLimitRight = 3;
    p.movingLimitUp = 0;
    p.movingLimitDown = 255;
    EXPECT_FALSE(p.isUsingMovingLimit()); // three of four
    EXPECT_EQ(p.getMovingLimits(), (std::array<std::int32_t, 4>{3, 255, 0, 255}));
    // A limit of 255 counts as set, so with the fourth one given the page uses limits. Right is 3
    // and up is 0, so not all are at the maximum.
    p.movingLimitLeft = 255;
    EXPECT_TRUE(p.isUsingMovingLimit());
    EXPECT_FALSE(p.isAllMovingLimitMax());
    p.movingLimitRight = 300;
    p.movingLimitUp = 255;
    p.movingLimitDown = -5;
    p.clampMovingLimit();
    EXPECT_EQ(p.getMovingLimits(), (std::array<std::int32_t, 4>{255, 255, 255, 0}));
    p.movingLimitDown = 255;
    EXPECT_TRUE(p.isAllMovingLimitMax());
    p.resetMovingLimit();
    EXPECT_EQ(p.movingLimitRight, -1);
    EXPECT_EQ(p.movingLimitDown, -1);

    // -1 is passed through because it marks an unset limit; clamping it to 0 like other negative
    // values would turn unset into a real limit.
    for (auto [v, clamped] :
         std::vector<std::pair<int, int>>{{300, 255}, {256, 255}, {255, 255}, {0, 0}, {-1, -1}, {-5, 0}})
        EXPECT_EQ(Sheet::clampMovingLimit(v), clamped) << v;
}

TEST(EventRecord, AddNewSheetAddsATalkScriptToTheCatalog) {
    Catalog catalog;
    Event e;
    EXPECT_EQ(e.Graphic(), Guid{});
    EXPECT_EQ(e.Direction(), 0);
    EXPECT_EQ(e.Motion(), "");
    e.addNewSheet(catalog, "page 1");
    ASSERT_EQ(e.sheetList.size(), 1u);
    const Sheet& p = e.sheetList[0];
    EXPECT_EQ(p.name, "page 1");
    EXPECT_EQ(p.priority, Event::Priority::EQUAL);
    // The page stores just the script's id, so the script itself has to be found in the catalog
    // that was passed in.
    auto* script = catalog.getItemFromGuid<Script>(p.script);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->trigger, Script::Trigger::TALK);
    EXPECT_TRUE(script->commands.empty());
    EXPECT_EQ(e.Direction(), 1);
}

} // namespace
} // namespace Morva::Test
