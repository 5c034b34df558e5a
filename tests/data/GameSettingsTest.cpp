// The game settings record: its stored order, files that end early, the name tables, the title
// screen and its colour texts.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/GameSettings.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Common::ChunkCount;
using Common::EndOfData;
using Common::FormatError;
using Common::Rom::GameSettings;
using Common::Rom::Glossary;
using Common::Rom::ThirdPersonCameraSettings;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;
using Title = GameSettings::TitleScreen;

// The parse result is dereferenced unchecked, so pass well-formed GUID literals here and not text
// that might fail to parse.
Guid parse(const char* text) {
    return *Guid::Parse(text);
}

// Numbers the texts from 0, so texts(w, "shop", 9) writes shop0 to shop8. No count goes into the
// stream; a step whose stored form has one, such as step 8, writes it first.
void texts(BinaryWriter& w, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i)
        w.WriteString(prefix + std::to_string(i));
}

// Writes the bare values with no length before them. Steps that store a size, such as the camera
// steps, write it themselves.
void floats(BinaryWriter& w, std::initializer_list<float> values) {
    for (float v : values)
        w.WriteSingle(v);
}

// A settings record written by hand, step by step in its stored order, with a marker value in
// each step; it stops after step lastStep (39 is the whole record).
struct SettingsFixture {
    // Steps numbered up to and including this value are written; the GUID and the name come before
    // step 1 and are there whatever the value. The tests fill this struct by position, as in
    // SettingsFixture{39, bad}, so the order of the two members matters.
    int lastStep = 39;
    // Index of the first switch name in step 4. 999 is accepted as the table's last slot, while
    // the refusal test passes 1000 and -1.
    std::int32_t switchIndex = 999;

    Bytes bytes() const {
        BinaryWriter w;
        w.WriteGuid(filledGuid(0xA0));
        w.WriteString("My Game");
        // Steps above lastStep write nothing, so a shortened record is an exact prefix of the
        // whole one. That holds only while the calls below stay in ascending order with no gaps
        // filled later; a step moved out of order would also shift what the reader takes for the
        // fields after it.
        auto step = [&](int n, auto&& write) {
            if (n <= lastStep) write();
        };
        // Lists are stored as an Int32 count followed by their entries, here one party member.
        step(1, [&] {
            w.WriteInt32(1);
            w.WriteGuid(filledGuid(1));
        });
        step(2, [&] {
            w.WriteInt32(1);
            w.WriteGuid(filledGuid(2));
            w.WriteInt32(5);
        });
        // Four different values in a row: 1234 is the money, 3 and 4 are startX and startY, and
        // the GUID is the start map. Swapping any two would show up in the reading test.
        step(3, [&] {
            w.WriteInt32(1234);
            w.WriteInt32(3);
            w.WriteInt32(4);
            w.WriteGuid(filledGuid(3));
        });
        // Two index and text pairs, the high index first, so the names must be placed by their
        // stored index and not by their position. The variable index also has to stay in the first
        // pair: the refusal test expects an empty table, which would fail if a good entry had been
        // read before the bad one.
        step(4, [&] {
            w.WriteInt32(2);
            w.WriteInt32(switchIndex);
            w.WriteString("last switch");
            w.WriteInt32(0);
            w.WriteString("first switch");
        });
        step(5, [&] {
            w.WriteInt32(1);
            w.WriteInt32(7);
            w.WriteString("seven");
        });
        // Gives 0x10 to 0x15, from messageWindow to equipEffectIcon. Consecutive fill values make
        // a skipped or doubled read visible in the last field of the group.
        step(6, [&] {
            for (std::uint8_t i = 0; i < 6; ++i)
                w.WriteGuid(filledGuid(0x10 + i));
        });
        step(7, [&] { texts(w, "shop", 9); });
        // The count is one more than the 13 names that are kept. The reader must still consume the
        // 14th text, or step 9 would take its bytes for the route GUID.
        step(8, [&] {
            w.WriteInt32(14);
            texts(w, "attr", 14);
        });
        step(9, [&] { w.WriteGuid(filledGuid(0x20)); });
        // Fifty texts with no count in front, so the reader has to know the number. The test
        // checks the first, the last and two between them, menu10 and menu44.
        step(10, [&] { texts(w, "menu", 50); });
        step(11, [&] { w.WriteGuid(filledGuid(0x21)); });
        step(12, [&] { texts(w, "battle", 23); });
        // Gives 0x30 to 0x39. The sixth, 0x35, is seSelect and the seventh, 0x36, is seItem.
        step(13, [&] {
            for (std::uint8_t i = 0; i < 10; ++i)
                w.WriteGuid(filledGuid(0x30 + i));
        });
        step(14, [&] {
            // A title from before the splash image: it ends after the cursor graphics.
            ChunkCount title(w);
            w.WriteInt32(32); // MiddleCenter
            w.WriteInt32(1);
            w.WriteInt32(1);
            w.WriteGuid(filledGuid(0x40));
            w.WriteString("reserved");
            w.WriteString("#FF8000");
            for (int i = 0; i < 3; ++i)
                w.WriteInt32(2);
            // Gives 0x41 to 0x44; the first is the text display window and the last is bgs.
            for (std::uint8_t i = 0; i < 4; ++i)
                w.WriteGuid(filledGuid(0x41 + i));
            texts(w, "entry", 3);
            w.WriteInt32(1);
            w.WriteInt32(1024);
            // G is no hex digit, so this text cannot be read as a colour and the item colour must
            // come out white, unlike the valid title colour above.
            w.WriteString("#GG8000");
            w.WriteInt32(1);
            w.WriteInt32(2);
            w.WriteGuid(filledGuid(0x45));
            // Closing the chunk here lets the reader see that no splash image follows. Without
            // that limit it would take the texts of step 15 for the rest of the title.
            title.finish();
        });
        step(15, [&] {
            w.WriteString("yes");
            w.WriteString("no");
            w.WriteString("about the game");
        });
        step(16, [&] { texts(w, "config", 13); });
        // Three entries with 0x50 twice. The loaded list must hold two, in the order of their
        // first appearance, though all three GUIDs have to be consumed.
        step(17, [&] {
            w.WriteInt32(3);
            w.WriteGuid(filledGuid(0x50));
            w.WriteGuid(filledGuid(0x51));
            w.WriteGuid(filledGuid(0x50));
        });
        // The subtitle is stored right behind two glossary texts but belongs to the record itself,
        // where the title screen picks it up.
        step(18, [&] {
            w.WriteString("money");
            w.WriteString("playTime");
            w.WriteString("the subtitle");
        });
        step(19, [&] { texts(w, "state", 14); });
        step(20, [&] {
            for (std::uint8_t i = 0; i < 3; ++i)
                w.WriteGuid(filledGuid(0x60 + i));
        });
        step(21, [&] {
            w.WriteString("font");
            w.WriteString("saveData");
        });
        // Each camera is preceded by its size in bytes: eight 4-byte floats make 32, two make 8.
        // Among the eight, xAngle is first and height last; the other pair is fov and then
        // eyeHeight.
        step(22, [&] {
            w.WriteInt32(32);
            floats(w, {-30, 45, 1, 20, 10, 2, 3, 4});
            w.WriteInt32(8);
            floats(w, {60, 1.5f});
        });
        // A preset has its name before the sized camera block. The fourth float, 100, is the
        // distance the test looks for.
        step(23, [&] {
            w.WriteInt32(1);
            w.WriteString("far");
            w.WriteInt32(32);
            floats(w, {-60, 90, 0, 100, 5, 0, 0, 0});
        });
        // Unlike the presets of step 23, these have a flag between name and camera telling whether
        // a third-person camera is stored too. With false, the first-person block follows at once
        // and tpPreset stays empty.
        step(24, [&] {
            w.WriteInt32(1);
            w.WriteString("eye");
            w.WriteBoolean(false);
            w.WriteInt32(8);
            floats(w, {45, 1.2f});
        });
        step(25, [&] {
            w.WriteInt32(1); // FPS_LIKE
            w.WriteInt32(1); // MODERN
        });
        step(26, [&] { w.WriteGuid(filledGuid(0x70)); });
        // Three icons share one sheet GUID and differ in the first byte: 0 for the escape icon, 1
        // for the next, 2 for the new item icon. The second byte is 2 in all of them, so mixing up
        // the two bytes would be noticed.
        step(27, [&] {
            for (std::uint8_t i = 0; i < 3; ++i) {
                w.WriteGuid(filledGuid(0x71));
                w.WriteByte(i);
                w.WriteByte(2);
            }
        });
        step(28, [&] {
            // A battle camera that stops after its first pose.
            ChunkCount camera(w);
            w.WriteInt32(32);
            floats(w, {-80, 10, 0, 90, 4, 1, 1, 0});
            camera.finish();
        });
        step(29, [&] { w.WriteBoolean(true); });
        step(30, [&] {
            w.WriteInt32(1);
            w.WriteGuid(filledGuid(0x80));
        });
        step(31, [&] {
            w.WriteBoolean(true);
            w.WriteInt32(1);
            w.WriteGuid(filledGuid(0x81));
        });
        step(32, [&] {
            w.WriteInt32(1280);
            w.WriteInt32(720);
            w.WriteInt32(1); // FREE
        });
        // The six texts run from the host's exportDestination, export0, to the Windows iconPath,
        // export5.
        step(33, [&] {
            ChunkCount exportSettings(w);
            texts(w, "export", 6);
            exportSettings.finish();
        });
        step(34, [&] {
            w.WriteGuid(filledGuid(0x90));
            w.WriteGuid(filledGuid(0x91));
        });
        // No test looks at these four texts, but they hold their place in the order: if they were
        // not consumed, inventoryFull would read "reserved0" instead of "inventory0".
        step(35, [&] { texts(w, "reserved", 4); });
        step(36, [&] { texts(w, "inventory", 4); });
        step(37, [&] { w.WriteInt32(500); });
        // 255 is the last slot used for text variable names, a smaller table index than the 999 of
        // the switches.
        step(38, [&] {
            w.WriteInt32(1);
            w.WriteInt32(255);
            w.WriteString("text variable");
        });
        step(39, [&] {
            w.WriteString("removeEquip");
            w.WriteInt32(70);
            w.WriteInt32(80);
            w.WriteBoolean(true);
        });
        return w.stream().buffer();
    }
};

// Loads the bytes as one record of a container file, the way the catalog meets it.
GameSettings* loadInCatalog(Catalog& catalog, const Bytes& record) {
    MemoryStream file = RawDatabase().chunk(Catalog::SIGNATURE_SETTINGS, record).stream();
    EXPECT_EQ(catalog.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    auto list = catalog.getFilteredItemList<GameSettings>();
    EXPECT_EQ(list.size(), 1u);
    return list.empty() ? nullptr : list.front();
}

TEST(GameSettingsTest, ReadsEveryStepInItsStoredOrder) {
    Bytes bytes = SettingsFixture{}.bytes();
    auto s = loadAs<GameSettings>(bytes);

    EXPECT_EQ(s->guId, filledGuid(0xA0));
    EXPECT_EQ(s->name, "My Game");
    EXPECT_EQ(s->party, std::vector<Guid>{filledGuid(1)});
    EXPECT_EQ(s->items, (std::vector<GameSettings::ItemStack>{{filledGuid(2), 5}}));
    EXPECT_EQ(s->money, 1234);
    EXPECT_EQ(s->startX, 3);
    EXPECT_EQ(s->startY, 4);
    EXPECT_EQ(s->startMap, filledGuid(3));
    // An index with no stored name gives null, as slot 1 shows below. The check has to be an
    // ASSERT, as the next lines dereference both pointers.
    ASSERT_TRUE(s->switchNames[999] && s->switchNames[0]);
    EXPECT_EQ(*s->switchNames[999], "last switch");
    EXPECT_EQ(*s->switchNames[0], "first switch");
    EXPECT_EQ(s->switchNames[1], nullptr);
    ASSERT_TRUE(s->variableNames[7]);
    EXPECT_EQ(*s->variableNames[7], "seven");
    EXPECT_EQ(s->messageWindow, filledGuid(0x10));
    EXPECT_EQ(s->equipEffectIcon, filledGuid(0x15));
    EXPECT_EQ(s->route, filledGuid(0x20));
    EXPECT_EQ(s->battleBgm, filledGuid(0x21));

    // The glossary groups: the first and last text of each, and the attribute names.
    const Glossary& gl = s->glossary;
    EXPECT_EQ(gl.moneyName, "shop0");
    EXPECT_EQ(gl.sellComplete, "shop8");
    EXPECT_EQ(gl.attrNames[0], "attr0");
    EXPECT_EQ(gl.attrNames[12], "attr12") << "13 names are kept, the 14th is dropped";
    EXPECT_EQ(gl.battle_result, "menu0");
    EXPECT_EQ(gl.skillCostStr, "menu10");
    EXPECT_EQ(gl.vitarity, "menu44");
    EXPECT_EQ(gl.gameover, "menu49");
    EXPECT_EQ(gl.battle_attacktarget, "battle0");
    EXPECT_EQ(gl.battle_back, "battle22");
    EXPECT_EQ(gl.yes, "yes");
    EXPECT_EQ(gl.no, "no");
    EXPECT_EQ(gl.message_moment, "config0");
    EXPECT_EQ(gl.elementAttackPower, "config12");
    EXPECT_EQ(gl.money, "money");
    EXPECT_EQ(gl.playTime, "playTime");
    EXPECT_EQ(gl.battle_result_continue, "state0");
    EXPECT_EQ(gl.battle_enemy_escape, "state4");
    EXPECT_EQ(gl.battle_exp, "state13");
    EXPECT_EQ(gl.saveData, "saveData");
    EXPECT_EQ(gl.inventoryFull, "inventory0");
    EXPECT_EQ(gl.inventoryAbandonItem, "inventory3");
    EXPECT_EQ(gl.inventoryFullRemoveEquip, "removeEquip");
    // The texts written by the fixture are all non-empty, so an empty value here proves that none
    // of them landed in this field.
    EXPECT_EQ(gl.levelGrowthRate, "");

    // Step 13 reads seSelect before seItem, and seItem stands in for seSkill until step 26.
    EXPECT_EQ(s->battleWinBgm, filledGuid(0x30));
    EXPECT_EQ(s->seSelect, filledGuid(0x35));
    EXPECT_EQ(s->seItem, filledGuid(0x36));
    EXPECT_EQ(s->seLevelUp, filledGuid(0x37));
    EXPECT_EQ(s->choicesWindow, filledGuid(0x39));
    EXPECT_EQ(s->seSkill, filledGuid(0x70));

    // The title chunk, from before the splash image.
    const Title& t = s->title;
    EXPECT_EQ(t.titleLogoDisplayPosition, Title::ContentAlignment::MiddleCenter);
    EXPECT_EQ(t.titleAnimation, Title::TitleAnimation::FadeIn);
    EXPECT_EQ(t.titleMode, Title::TitleMode::Text);
    EXPECT_EQ(t.titleGraphics, filledGuid(0x40));
    EXPECT_EQ(t.titleTextColor, (Title::Color{255, 128, 0, 255}));
    EXPECT_EQ(t.titleTextEffect, Title::TitleTextEffect::Outline);
    EXPECT_EQ(t.titleTextDisplayWindow, filledGuid(0x41));
    EXPECT_EQ(t.bgs, filledGuid(0x44));
    EXPECT_EQ(t.selectItemOptionText, "entry2");
    EXPECT_EQ(t.selectItemSortOrientation, Title::SelectItemSortOrientation::Horizontal);
    EXPECT_EQ(t.selectItemPosition, Title::ContentAlignment::BottomRight);
    EXPECT_EQ(t.selectItemTextColor, (Title::Color{255, 255, 255, 255}));
    EXPECT_EQ(t.cursorAnimation, Title::CursorAnimation::Pan);
    EXPECT_EQ(t.cursorGraphics, filledGuid(0x45));
    // A stored title that ends before its splash image gets this fixed GUID. That differs from a
    // record that was never loaded, whose splash is the empty GUID.
    EXPECT_EQ(t.splashImage, parse("24920c6f-8426-4cfa-bc8b-f79518e982d6"));
    // The title keeps a pointer back to its record. The main text and subtitle checked next come
    // through it, from the record's name and subTitle.
    EXPECT_EQ(t.gs, s.get());
    EXPECT_EQ(t.TitleMainText(), "My Game");
    EXPECT_EQ(t.TitleSubText(), "the subtitle");
    EXPECT_EQ(t.titleText(), "Velmorade");

    EXPECT_EQ(s->description, "about the game");
    EXPECT_EQ(s->dlcList, (std::vector<Guid>{filledGuid(0x50), filledGuid(0x51)}))
        << "a repeated pack is listed once";
    EXPECT_EQ(s->subTitle, "the subtitle");
    EXPECT_EQ(s->seEscape, filledGuid(0x60));
    EXPECT_EQ(s->innJingle, filledGuid(0x62));
    EXPECT_EQ(s->gameFont, "font");
    EXPECT_EQ(s->tpCamera.xAngle, -30);
    EXPECT_EQ(s->tpCamera.height, 4);
    EXPECT_EQ(s->fpCamera.fov, 60);
    EXPECT_EQ(s->fpCamera.eyeHeight, 1.5f);
    ASSERT_EQ(s->tpCameraPresets.size(), 1u);
    EXPECT_EQ(s->tpCameraPresets[0].name, "far");
    ASSERT_TRUE(s->tpCameraPresets[0].tpPreset);
    EXPECT_EQ(s->tpCameraPresets[0].tpPreset->distance, 100);
    // A preset from step 23 fills only its third-person side.
    EXPECT_FALSE(s->tpCameraPresets[0].fpPreset);
    ASSERT_EQ(s->fpCameraPresets.size(), 1u);
    EXPECT_FALSE(s->fpCameraPresets[0].tpPreset);
    ASSERT_TRUE(s->fpCameraPresets[0].fpPreset);
    EXPECT_EQ(s->fpCameraPresets[0].fpPreset->fov, 45);
    EXPECT_FALSE(s->fpCameraPresets[0].writable);
    EXPECT_EQ(s->controlMode, GameSettings::ControlMode::FPS_LIKE);
    EXPECT_EQ(s->battleType, GameSettings::BattleType::MODERN);
    EXPECT_EQ(s->escapeIcon, (Common::Resource::IconRef{filledGuid(0x71), 0, 2}));
    EXPECT_EQ(s->newItemIcon, (Common::Resource::IconRef{filledGuid(0x71), 2, 2}));

    // A battle camera chunk that ends after its first pose keeps the other defaults.
    EXPECT_EQ(s->battleCamera.start.xAngle, -80);
    EXPECT_EQ(s->battleCamera.normal.yAngle, 339);
    EXPECT_EQ(s->battleCamera.resultEnd.height, 1);
    EXPECT_EQ(s->battleCamera.startTime, 60);
    EXPECT_EQ(s->battleCamera.resultTween, GameSettings::BattleCamera::TweenType::EASE_OUT);

    EXPECT_TRUE(s->vrEnabled);
    EXPECT_EQ(s->commonEvents, std::vector<Guid>{filledGuid(0x80)});
    EXPECT_TRUE(s->allowExport);
    EXPECT_EQ(s->notAllowExportResources, std::vector<Guid>{filledGuid(0x81)});
    EXPECT_EQ(s->screenWidth, 1280);
    EXPECT_EQ(s->screenHeight, 720);
    EXPECT_EQ(s->gridMode, GameSettings::GridMode::FREE);
    EXPECT_EQ(s->exportSettings.host.exportDestination, "export0");
    EXPECT_EQ(s->exportSettings.windows.iconPath, "export5");
    EXPECT_EQ(s->seTextInput, filledGuid(0x90));
    EXPECT_EQ(s->seTextDelete, filledGuid(0x91));
    EXPECT_EQ(s->inventoryMax, 500);
    ASSERT_TRUE(s->strVariableNames[255]);
    EXPECT_EQ(*s->strVariableNames[255], "text variable");
    EXPECT_EQ(s->defaultBgmVolume, 70);
    EXPECT_EQ(s->defaultSeVolume, 80);
    EXPECT_TRUE(s->gameFontUseOldMethod);
}

// Cuts the record just before and just after step 26 and loads it through the catalog. Running out
// of data there must not lose the record: fields already read stay, later ones keep their
// defaults.
TEST(GameSettingsTest, RecordsEndingAtTheOptionalFieldsKeepTheirDefaults) {
    const Guid sheet = parse("2df74ef4-0b65-4223-9ce8-ae471aa76a5b");
    struct Case {
        int lastStep;
        Guid seSkill;
    };
    // Ending after the battle type, seSkill is the item sound; after seSkill, the stored one.
    for (const Case& c : {Case{25, filledGuid(0x36)}, Case{26, filledGuid(0x70)}}) {
        SCOPED_TRACE("ends after step " + std::to_string(c.lastStep));
        Catalog catalog;
        // Has to exist before the load so that the message logged during it is captured.
        LogCapture log;
        GameSettings* s = loadInCatalog(catalog, SettingsFixture{c.lastStep}.bytes());
        ASSERT_TRUE(s) << "the record is still added";
        EXPECT_EQ(catalog.getGameSettings(), s);
        EXPECT_EQ(log.messages().size(), 1u) << "the end of its data is logged once";
        EXPECT_EQ(s->battleType, GameSettings::BattleType::MODERN);
        EXPECT_EQ(s->seSkill, c.seSkill);
        EXPECT_EQ(s->seItem, filledGuid(0x36));
        // The default icons share one sheet and differ in their first number: 6, 1 and 0.
        EXPECT_EQ(s->escapeIcon, (Common::Resource::IconRef{sheet, 6, 0}));
        EXPECT_EQ(s->returnIcon, (Common::Resource::IconRef{sheet, 1, 0}));
        EXPECT_EQ(s->newItemIcon, (Common::Resource::IconRef{sheet, 0, 0}));
        EXPECT_EQ(s->battleCamera.start.xAngle, -89);
        EXPECT_EQ(s->battleCamera.skillStart.yAngle, 284);
        EXPECT_EQ(s->screenWidth, 960);
        EXPECT_EQ(s->screenHeight, 540);
        EXPECT_EQ(s->inventoryMax, 999);
        EXPECT_EQ(s->defaultBgmVolume, 50);
        EXPECT_EQ(s->defaultSeVolume, 50);
        EXPECT_EQ(s->gridMode, GameSettings::GridMode::SNAP);
    }
}

// Checks the same bytes by both routes. Loaded directly, the FormatError reaches the caller;
// loaded through the catalog, it becomes one log message and the record is kept as far as it was
// read.
TEST(GameSettingsTest, ANameIndexOutsideItsTableRefusesTheRestOfTheRecord) {
    // Left unread, the entry's text would be taken for the fields after it.
    for (std::int32_t bad : {1000, -1}) {
        SCOPED_TRACE(bad);
        Bytes bytes = SettingsFixture{39, bad}.bytes();
        EXPECT_THROW(loadAs<GameSettings>(bytes), FormatError);

        Catalog catalog;
        LogCapture log;
        GameSettings* s = loadInCatalog(catalog, bytes);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->money, 1234) << "what came before stays";
        // The bad index sits in the first pair, so the valid "first switch" behind it is not read
        // either.
        EXPECT_EQ(s->switchNames.entries().size(), 0u);
        EXPECT_EQ(s->messageWindow, Guid{});
        EXPECT_EQ(s->inventoryMax, 999);
        EXPECT_EQ(log.messages().size(), 1u);
    }
}

// A colour is # and hex digits in either case: #0a0bfF gives 10, 11, 255. Eight digits are
// accepted but the last two are ignored, so #FF800080 has alpha 255 and not 128. A text without #,
// with too few digits, with a non-hex digit or with nothing in it gives opaque white.
TEST(GameSettingsTest, ColourTexts) {
    struct Case {
        const char* text;
        Title::Color color;
    };
    const Title::Color white{255, 255, 255, 255};
    for (const Case& c : {Case{"#FF8000", {255, 128, 0, 255}}, Case{"#ff8000", {255, 128, 0, 255}},
                          Case{"#FF800080", {255, 128, 0, 255}}, Case{"FF8000", white}, Case{"#FF80", white},
                          Case{"#GG8000", white}, Case{"", white}, Case{"#0a0bfF", {10, 11, 255, 255}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Title::convertFromOldColor(c.text), c.color);
    }

    BinaryWriter w;
    // Writing uses upper-case digits and drops the alpha of 7, so a colour that is not opaque does
    // not survive being saved and loaded.
    Title::saveColorToString({10, 11, 255, 7}, w);
    BinaryReader r(w.stream().bytes());
    EXPECT_EQ(r.ReadString(), "#0A0BFF");
    // One text and nothing else may be written, or the fields after the colour would shift.
    EXPECT_TRUE(r.atEnd());
}

// The name is set, yet the title texts stay empty: a title not yet linked to a record has nowhere
// to read them from, and must return empty texts instead of following a null owner.
TEST(GameSettingsTest, ANewRecordsTitleHasNoOwnerAndNoSplash) {
    GameSettings s;
    s.name = "unread";
    EXPECT_EQ(s.title.splashImage, Guid{});
    EXPECT_EQ(s.title.TitleMainText(), "");
    EXPECT_EQ(s.title.TitleSubText(), "");
}

// A record with every field away from its default.
std::unique_ptr<GameSettings> fullSettings() {
    auto s = std::make_unique<GameSettings>();
    s->name = "Full";
    s->party = {filledGuid(1), filledGuid(2)};
    s->items = {{filledGuid(3), 4}};
    s->switchNames.set(999, "top");
    s->switchNames.set(3, "three");
    s->variableNames.set(0, "zero");
    s->strVariableNames.set(255, "last");
    s->description = "description";
    s->subTitle = "sub";
    s->gameFont = "font";
    s->money = 10;
    s->startX = 11;
    s->startY = 12;
    s->startMap = filledGuid(4);
    std::uint8_t n = 0x10;
    for (Guid* id :
         {&s->messageWindow,   &s->selectedBox, &s->worldMapCursor, &s->pageIcon,      &s->scrollIcon,
          &s->equipEffectIcon, &s->route,       &s->battleBgm,      &s->battleWinBgm,  &s->gameoverBgm,
          &s->seBuy,           &s->seCancel,    &s->seDecide,       &s->seItem,        &s->seSelect,
          &s->seSkill,         &s->seLevelUp,   &s->menuWindow,     &s->choicesWindow, &s->seEscape,
          &s->seDefeat,        &s->innJingle,   &s->seTextInput,    &s->seTextDelete})
        *id = filledGuid(n++);
    s->allowExport = true;
    s->notAllowExportResources = {filledGuid(5)};
    s->dlcList = {filledGuid(6), filledGuid(7)};
    s->commonEvents = {filledGuid(8)};
    // Walks the table of member pointers and builds each text from the field's own name, so a text
    // that ends up in the wrong field names where it came from.
    for (std::size_t i = 0; i < std::size(Glossary::allTexts); ++i)
        s->glossary.*Glossary::allTexts[i] = std::string("text of ") + Glossary::allTextNames[i];
    // Loading a whole record leaves this text empty, as the reading test shows, so it must be
    // empty here for the comparison over allTexts to hold. The line has to stay after the loop,
    // which would fill it again.
    s->glossary.levelGrowthRate.clear();
    for (std::size_t i = 0; i < s->glossary.attrNames.size(); ++i)
        s->glossary.attrNames[i] = "attribute " + std::to_string(i);
    s->controlMode = GameSettings::ControlMode::FPS_LIKE;
    s->gridMode = GameSettings::GridMode::FREE;
    s->battleType = GameSettings::BattleType::MODERN;
    s->escapeIcon = {filledGuid(9), 3, 4};
    s->vrEnabled = true;
    s->screenWidth = 1920;
    s->screenHeight = 1080;
    s->inventoryMax = 50;
    s->defaultBgmVolume = 10;
    s->defaultSeVolume = 20;
    s->gameFontUseOldMethod = true;
    s->tpCamera.fov = 9;
    s->fpCamera.eyeHeight = 2;
    // writable is set to true on purpose of the check below, which expects it to be false after
    // loading.
    s->tpCameraPresets.push_back(
        {"tp", true, ThirdPersonCameraSettings{1, 2, 3, 4, 5, 6, 7, 8}, std::nullopt});
    // One preset without and one with a third-person camera, so both values of the stored flag are
    // covered.
    s->fpCameraPresets.push_back({"fp only", false, std::nullopt, Common::Rom::FirstPersonCameraSettings{}});
    s->fpCameraPresets.push_back(
        {"both", false, ThirdPersonCameraSettings{}, Common::Rom::FirstPersonCameraSettings{}});
    s->fpCameraPresets.back().fpPreset->fov = 77;
    s->title.titleLogoDisplayPosition = Title::ContentAlignment::TopRight;
    // Alpha is 255 in both colours because the stored text has no alpha; any other value would
    // come back as 255 and fail the comparison.
    s->title.titleTextColor = {1, 2, 3, 255};
    s->title.selectItemTextColor = {200, 100, 50, 255};
    s->title.selectItemContinueText = "continue";
    s->title.cursorAnimation = Title::CursorAnimation::Blink;
    s->title.splashImage = filledGuid(0x55);
    s->battleCamera.itemEnd.distance = 12;
    s->battleCamera.skillTime = 7;
    s->battleCamera.attackTween = GameSettings::BattleCamera::TweenType::LINEAR;
    s->exportSettings.host.productName = "product";
    s->exportSettings.windows.exportDestination = "dest";
    return s;
}

TEST(GameSettingsTest, RoundTripKeepsEveryField) {
    auto s = fullSettings();
    // Here a is the record that was saved and b the one loaded from it. A failing ASSERT inside
    // leaves only this lambda, not the test, but it does keep the preset checks after it from
    // indexing a list that is too short.
    auto check = [](const GameSettings& a, const GameSettings& b) {
        EXPECT_EQ(b.party, a.party);
        EXPECT_EQ(b.items, a.items);
        EXPECT_EQ(b.switchNames.entries(), a.switchNames.entries());
        EXPECT_EQ(b.variableNames.entries(), a.variableNames.entries());
        EXPECT_EQ(b.strVariableNames.entries(), a.strVariableNames.entries());
        for (std::size_t i = 0; i < std::size(Glossary::allTexts); ++i)
            EXPECT_EQ(b.glossary.*Glossary::allTexts[i], a.glossary.*Glossary::allTexts[i])
                << Glossary::allTextNames[i];
        EXPECT_EQ(b.glossary.attrNames, a.glossary.attrNames);
        EXPECT_EQ(b.seSkill, a.seSkill);
        EXPECT_EQ(b.seItem, a.seItem);
        EXPECT_EQ(b.seTextDelete, a.seTextDelete);
        EXPECT_EQ(b.dlcList, a.dlcList);
        EXPECT_EQ(b.escapeIcon, a.escapeIcon);
        EXPECT_EQ(b.title.selectItemTextColor, a.title.selectItemTextColor);
        EXPECT_EQ(b.title.splashImage, a.title.splashImage);
        // This also shows that the loaded title was linked to its record, as a title without an
        // owner would return an empty text.
        EXPECT_EQ(b.title.TitleSubText(), "sub");
        EXPECT_EQ(b.battleCamera.itemEnd.distance, 12);
        EXPECT_EQ(b.battleCamera.attackTween, GameSettings::BattleCamera::TweenType::LINEAR);
        EXPECT_EQ(b.exportSettings.windows.exportDestination, "dest");
        ASSERT_EQ(b.fpCameraPresets.size(), 2u);
        EXPECT_FALSE(b.fpCameraPresets[0].tpPreset);
        EXPECT_TRUE(b.fpCameraPresets[1].tpPreset);
        EXPECT_EQ(b.fpCameraPresets[1].fpPreset->fov, 77);
        EXPECT_FALSE(b.tpCameraPresets[0].writable) << "never stored";
        EXPECT_EQ(b.tpCameraPresets[0].tpPreset->height, 8);
        EXPECT_EQ(b.gameFontUseOldMethod, true);
        EXPECT_EQ(b.defaultSeVolume, 20);
    };
    // The same comparison runs twice, first on the record alone and then on one that went through
    // a catalog file.
    roundTrip(*s, {6, 9}, check);

    Catalog catalog;
    auto* loaded = roundTripInCatalog(catalog, *s);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(catalog.getGameSettings(), loaded);
    check(*s, *loaded);
}

// The target starts with two party members, an item and a switch name. If copying appended, party
// would end as 4, 5, 1 instead of just 1.
TEST(GameSettingsTest, CopyingOverARecordInUseReplacesItsLists) {
    GameSettings s;
    s.party = {filledGuid(1)};
    s.items = {{filledGuid(2), 3}};
    GameSettings over;
    over.party = {filledGuid(4), filledGuid(5)};
    over.items = {{filledGuid(6), 1}};
    over.switchNames.set(3, "stale");
    over.copyFrom(&s);
    EXPECT_EQ(over.party, s.party);
    EXPECT_EQ(over.items, s.items);
    // Comparing the saved bytes covers what the two list checks leave out, such as the stale name
    // in slot 3, which the source does not have.
    EXPECT_EQ(savedBytes(over), savedBytes(s));
}

TEST(GameSettingsTest, ANewRecordRoundTripsAndKeepsItsDefaults) {
    GameSettings s;
    auto copy = roundTrip(s);
    EXPECT_EQ(copy->switchNames.entries().size(), 0u);
    EXPECT_EQ(copy->inventoryMax, 999);
    // An empty splash that was stored is read back as empty. The fixed default GUID applies to a
    // title chunk that ends before the splash, so the two cases must not be merged.
    EXPECT_EQ(copy->title.splashImage, Guid{}) << "the writer stores the splash GUID as it is";
}

} // namespace
} // namespace Morva::Test
