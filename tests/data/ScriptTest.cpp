// Script records: packed attribute kinds, recomputed indents, old shop and inn blocks, damaged
// command lists, and the generated auto-move scripts.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Util.h"
#include "data/rom/Event.h"
#include "data/rom/Script.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace Morva::Test {
namespace {

using Common::BinaryReaderWrapper;
using Common::EndOfData;
using Common::FormatError;
using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// Identity of the hand-written scripts. Those that go through a catalog are looked up there by
// this GUID, and the dictionary test uses it as part of its key.
const Guid kGuid = *Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
// Used as an attribute value, and kept different from kGuid so that a record's own identity cannot
// pass for a referenced one.
const Guid kRef = *Guid::Parse("2df74ef4-0b65-4223-9ce8-ae471aa76a5b");

// The record header as a file of that version stores it.
void header(BinaryWriter& w, int version, const std::string& name = "script") {
    writeStoredHeader(w, version, kGuid, name);
}

// A command without attributes: kind, indent and the single kind word 0.
void plain(BinaryWriter& w, FuncType type, std::int32_t indent) {
    w.WriteInt32(static_cast<std::int32_t>(type));
    w.WriteInt32(indent);
    // A word of 0 holds no kind tag and leaves bit 30 clear, so the reader takes neither attribute
    // bytes nor a further kind word after it.
    w.WriteUInt32(0);
}

// The script stored with the given commands (kind, stored indent), none with attributes.
Bytes plainScript(int version, const std::vector<std::pair<FuncType, std::int32_t>>& commands) {
    BinaryWriter w;
    header(w, version);
    // TALK is read back by the indent test, so it has to stay in step with the expectation there.
    w.WriteInt32(static_cast<std::int32_t>(Script::Trigger::TALK));
    w.WriteInt32(static_cast<std::int32_t>(commands.size()));
    for (auto [type, indent] : commands)
        plain(w, type, indent);
    // The two flags close the record behind the commands. ignoreHeight is the first and is stored
    // as true, so that the indent test can tell a value that was read from the default false.
    w.WriteBoolean(true);
    w.WriteBoolean(false);
    return writtenBytes(w);
}

std::vector<FuncType> typesOf(const Script& s) {
    std::vector<FuncType> out;
    for (auto c : s.commands)
        out.push_back(c.type);
    return out;
}
std::vector<std::int32_t> indentsOf(const Script& s) {
    std::vector<std::int32_t> out;
    for (auto c : s.commands)
        out.push_back(c.indent);
    return out;
}

// Counts only the lines written for single commands. These have a space before the colon; the line
// that sums up the rest starts with "Wrong line: " without that space and is left out of the
// count.
std::size_t wrongLines(const LogCapture& log) {
    std::size_t n = 0;
    for (const auto& m : log.messages())
        n += m.find("Wrong line : ") != std::string::npos;
    return n;
}

// Every field of two scripts, attributes by kind and value.
void expectSameScript(const Script& a, const Script& b) {
    EXPECT_EQ(a.trigger, b.trigger);
    EXPECT_EQ(a.ignoreHeight, b.ignoreHeight);
    EXPECT_EQ(a.expandArea, b.expandArea);
    // A fatal check, because the loop below indexes both lists by the length of the first. It
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        auto ca = a.commands[i], cb = b.commands[i];
        EXPECT_EQ(ca.type, cb.type);
        EXPECT_EQ(ca.indent, cb.indent);
        ASSERT_EQ(ca.attrList.size(), cb.attrList.size());
        for (std::size_t k = 0; k < ca.attrList.size(); ++k) {
            // All three getters are compared whatever the kind is: a getter that does not fit the
            // kind answers 0, an empty text or the empty GUID, so both sides still agree and no
            // switch over the kinds is needed.
            EXPECT_EQ(ca.attrList[k].type(), cb.attrList[k].type());
            EXPECT_EQ(ca.attrList[k].GetInt(), cb.attrList[k].GetInt());
            EXPECT_EQ(ca.attrList[k].GetGuid(), cb.attrList[k].GetGuid());
            EXPECT_EQ(ca.attrList[k].GetString(), cb.attrList[k].GetString());
        }
    }
}

// ---- Kind words ----

TEST(ScriptKindWords, PackFourteenKindsInTheFirstWordAndFifteenInEachAfter) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> kinds; // 1 int, 2 GUID, 3 text
        // The exact kind words expected; an empty list means that only their number is checked.
        std::vector<std::uint32_t> words;
    };
    const std::vector<std::uint8_t> fourteen(14, 1), fifteen(15, 1), sixteen(16, 1);
    std::vector<std::uint8_t> mixed250;
    // Repeats int, GUID, text, so that the fullest command mixes the kinds within each word and
    // across the word borders.
    for (int i = 0; i < Script::MAX_ATTR; ++i)
        mixed250.push_back(static_cast<std::uint8_t>(1 + i % 3));
    const std::uint32_t fourteenInts = 0x05555555; // tag 1 in fields 0 to 13
    // Each kind takes two bits, the first attribute in the lowest ones: int, GUID, text give 1 +
    // (2 << 2) + (3 << 4) = 57. The fifteenth int no longer fits the first word, which sets bit 30
    // and leaves the tag to a second word, 1. With sixteen ints the second word is 1 + (1 << 2) =
    // 5.
    const std::vector<Case> cases = {
        {"none", {}, {0}},
        {"int, GUID, text", {1, 2, 3}, {57}},
        {"fourteen", fourteen, {fourteenInts}},
        {"fifteen", fifteen, {fourteenInts | 1u << 30, 1}},
        {"sixteen", sixteen, {fourteenInts | 1u << 30, 5}},
        {"MAX_ATTR", mixed250, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Script s;
        // The returned object is a handle on the command inside the script: what is pushed through
        // it below shows up in s.commands[0].
        auto cmd = s.commands.add(FuncType::MESSAGE, 0);
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            // The offset makes the first seven positions negative, so the sign of stored ints is
            // covered as well.
            if (c.kinds[i] == 1) cmd.pushAttr(static_cast<std::int32_t>(i) - 7);
            if (c.kinds[i] == 2) cmd.pushAttr(kRef);
            if (c.kinds[i] == 3) cmd.pushAttr("テキスト" + std::to_string(i));
        }
        BinaryWriter w;
        // The command is saved alone, without a record header, so the bytes start with its kind
        // and indent and the kind words can be read raw.
        s.commands[0].save(w);
        Bytes b = writtenBytes(w);
        BinaryReader r{std::span<const std::uint8_t>(b)};
        EXPECT_EQ(r.ReadInt32(), static_cast<std::int32_t>(FuncType::MESSAGE));
        EXPECT_EQ(r.ReadInt32(), 0);
        std::vector<std::uint32_t> words;
        // A word is present even without attributes, so one is read before the test. A set bit 30
        // makes the shifted value nonzero and announces one more word.
        do
            words.push_back(r.ReadUInt32());
        while (words.back() >> 30);
        // For MAX_ATTR only the count is checked: sixteen words hold 14 + 15 * 15 = 239 kinds and
        // seventeen hold 254, so the full command needs the seventeenth.
        if (!c.words.empty())
            EXPECT_EQ(words, c.words);
        else
            EXPECT_EQ(words.size(), 17u);

        auto copy = roundTrip(s);
        ASSERT_EQ(copy->commands[0].attrList.size(), c.kinds.size());
        expectSameScript(s, *copy);
    }
}

TEST(ScriptKindWords, KindTagZeroInsideAWordIsSkipped) {
    // Fields: int, none, text -> the attributes int, text.
    BinaryWriter w;
    header(w, 9);
    w.WriteInt32(0);
    w.WriteInt32(1);
    w.WriteInt32(static_cast<std::int32_t>(FuncType::MESSAGE));
    w.WriteInt32(0);
    // The shifts bind before the ors: 1 + 0 + (3 << 4) = 49, which is int in field 0, nothing in
    // field 1 and text in field 2.
    w.WriteUInt32(1 | 0 << 2 | 3 << 4);
    // Only two values follow for the three fields. A field with tag 0 owns no bytes, so a reader
    // that took something for it would lose its place in the text.
    w.WriteInt32(42);
    w.WriteString("hi");
    w.WriteBoolean(false);
    w.WriteBoolean(false);
    auto s = loadAs<Script>(writtenBytes(w));
    ASSERT_EQ(s->commands[0].attrList.size(), 2u);
    EXPECT_EQ(s->commands[0].attrList[0].GetInt(), 42);
    EXPECT_EQ(s->commands[0].attrList[1].GetString(), "hi");
}

// ---- Round trips and the command views ----

std::unique_ptr<Script> sampleScript() {
    // Tests address these commands by position: 1 is the first with a text as its second
    // attribute, 5 is the VARIABLE and 8 the unknown kind. The indents are the ones the loader
    // works out itself; any other value would make a loaded copy differ from its source. Each call
    // makes a script with a GUID of its own.
    auto s = std::make_unique<Script>();
    s->name = "EV001 ページ1";
    s->trigger = Script::Trigger::PARALLEL;
    s->ignoreHeight = true;
    s->expandArea = true;
    auto add = [&](FuncType t, std::int32_t indent) { return s->commands.add(t, indent); };
    {
        auto c = add(FuncType::IFSWITCH, 0);
        c.pushAttr(12);
        c.pushAttr(0);
        c.pushAttr(kRef);
    }
    {
        auto c = add(FuncType::MESSAGE, 1);
        c.pushAttr(0);
        c.pushAttr("こんにちは、旅の人。\\n気をつけて。");
    }
    add(FuncType::ELSE, 0);
    {
        auto c = add(FuncType::CHOICES, 1);
        c.pushAttr(2);
        c.pushAttr("はい");
        // An empty text is still an attribute and must keep its place in the list after a round
        // trip.
        c.pushAttr("");
    }
    add(FuncType::BRANCH, 1);
    {
        auto c = add(FuncType::VARIABLE, 2);
        c.pushAttr(std::numeric_limits<std::int32_t>::min());
        // Pushed as unsigned to cover the full bit range; read back as an int it is -1.
        c.pushAttr(0xFFFFFFFFu);
    }
    add(FuncType::ENDIF, 1);
    add(FuncType::ENDIF, 0);
    // A kind this program does not know is kept.
    add(static_cast<FuncType>(200), 0).pushAttr(Guid{});
    return s;
}

TEST(ScriptRecord, RoundTripsWithEveryFieldAndAttribute) {
    auto s = sampleScript();
    auto copy = roundTrip(*s, {6, 9}, [](const Script& a, const Script& b) { expectSameScript(a, b); });
    EXPECT_EQ(copy->commands[5].attrList[1].GetInt(), -1);
    // The empty GUID keeps its kind: an attribute is told apart by its tag and not by whether its
    // value is empty.
    EXPECT_EQ(copy->commands[8].attrList[0].type(), Script::Attr::ATTR_GUID);

    Catalog catalog;
    Script* loaded = roundTripInCatalog(catalog, *s);
    ASSERT_NE(loaded, nullptr);
    expectSameScript(*s, *loaded);

    // Copying into a script that has commands replaces them.
    Script other;
    other.commands.add(FuncType::WAIT).pushAttr(5);
    other.copyFrom(s.get());
    // Equal bytes show that nothing of the WAIT command or its attribute 5 is left in the target.
    EXPECT_EQ(savedBytes(other), savedBytes(*s));
}

TEST(ScriptRecord, AttributeGettersAnswerEmptyForOtherKindsAndMissingAttributes) {
    Script s;
    auto c = s.commands.add(FuncType::MESSAGE);
    c.pushAttr(7);
    c.pushAttr("text");
    c.pushAttr(kRef);
    const auto& list = std::as_const(s).commands[0].attrList;
    EXPECT_EQ(list[0].GetString(), "");
    EXPECT_EQ(list[0].GetGuid(), Guid{});
    EXPECT_EQ(list[1].GetInt(), 0);
    EXPECT_EQ(list[1].GetGuid(), Guid{});
    EXPECT_EQ(list[2].GetInt(), 0);
    EXPECT_EQ(list[2].GetString(), "");
    EXPECT_EQ(list[2].GetGuid(), kRef);
    // Three attributes were pushed, so index 3 is one past the end. The answer is an attribute of
    // type 0 with empty values and no exception, so callers may ask for optional attributes
    // without checking the length.
    Script::Attr missing = list[3];
    EXPECT_EQ(missing.type(), 0);
    EXPECT_EQ(missing.GetInt(), 0);
    EXPECT_EQ(missing.GetString(), "");
    EXPECT_EQ(missing.GetGuid(), Guid{});
}

TEST(ScriptRecord, AttributesPushedToAnEarlierCommandStayWithIt) {
    Script s;
    auto first = s.commands.add(FuncType::WAIT, 0);
    first.pushAttr(1);
    auto second = s.commands.add(FuncType::MESSAGE, 0);
    second.pushAttr("second");
    auto third = s.commands.add(FuncType::PLAYSE, 0);
    third.pushAttr(kRef);
    // By now two later commands have attributes. "late" has to land behind the 1 of the first
    // command and the int 2 behind "second", without shifting what belongs to the commands after
    // them.
    s.commands[0].pushAttr("late");
    s.commands[1].pushAttr(2);

    auto copy = roundTrip(s);
    std::vector<std::vector<std::string>> seen;
    for (auto cmd : copy->commands) {
        auto& row = seen.emplace_back();
        // Each attribute becomes a text according to its kind, so a single comparison covers which
        // command holds it and in which order.
        for (Script::Attr a : cmd.attrList)
            row.push_back(a.type() == Script::Attr::ATTR_INT    ? std::to_string(a.GetInt())
                          : a.type() == Script::Attr::ATTR_GUID ? a.GetGuid().ToString()
                                                                : a.GetString());
    }
    EXPECT_EQ(seen,
              (std::vector<std::vector<std::string>>{{"1", "late"}, {"second", "2"}, {kRef.ToString()}}));
}

TEST(ScriptRecord, TextsPassThroughAnActiveDictionary) {
    Script s;
    s.guId = kGuid;
    s.commands.add(FuncType::MESSAGE).pushAttr("hello");
    auto dic = std::make_shared<BinaryReaderWrapper::UserDictionary>();
    // The key is the script's GUID together with the stored text, which is why the script is given
    // kGuid before it is saved.
    dic->tryAdd({kGuid, "hello"}, "bonjour");
    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::USER, dic);
    auto copy = loadAs<Script>(savedBytes(s));
    // The dictionary is set on the reader class and not on one reader, so it is switched off again
    // before later tests load their texts.
    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::NOT_USE,
                                            std::shared_ptr<const BinaryReaderWrapper::UserDictionary>());
    EXPECT_EQ(copy->commands[0].attrList[0].GetString(), "bonjour");
}

// ---- Scripts that view the file they were loaded from ----

// A database file holding only this script.
Bytes databaseOf(Script& s) {
    return RawDatabase().chunk(Catalog::SIGNATURE_SCRIPT, s).bytes();
}

// Loads the payload as a script chunk claiming that many bytes into the catalog: the script,
// which views its file, reads as plainRead and writes the same bytes. Returns it (null, a
// failure, when it is missing).
const Script* expectViewedAsRead(Catalog& catalog, const Bytes& payload, std::size_t claimed,
                                 Script& plainRead) {
    // The claimed size can be larger than the payload, which gives a chunk that promises more
    // bytes than the file holds.
    MemoryStream in =
        RawDatabase().chunk(Catalog::SIGNATURE_SCRIPT, payload, static_cast<std::int32_t>(claimed)).stream();
    LogCapture log;
    // The result is not checked, as callers also pass scripts cut short; what counts is the record
    // that ends up in the catalog.
    catalog.load(in, Catalog::NEVER);
    // The payload's header must carry kGuid, otherwise the script is not found here.
    auto* loaded = catalog.getItemFromGuid<Script>(kGuid);
    // A fatal gtest check cannot stand in a function that returns a value, so the null case is
    // reported and then left by hand.
    EXPECT_NE(loaded, nullptr);
    if (!loaded) return nullptr;
    expectSameScript(plainRead, *loaded);
    EXPECT_EQ(savedBytes(*loaded), savedBytes(plainRead));
    return loaded;
}

TEST(ScriptFileViews, ALoadedScriptKeepsItsFileAndOwnsWhatItGains) {
    auto s = sampleScript();
    Catalog catalog;
    {
        MemoryStream in(databaseOf(*s)); // gone before the script is read
        ASSERT_EQ(catalog.load(in, Catalog::NEVER), Catalog::RESULT_NOERROR);
    }
    auto* loaded = catalog.getItemFromGuid<Script>(s->guId);
    ASSERT_NE(loaded, nullptr);
    expectSameScript(*s, *loaded);
    EXPECT_EQ(savedBytes(*loaded), savedBytes(*s));

    // A copy owns its attributes: it outlives the catalog and its file.
    auto copy = Common::Rom::RomItem::Clone<Script>(loaded);

    // A text pushed from the script's own file, then a command: the script lets its file go,
    // which was the last holder of those bytes.
    std::size_t m = 0;
    // Stops at command 1: the second attribute of command 0 is an int, that of the MESSAGE a text.
    // There must be such a command, as the loop has no other end.
    while (s->commands[m].attrList[1].type() != Script::Attr::ATTR_STRING)
        ++m;
    const std::string text = s->commands[m].attrList[1].GetString();
    ASSERT_FALSE(text.empty());
    // The view points into the very bytes the script is about to let go, so the push has to take
    // the text over before it releases them.
    loaded->commands[m].pushAttr(loaded->commands[m].attrList[1].stringView());
    loaded->commands.add(FuncType::WAIT).pushAttr(30);
    // The same two changes in the same order on the source script, so that both can still be
    // compared command by command.
    s->commands[m].pushAttr(text);
    s->commands.add(FuncType::WAIT).pushAttr(30);
    expectSameScript(*s, *loaded);
    EXPECT_EQ(savedBytes(*loaded), savedBytes(*s));

    // After this the record pointed to by loaded is no longer used; only the clone is read.
    catalog.clear(false);
    // A freshly built sample has another GUID than the clone, which does not matter here because
    // expectSameScript leaves GUIDs out. It is needed because s was changed above.
    auto original = sampleScript();
    expectSameScript(*original, *copy);
}

TEST(ScriptFileViews, AScriptCutShortReadsAsFromAPlainReader) {
    // A text, then a GUID of which only four bytes are stored before the file ends.
    BinaryWriter w;
    header(w, 9);
    w.WriteInt32(static_cast<std::int32_t>(Script::Trigger::AUTO));
    w.WriteInt32(2);
    w.WriteInt32(static_cast<std::int32_t>(FuncType::MESSAGE));
    w.WriteInt32(0);
    w.WriteUInt32(3);
    w.WriteString("hello");
    w.WriteInt32(static_cast<std::int32_t>(FuncType::PLAYSE));
    w.WriteInt32(0);
    w.WriteUInt32(2);
    // Four of the sixteen GUID bytes. The twelve others and the two flags that close a record are
    // not stored.
    w.WriteBytes(kRef.bytes.data(), 4);
    Bytes payload = writtenBytes(w);

    // A chunk that claims more than it stores reads zeros after its bytes; one that does not
    // ends inside the GUID, which then reads as the empty GUID.
    for (std::size_t claimedExtra : {40u, 0u}) {
        SCOPED_TRACE(claimedExtra);
        const std::size_t claimed = payload.size() + claimedExtra;
        Script plainRead(Script::forLoading);
        try {
            BinaryReaderWrapper r(Common::ChunkBytes{std::span<const std::uint8_t>(payload), claimed}, 9);
            // Running out of data is expected in the second case. The script keeps what was read
            // up to then, and that is what the view is compared with.
            plainRead.load(r);
        } catch (const EndOfData&) {
        }
        // The command with the short GUID is kept in both cases, unlike a command whose text is
        // cut short, which ScriptDamaged expects to be dropped.
        ASSERT_EQ(plainRead.commands.size(), 2u);
        // The first byte tells the cases apart: padded with zeros the GUID still starts like kRef,
        // while at the true end of the data even the four stored bytes are given up.
        EXPECT_EQ(plainRead.commands[1].attrList[0].GetGuid().bytes[0], claimedExtra ? kRef.bytes[0] : 0);

        Catalog catalog;
        const Script* loaded = expectViewedAsRead(catalog, payload, claimed, plainRead);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->commands[0].attrList[0].GetString(), "hello");
    }
}

// Commands of every mix of attribute kinds (in one kind word or more, with texts short, empty
// and longer than one length byte holds), and the same list cut short anywhere in its last
// commands: viewed in the file, the script reads as a plain reader reads it.
TEST(ScriptFileViews, EveryLayoutOfAttributesReadsAsFromAPlainReader) {
    Script s;
    s.guId = kGuid;
    s.trigger = Script::Trigger::TALK;
    // The fixed seed gives the same kinds, counts and text lengths in each run, so a failing cut
    // can be repeated. Only the GUID values differ, and their size does not.
    std::mt19937 rng(7);
    // None of these kinds opens or closes a block, so the indent 0 given to each command is also
    // the one the loader computes.
    const FuncType kinds[] = {FuncType::MESSAGE, FuncType::WAIT, FuncType::PLAYSE, FuncType::VARIABLE};
    for (int i = 0; i < 600; ++i) {
        auto c = s.commands.add(kinds[rng() % 4], 0);
        // 0 to 19 attributes: up to 14 fit one kind word, more need a second.
        for (int k = 0, n = static_cast<int>(rng() % 20); k < n; ++k) {
            switch (rng() % 3) {
            case 0:
                c.pushAttr(static_cast<std::int32_t>(rng()));
                break;
            case 1:
                c.pushAttr(Guid::NewGuid());
                break;
            default:
                // About one text in four has 120 to 419 characters, the others 0 to 11, where 0
                // gives the empty text. The letter follows the attribute's position, so a mixed-up
                // text shows where it came from.
                c.pushAttr(
                    std::string(rng() % 4 ? rng() % 12 : 120 + rng() % 300, 'a' + static_cast<char>(k)));
                break;
            }
        }
    }
    const Bytes whole = savedBytes(s);
    // Cuts each length from 0 to 40 bytes, then goes on in steps of 23 (63, 86 and so on up to
    // 385). The fine steps meet the closing flags and the borders inside the last attributes one
    // byte at a time.
    for (std::size_t cut = 0; cut <= 400; cut += cut < 40 ? 1 : 23) {
        SCOPED_TRACE("cut by " + std::to_string(cut));
        const Bytes payload(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(cut));
        Script plainRead(Script::forLoading);
        try {
            // A cut may end the reading with different exceptions, so each standard one is
            // accepted; the test is about both ways of reading giving the same script.
            BinaryReaderWrapper r(std::span<const std::uint8_t>(payload), 9);
            plainRead.load(r);
        } catch (const std::exception&) {
        }
        Catalog catalog;
        const Script* loaded = expectViewedAsRead(catalog, payload, payload.size(), plainRead);
        // Only the uncut payload can equal the source; the shorter ones are compared with the
        // plain reader alone.
        if (loaded && cut == 0) expectSameScript(s, *loaded);
    }
}

// ---- Indents ----

TEST(ScriptIndents, FollowTheBlockStructureWhateverWasStored) {
    struct Case {
        const char* what;
        std::vector<std::pair<FuncType, std::int32_t>> stored;
        std::vector<std::int32_t> indents;
        // How many commands have a stored indent that differs from the computed one, each giving
        // one log line.
        std::size_t wrong;
    };
    // A command inside a block stands one deeper than its opener; ELSE, BRANCH and the closers
    // stand level with it. A wrong stored 3 is replaced by 1 and does not affect the lines after
    // it. A closer without an opener stays at 0 and never goes negative. In the unclosed case the
    // results are 0, 1, 2 against stored zeros, hence two wrong lines.
    const std::vector<Case> cases = {
        {"IF ELSE ENDIF, stored right",
         {{FuncType::IF, 0},
          {FuncType::MESSAGE, 1},
          {FuncType::ELSE, 0},
          {FuncType::MESSAGE, 1},
          {FuncType::ENDIF, 0}},
         {0, 1, 0, 1, 0},
         0},
        {"one wrong indent",
         {{FuncType::IF, 0},
          {FuncType::MESSAGE, 3},
          {FuncType::ELSE, 0},
          {FuncType::MESSAGE, 1},
          {FuncType::ENDIF, 0}},
         {0, 1, 0, 1, 0},
         1},
        {"a stray closer first",
         {{FuncType::ENDIF, 0}, {FuncType::MESSAGE, 0}, {FuncType::ENDLOOP, 0}},
         {0, 0, 0},
         0},
        {"loops, choices and branches",
         {{FuncType::LOOP, 0},
          {FuncType::CHOICES, 1},
          {FuncType::BRANCH, 1},
          {FuncType::BREAK, 2},
          {FuncType::ENDIF, 1},
          {FuncType::ENDLOOP, 0},
          {FuncType::END, 0}},
         {0, 1, 1, 2, 1, 0, 0},
         0},
        {"unclosed blocks",
         {{FuncType::IFITEM, 0}, {FuncType::BOSSBATTLE, 0}, {FuncType::WAIT, 0}},
         {0, 1, 2},
         2},
    };
    // The name is shared by all readers and appears in the log line checked at the end, so it is
    // set before the loads.
    BinaryReaderWrapper::currentEventName = "EV001";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        auto s = loadAs<Script>(plainScript(9, c.stored));
        EXPECT_EQ(indentsOf(*s), c.indents);
        EXPECT_EQ(wrongLines(log), c.wrong);
        EXPECT_TRUE(s->ignoreHeight);
        EXPECT_EQ(s->trigger, Script::Trigger::TALK);
    }
    // A new capture, so the text is looked for only in this load. It reuses the case at index 1,
    // the one with a single wrong indent, so the order of the table matters.
    LogCapture log;
    loadAs<Script>(plainScript(9, cases[1].stored));
    EXPECT_TRUE(log.contains("Wrong line : EV001 / 1 MESSAGE"));
}

// A script whose every command has a wrong indent does not flood the log: each file's load writes a
// few of its wrong lines and counts the rest in one line.
TEST(ScriptIndents, WrongLinesAreWrittenABoundedNumberOfTimesPerFile) {
    // MESSAGE opens no block, so the right indent is 0 throughout and all 1000 stored values of 3
    // are wrong.
    const std::vector<std::pair<FuncType, std::int32_t>> stored(1000, {FuncType::MESSAGE, 3});
    const Bytes file = RawDatabase().chunk(Common::Catalog::SIGNATURE_SCRIPT, plainScript(9, stored)).bytes();
    BinaryReaderWrapper::currentEventName = "EV001";
    LogCapture log;
    // Two loads show that the count starts anew with each file; a count kept for the whole run
    // would leave the second load without its own lines.
    for (int load = 0; load < 2; ++load) {
        Common::Catalog c;
        Common::MemoryStream s(file);
        ASSERT_EQ(c.load(s, Common::Catalog::NEVER), Common::Catalog::RESULT_NOERROR);
        ASSERT_EQ(c.getFullList().size(), 1u);
        EXPECT_EQ(indentsOf(*dynamic_cast<Script*>(c.getFullList()[0])), std::vector<std::int32_t>(1000, 0));
    }
    const std::size_t shown = Platform::LogRepeatLimit::kShown;
    EXPECT_EQ(wrongLines(log), 2 * shown);
    // Each load adds one line for the suppressed rest, which wrongLines does not count: kShown + 1
    // messages per file, for two files.
    EXPECT_EQ(log.messages().size(), 2 * shown + 2);
    EXPECT_TRUE(log.contains("Wrong line: " + std::to_string(1000 - shown) + " more like this not shown"));
}

TEST(ScriptIndents, OldShopAndInnGainElseAndEndif) {
    struct Case {
        int version;
        std::vector<std::pair<FuncType, std::int32_t>> stored;
        std::vector<FuncType> types;
        std::vector<std::int32_t> indents;
    };
    using F = FuncType;
    // In versions 2 and 4 an ELSE and an ENDIF are put right behind the SHOP or INN, so the block
    // is closed before the next stored command: the MESSAGE after the SHOP stays at 0. In version
    // 5 nothing is added, the SHOP stays open and its MESSAGE stands at 1.
    const std::vector<Case> cases = {
        {4, {{F::SHOP, 0}, {F::MESSAGE, 0}}, {F::SHOP, F::ELSE, F::ENDIF, F::MESSAGE}, {0, 0, 0, 0}},
        {2,
         {{F::IF, 0}, {F::INN, 1}, {F::ENDIF, 0}},
         {F::IF, F::INN, F::ELSE, F::ENDIF, F::ENDIF},
         {0, 1, 1, 1, 0}},
        {5, {{F::SHOP, 0}, {F::MESSAGE, 1}}, {F::SHOP, F::MESSAGE}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        LogCapture log;
        // The version is needed twice, for the layout of the stored header and for the reader that
        // decides on the added commands.
        auto s = loadAs<Script>(plainScript(c.version, c.stored), c.version);
        EXPECT_EQ(s->guId, kGuid);
        EXPECT_EQ(typesOf(*s), c.types);
        EXPECT_EQ(indentsOf(*s), c.indents);
        // The stored indents are those from before the insertion, yet none may be reported: the
        // added pair closes its own block and leaves the depth of the later commands as it was.
        EXPECT_EQ(wrongLines(log), 0u);
        for (auto cmd : s->commands)
            EXPECT_TRUE(cmd.attrList.empty());
    }
}

// ---- Damaged command lists ----

TEST(ScriptDamaged, KeepsTheWholeCommandsReadBeforeTheFault) {
    // Two whole commands come before each fault, so the checks can tell a loader that keeps them
    // from one that drops the list.
    auto start = [](BinaryWriter& w, std::int32_t count) {
        header(w, 9);
        w.WriteInt32(static_cast<std::int32_t>(Script::Trigger::AUTO));
        w.WriteInt32(count);
        plain(w, FuncType::IF, 0);
        plain(w, FuncType::MESSAGE, 1);
    };
    auto kinds = [](BinaryWriter& w, FuncType type, std::initializer_list<std::uint32_t> words) {
        w.WriteInt32(static_cast<std::int32_t>(type));
        w.WriteInt32(0);
        for (std::uint32_t word : words)
            w.WriteUInt32(word);
    };
    // The first value is tag 1 in all fifteen fields of a word, the second only the bit that
    // announces another word.
    const std::uint32_t fifteenInts = 0x15555555, continued = 1u << 30;

    struct Case {
        const char* what;
        std::function<void(BinaryWriter&)> rest;
        bool formatError;
    };
    const std::vector<Case> cases = {
        {"ends inside an attribute",
         [&](BinaryWriter& w) {
             // 1 + (3 << 2) = 13, an int and then a text. The int is complete, but the command is
             // dropped with its text, as only whole commands stay.
             kinds(w, FuncType::MESSAGE, {1 | 3 << 2});
             w.WriteInt32(1);
             w.WriteByte(10); // a text of 10 bytes, 2 given
             w.WriteBytes("ab", 2);
         },
         false},
        {"kinds that need more bytes than remain",
         [&](BinaryWriter& w) {
             // Fourteen ints need 56 bytes, so this fails although the kind word itself is well
             // formed.
             kinds(w, FuncType::VARIABLE, {0x05555555}); // fourteen ints, 8 bytes
             w.WriteInt64(0);
         },
         false},
        {"a command count beyond the data", [](BinaryWriter&) {}, false},
        {"continuation words without end",
         [&](BinaryWriter& w) {
             w.WriteInt32(static_cast<std::int32_t>(FuncType::WAIT));
             w.WriteInt32(0);
             // These words carry no kinds at all, so a limit on attributes would not stop them.
             // The loader has to refuse the chain itself before the data runs out, since that
             // would give EndOfData instead of FormatError.
             for (int i = 0; i < 40; ++i)
                 w.WriteUInt32(continued);
         },
         true},
        {"more kinds than MAX_ATTR",
         [&](BinaryWriter& w) {
             w.WriteInt32(static_cast<std::int32_t>(FuncType::VARIABLE));
             w.WriteInt32(0);
             for (int i = 0; i < 16; ++i)
                 w.WriteUInt32(fifteenInts | continued);
             w.WriteUInt32(fifteenInts);
             // One int for each of the 17 * 15 = 255 fields, so the data cannot run out first and
             // the error comes from the number of kinds.
             for (int i = 0; i < 17 * 15; ++i)
                 w.WriteInt32(i);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryWriter w;
        // A count far beyond the data: nothing may be sized by it.
        start(w, 1'000'000'000);
        c.rest(w);
        Bytes b = writtenBytes(w);
        Script s(Script::forLoading);
        BinaryReaderWrapper r(std::span<const std::uint8_t>(b), 9);
        if (c.formatError)
            EXPECT_THROW(s.load(r), FormatError);
        else
            EXPECT_THROW(s.load(r), EndOfData);
        // The header and the trigger are stored before the commands and therefore survive the
        // fault. The flags come after them and keep their defaults.
        EXPECT_EQ(s.guId, kGuid);
        EXPECT_EQ(s.trigger, Script::Trigger::AUTO);
        EXPECT_EQ(typesOf(s), (std::vector<FuncType>{FuncType::IF, FuncType::MESSAGE}));
        EXPECT_EQ(indentsOf(s), (std::vector<std::int32_t>{0, 1}));
        EXPECT_FALSE(s.ignoreHeight); // not reached: the default
    }

    // Through a database file: the record is added with what was read, the rest at defaults.
    BinaryWriter w;
    start(w, 3);
    // The third command announces a text of 100 bytes and has none of them, so two commands remain
    // of the three counted.
    kinds(w, FuncType::MESSAGE, {3});
    w.WriteByte(100);
    Bytes payload = writtenBytes(w);
    MemoryStream in = RawDatabase().chunk(Catalog::SIGNATURE_SCRIPT, payload).stream();
    Catalog catalog;
    LogCapture log;
    // A damaged record does not make the load of the file fail: the exception seen above from a
    // direct load does not reach the caller of the catalog.
    ASSERT_EQ(catalog.load(in, Catalog::NEVER), Catalog::RESULT_NOERROR);
    auto* loaded = catalog.getItemFromGuid<Script>(kGuid);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->commands.size(), 2u);
    EXPECT_FALSE(loaded->expandArea);
}

// ---- Records made for loading ----

TEST(ScriptRecord, OnlyRecordsMadeForLoadingGoWithoutAGuid) {
    // A record made for loading gets its GUID from the stored header, so it starts without one.
    // Each other way of making a script must give a fresh GUID, as catalogs find records by it.
    EXPECT_TRUE(Script(Script::forLoading).guId.isEmpty());
    EXPECT_TRUE(Common::Rom::makeForLoading<Script>()->guId.isEmpty());
    auto a = Catalog::createItem<Script>(), b = Catalog::createItem<Script>();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a->guId.isEmpty());
    EXPECT_NE(a->guId, b->guId);
    EXPECT_FALSE(Script().guId.isEmpty());
}

// ---- Auto-move scripts ----

TEST(MoveScript, LoopsEightStepsOfTheMoveKindAndTwoRandomOnes) {
    using MoveType = Common::Rom::EventMoveType;
    // Four different values, so that a swapped order in the move attributes would be noticed.
    const std::array<std::int32_t, 4> limits = {13, 7, 2, 9};
    struct Case {
        MoveType type;
        int timing;
        // The value expected as the first attribute of the first eight moves. The last two moves
        // have 4, the same as for RANDOM.
        std::int32_t kind;
        // LOOP and ENDLOOP around ten steps: with a wait after each move 2 + 10 * 2 = 22, without
        // waits 2 + 10 = 12. Timing 3 is the one that adds no wait.
        std::size_t commands;
    };
    for (const Case& c : {Case{MoveType::RANDOM, 0, 4, 22}, Case{MoveType::FOLLOW, 0, 5, 22},
                          Case{MoveType::ESCAPE, -2, 6, 22}, Case{MoveType::NONE, 3, 0, 12}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto s = Common::Util::createMoveScript(c.type, c.timing, limits, "walk");
        EXPECT_EQ(s->name, "AutoMove");
        EXPECT_EQ(s->trigger, Script::Trigger::PARALLEL_MV);
        ASSERT_EQ(s->commands.size(), c.commands);
        EXPECT_EQ(s->commands[0].type, FuncType::LOOP);
        EXPECT_EQ(s->commands.back().type, FuncType::ENDLOOP);
        EXPECT_EQ(s->commands.back().indent, 0);
        const std::size_t stride = c.commands == 22 ? 2 : 1;
        for (std::size_t step = 0; step < 10; ++step) {
            // The 1 skips the LOOP. With waits the last move is at 1 + 9 * 2 = 19 and its WAIT at
            // 20, just before the ENDLOOP at 21.
            auto move = s->commands[1 + step * stride];
            EXPECT_EQ(move.type, FuncType::ROUTE_MOVE);
            EXPECT_EQ(move.indent, 1);
            ASSERT_EQ(move.attrList.size(), 7u);
            EXPECT_EQ(move.attrList[0].GetInt(), step < 8 ? c.kind : 4);
            EXPECT_EQ(move.attrList[1].GetInt(), 1);
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_EQ(move.attrList[2 + k].GetInt(), limits[k]);
            EXPECT_EQ(move.attrList[6].GetString(), "walk");
            if (stride == 2) {
                EXPECT_EQ(s->commands[2 + step * 2].type, FuncType::WAIT);
            }
        }
    }
}

TEST(MoveScript, WaitFramesFollowTheTiming) {
    // From -3 to 2 the wait shrinks from 120 to 15 frames. Values outside the known range, here 7
    // and -4, fall back to 30, the wait of timing 1.
    const std::vector<std::pair<int, int>> frames = {{-3, 120}, {-2, 100}, {-1, 80}, {0, 60},
                                                     {1, 30},   {2, 15},   {7, 30},  {-4, 30}};
    for (auto [timing, expected] : frames) {
        SCOPED_TRACE(timing);
        Script s;
        Common::Util::addWait(s, timing);
        ASSERT_EQ(s.commands.size(), 1u);
        EXPECT_EQ(s.commands[0].type, FuncType::WAIT);
        // The wait is made for the body of the move loop, so it has indent 1 even in a script that
        // holds nothing else.
        EXPECT_EQ(s.commands[0].indent, 1);
        ASSERT_EQ(s.commands[0].attrList.size(), 2u);
        EXPECT_EQ(s.commands[0].attrList[0].GetInt(), expected);
        EXPECT_EQ(s.commands[0].attrList[1].GetInt(), 0);
    }
    Script s;
    // Timing 3 means no wait at all: no command is added, rather than a WAIT of 0 frames. This is
    // what makes the shorter move script of 12 commands.
    Common::Util::addWait(s, 3);
    EXPECT_TRUE(s.commands.empty());
}

} // namespace
} // namespace Morva::Test
