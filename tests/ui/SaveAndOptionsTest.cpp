// The save-slot list, the slot preview and the options window: what each shows, what the keys
// and taps change, what reaches the store and the player's options, and one painted frame of
// each against its committed image.
#include "WindowFrame.h"
#include "WindowWorld.h"

#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/resource/Face.h"
#include "data/rom/Hero.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Touch.h"
#include "platform/KeyValueStore.h"
#include "support/GoldenFrame.h"
#include "support/SceneWorld.h"
#include "support/TestFolder.h"
#include "ui/ConfigWindow.h"
#include "ui/SaveDataDetail.h"
#include "ui/SaveFileList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Common::GameData::GameDataManager;
using Common::GameData::SystemData;
using Engine::ConfigWindow;
using Engine::GameMain;
using Engine::SaveDataDetail;
using Engine::SaveFileList;
using K = Input::KeyStates;

// The window owner of a game: the fake's sounds, and the game behind it.
struct GameOwner : FakeOwner {
    GameMain* game = nullptr;
    GameMain* windowGame() const override { return game; }
};

// The window world, a small game with a lakeside map and packaged faces, and a store of its own.
struct SaveWorld {
    WindowWorld windows;
    SceneWorld scene;
    GameOwner owner;
    Platform::KeyValueStore store;
    Common::Rom::Map* lakeside = nullptr;
    // The window world's amber face.
    Common::Resource::Face* amber = nullptr;

    SaveWorld() {
        const auto folder = freshTestFolder("morva-save-windows");
        store.open((folder / "prefs.db").string());
        GameDataManager::setKeyValueStore(&store);
        GameDataManager::sSystemLanguage = "English";
        owner.game = &scene.game;
        windows.params.owner = &owner;
        windows.params.gs = scene.settings;
        auto& g = scene.settings->glossary;
        g.saveData = "Data ";
        g.saved = "Saved.";
        g.close = "Close";
        g.battle_cancel = "Back";
        g.bgm = "Music";
        g.se = "Sounds";
        g.message_speed = "Message speed";
        g.cursor_position = "Cursor";
        g.restore_defaults = "Restore defaults";
        g.message_moment = "Instant";
        g.message_fast = "Fast";
        g.message_normal = "Normal";
        g.message_slow = "Slow";
        g.config_memory = "Remember";
        g.config_not_memory = "Forget";
        g.level = "Lv";
        g.hp = "HP";
        g.mp = "MP";
        g.ailments = "State";
        g.normal = "Normal";
        lakeside = scene.addMap("Lakeside");
        auto face = std::make_unique<Common::Resource::Face>();
        face->setPath(".\\res\\face\\amber");
        amber = face.get();
        scene.catalog.addItem(std::move(face), Common::Catalog::ALWAYS);
    }
    ~SaveWorld() { GameDataManager::setKeyValueStore(nullptr); }

    // A hero record; face names its face (none by default).
    Common::Rom::Hero* hero(const std::string& name, const Common::Resource::Face* face = nullptr) {
        auto record = std::make_unique<Common::Rom::Hero>();
        record->name = name;
        if (face) record->face = face->guId;
        Common::Rom::Hero* raw = record.get();
        scene.catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
        return raw;
    }
    // Writes a save of the game's state into slot n with a fixed date.
    void saveSlot(int n, const std::string& date, std::vector<Common::Rom::Hero*> heroes = {}) {
        GameDataManager& data = *scene.game.data;
        data.party->members.clear();
        for (Common::Rom::Hero* h : heroes) {
            Common::GameData::Hero* member = data.party->AddMember(h);
            member->level = 7;
            member->maxHitpoint = 120;
            member->hitpoint = 95;
            member->maxMagicpoint = 30;
            member->magicpoint = 12;
        }
        data.start->map = lakeside->guId;
        const std::string key = GameDataManager::GetDataPath(n);
        ASSERT_TRUE(store.set(key, GameDataManager::writeSlotText(data)));
        ASSERT_TRUE(store.set(key + GameDataManager::SAVE_DATENAME, date));
        ASSERT_TRUE(store.save());
    }
    // Steps a window until its opening has ended.
    static void open(Engine::CommonWindow& w) {
        w.Show();
        for (int i = 0; i < 10; ++i)
            w.Update();
    }
    SystemData& options() { return *scene.game.data->system; }
};

// ---- The slot list ----

TEST(SaveFileList, ListsFortySlotsWithTheirDatesAndCountsThoseHoldingASave) {
    SaveWorld w;
    w.saveSlot(0, "2026-03-14 09:26:53");
    w.saveSlot(12, "2025-12-31 23:59:59");
    // A date without a slot is no save.
    w.store.set(GameDataManager::GetDataPath(20) + GameDataManager::SAVE_DATENAME, "2026-01-01 00:00:00");
    SaveFileList list;
    list.Initialize(&w.windows.params, 168, 259, 312, 486);
    ASSERT_EQ(list.saveFileList.size(), 40u);
    EXPECT_EQ(list.saveFileList[0], "Data 1");
    EXPECT_EQ(list.saveFileList[39], "Data 40");
    EXPECT_EQ(list.saveDateList[0], "03/14/26\n09:26:53");
    EXPECT_EQ(list.saveDateList[12], "12/31/25\n23:59:59");
    EXPECT_EQ(list.saveDateList[20], "");
    EXPECT_EQ(list.availableDataCount, 2);
    EXPECT_EQ(list.maxItems, 40);
    EXPECT_EQ(list.itemNumPerPage, 5);

    // A save made later shows after the next refresh.
    w.saveSlot(39, "2026-06-01 12:00:00");
    list.refreshList();
    EXPECT_EQ(list.availableDataCount, 3);
    EXPECT_EQ(list.saveDateList[39], "06/01/26\n12:00:00");
}

// On the title a tap on the preview, right of the list, confirms the highlighted slot, or backs out
// from the return box; on the field such a tap does nothing.
TEST(SaveFileList, OnTheTitleATapOnThePreviewConfirmsTheHighlightedSlot) {
    SaveWorld w;
    bool touching = false;
    BrisalIO::Touch::setPointReader([&](int index) -> BrisalIO::Touch::PointPtr {
        if (!touching || index != 0) return nullptr;
        auto point = std::make_shared<BrisalIO::Touch::Point>();
        point->Id = 0;
        point->Pos = Vector2(640, 200);
        return point;
    });
    SaveFileList list;
    list.Initialize(&w.windows.params, 168, 259, 312, 486);
    SaveWorld::open(list);
    auto tap = [&] {
        list.result = -1;
        touching = true;
        Input::Update();
        list.Update();
        touching = false;
        Input::Update();
        list.Update();
        return list.result;
    };
    list.selected = 7;
    w.scene.game.nowScene = GameMain::Scenes::MAP;
    EXPECT_EQ(tap(), -1);
    w.scene.game.nowScene = GameMain::Scenes::TITLE;
    EXPECT_EQ(tap(), 7);
    list.returnSelected = 1;
    w.owner.played.clear();
    EXPECT_EQ(tap(), -2);
    EXPECT_EQ(w.owner.played, std::vector<int>{w.owner.se.cancel});
    BrisalIO::Touch::reset();
}

// ---- The slot preview ----

TEST(SaveDataDetail, PreviewsASaveAnEmptySlotAndNoSlot) {
    SaveWorld w;
    w.saveSlot(2, "2026-03-14 09:26:53", {w.hero("Aria"), w.hero("Mira")});
    SaveDataDetail detail;
    detail.Initialize(&w.windows.params, 634, 259, 624, 486);
    SaveWorld::open(detail);

    detail.CurrentIndex(2);
    EXPECT_TRUE(detail.isExisted());
    EXPECT_EQ(detail.dataInfo, "03/14/26 09:26:53\nLakeside");
    ASSERT_TRUE(detail.currentData && detail.currentData->party);
    EXPECT_EQ(detail.currentData->party->members.size(), 2u);

    detail.CurrentIndex(3);
    EXPECT_FALSE(detail.isExisted());
    EXPECT_EQ(detail.dataInfo, "-----");
    EXPECT_EQ(detail.currentData, nullptr);

    // Outside the forty slots (and for none) nothing is read or shown.
    for (int index : {-1, 40, -2, 1 << 30}) {
        detail.CurrentIndex(index);
        EXPECT_FALSE(detail.isExisted()) << index;
        EXPECT_EQ(detail.dataInfo, "") << index;
        EXPECT_FALSE(detail.DoSave()) << index;
    }
    EXPECT_FALSE(w.store.has(GameDataManager::GetDataPath(40)));

    // The same index again reloads nothing: a save made meanwhile shows only after a change.
    detail.CurrentIndex(3);
    w.saveSlot(3, "2026-03-15 10:00:00");
    detail.CurrentIndex(3);
    EXPECT_EQ(detail.dataInfo, "-----");
    detail.Hide();
    EXPECT_EQ(detail.CurrentIndex(), -1);
    detail.CurrentIndex(3);
    EXPECT_EQ(detail.dataInfo, "03/15/26 10:00:00\nLakeside");
}

TEST(SaveDataDetail, TheSavedPartyNeverReplacesTheGamesFaces) {
    SaveWorld w;
    w.windows.params.partyChars.resize(2);
    w.windows.params.partyChars[0].imgId = 77;
    SaveDataDetail detail;
    detail.Initialize(&w.windows.params, 634, 259, 624, 486);
    detail.Show();
    ASSERT_NE(detail.p, &w.windows.params) << "the preview draws on a copy";
    EXPECT_TRUE(detail.p->partyChars.empty());
    EXPECT_EQ(w.windows.params.partyChars[0].imgId, 77);
    EXPECT_EQ(detail.p->window.WindowResource(), w.windows.params.window.WindowResource());
}

// ---- The options window ----

struct OptionsFixture : ::testing::Test {
    SaveWorld w;
    ConfigWindow config;
    void SetUp() override {
        config.Initialize(&w.windows.params, 480, 259, 936, 486);
        SaveWorld::open(config);
    }
    void TearDown() override { WindowWorld::release(); }
    // One frame with the keys held; the press is seen as a new press.
    void key(K keys) {
        WindowWorld::release();
        config.Update();
        WindowWorld::press(keys);
        config.Update();
        WindowWorld::release();
    }
};

TEST_F(OptionsFixture, LeftAndRightEditTheHighlightedRowWithinItsRange) {
    w.options().bgmVolume = 1;
    w.options().seVolume = 100;
    w.options().messageSpeed = SystemData::MessageSpeed::NORMAL;
    w.options().cursorPosition = SystemData::CursorPosition::KEEP;
    config.Hide();
    SaveWorld::open(config);
    ASSERT_EQ(config.settings, (std::vector<int>{1, 100, 2, 0}));

    struct Step {
        int row;
        K key;
        int value;
        bool heard;
    } steps[] = {
        {0, K::LEFT, 0, true},     {0, K::LEFT, 0, false},  // stops at 0
        {1, K::RIGHT, 100, false}, {1, K::LEFT, 99, true},  // stops at 100
        {2, K::RIGHT, 3, true},    {2, K::RIGHT, 3, false}, // the message speed stops at SLOW
        {3, K::LEFT, 0, false},    {3, K::RIGHT, 1, true},  {3, K::RIGHT, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "row " << s.row << " value " << s.value);
        config.selected = s.row;
        w.owner.played.clear();
        key(s.key);
        EXPECT_EQ(config.settings[size_t(s.row)], s.value);
        EXPECT_EQ(w.owner.count(w.owner.se.select), s.heard ? 1 : 0);
        EXPECT_EQ(config.result, -1);
    }
    // Nothing reaches the options before Apply.
    EXPECT_EQ(w.options().bgmVolume, 1);
    EXPECT_EQ(w.options().messageSpeed, SystemData::MessageSpeed::NORMAL);
    config.Apply();
    EXPECT_EQ(w.options().bgmVolume, 0);
    EXPECT_EQ(w.options().seVolume, 99);
    EXPECT_EQ(w.options().messageSpeed, SystemData::MessageSpeed::SLOW);
    EXPECT_EQ(w.options().cursorPosition, SystemData::CursorPosition::NOT_KEEP);

    // On the restore row and on the close box LEFT and RIGHT edit nothing.
    config.selected = ConfigWindow::RESTORE_INDEX;
    key(K::LEFT);
    EXPECT_EQ(config.settings, (std::vector<int>{0, 99, 3, 1}));
}

TEST_F(OptionsFixture, StoredValuesOutOfRangeAreHeldForDisplayAndKeptUntilApplied) {
    w.options().bgmVolume = 250;
    w.options().seVolume = -7;
    w.options().messageSpeed = SystemData::MessageSpeed(9);
    w.options().cursorPosition = SystemData::CursorPosition(-1);
    config.Hide();
    SaveWorld::open(config);
    EXPECT_EQ(config.settings, (std::vector<int>{100, 0, 3, 0}));
    EXPECT_EQ(w.options().bgmVolume, 250) << "showing the options writes nothing";
    EXPECT_EQ(int(w.options().messageSpeed), 9);
    config.Apply();
    EXPECT_EQ(w.options().bgmVolume, 100);
    EXPECT_EQ(w.options().seVolume, 0);
    EXPECT_EQ(w.options().messageSpeed, SystemData::MessageSpeed::SLOW);
    EXPECT_EQ(w.options().cursorPosition, SystemData::CursorPosition::KEEP);
}

TEST_F(OptionsFixture, RestoreDefaultsWritesTheDefaultsAtOnceAndTheRowsReportTheirChoice) {
    w.options().bgmVolume = 10;
    w.options().messageSpeed = SystemData::MessageSpeed::SLOW;
    w.options().cursorPosition = SystemData::CursorPosition::NOT_KEEP;
    config.Hide();
    SaveWorld::open(config);
    config.selected = ConfigWindow::RESTORE_INDEX;
    key(K::DECIDE);
    EXPECT_EQ(config.result, ConfigWindow::RESTORE_INDEX);
    config.RestoreDefaults();
    EXPECT_EQ(w.options().bgmVolume, SystemData::sDefaultBgmVolume);
    EXPECT_EQ(w.options().messageSpeed, SystemData::MessageSpeed::FAST);
    EXPECT_EQ(w.options().cursorPosition, SystemData::CursorPosition::KEEP);
    EXPECT_EQ(config.settings,
              (std::vector<int>{SystemData::sDefaultBgmVolume, SystemData::sDefaultSeVolume, 1, 0}));

    config.result = -1;
    config.selected = 2;
    key(K::DECIDE);
    EXPECT_EQ(config.result, 2);
    config.result = -1;
    key(K::CANCEL);
    EXPECT_EQ(config.result, -2);
}

// A finger on the options: the value area of a volume row sets it where the finger is, the arrows
// step the highlighted value with key repeat while held; the release is heard.
TEST_F(OptionsFixture, TouchSetsAVolumeWhereTheFingerIsAndTheArrowsStepIt) {
    bool touching = false;
    Vector2 at;
    BrisalIO::Touch::setPointReader([&](int index) -> BrisalIO::Touch::PointPtr {
        if (!touching || index != 0) return nullptr;
        auto point = std::make_shared<BrisalIO::Touch::Point>();
        point->Id = 0;
        point->Pos = at;
        return point;
    });
    auto frame = [&] {
        Input::Update();
        config.Update();
    };
    const float L = config.windowPos.x - float(config.innerWidth / 2);
    const float T = config.windowPos.y - float(config.innerHeight / 2);
    const float aw = float(config.cursorImgWidth), ah = float(config.cursorImgHeight);
    const float vx = L + aw + 340, vw = float(config.innerWidth) - 2 * aw - 360;
    auto rowY = [&](int row) {
        return T + float(row * (config.itemHeight + 16) + config.itemHeight / 2) + ah / 2;
    };

    // Three quarters along the sound-effect row's gauge.
    at = Vector2(vx + vw * 0.75f, rowY(1));
    touching = true;
    frame();
    EXPECT_EQ(config.selected, 1);
    EXPECT_EQ(config.settings[1], 75);
    EXPECT_EQ(w.owner.count(w.owner.se.select), 1) << "the list's highlight of the row";
    touching = false;
    frame();
    EXPECT_EQ(w.owner.count(w.owner.se.select), 2) << "the new volume, heard on release";

    // Held on the right arrow: the value steps up while the finger stays.
    at = Vector2(L + float(config.innerWidth) - aw / 2, rowY(1));
    touching = true;
    frame();
    frame();
    EXPECT_EQ(config.settings[1], 76);
    touching = false;
    frame();
    EXPECT_FALSE(BrisalIO::Controller::repeatTouchRight);
    EXPECT_EQ(w.options().seVolume, SystemData::sDefaultSeVolume) << "not applied";
    BrisalIO::Touch::reset();
}

// ---- What the player sees ----

// The windows painted over a plain green ground.
class SaveWindowsFrame : public WindowFrameTest<SaveWorld> {
public:
    Platform::Image paint(const std::vector<Engine::CommonWindow*>& windows) {
        Engine::Graphics::DrawFillRect(0, 0, 960, 540, 40, 60, 50, 255, 0);
        for (Engine::CommonWindow* w : windows)
            w->Draw();
        return WindowFrameTest::paint();
    }
};

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/ui/golden/";

// The list with slot `shown` highlighted beside its preview, over three slots of which two hold
// a save.
Platform::Image paintSaveScreen(SaveWindowsFrame& f, SaveWorld& w, int shown) {
    // Tobin names no face: his cell is drawn without one.
    Common::Rom::Hero* aria = w.hero("Aria", w.amber);
    w.saveSlot(0, "2026-03-14 09:26:53", {aria, w.hero("Mira", w.amber), w.hero("Tobin")});
    w.saveSlot(2, "2025-12-31 23:59:59", {aria});
    WindowWorld::clearQueue();
    SaveFileList list;
    list.Initialize(&w.windows.params, 168, 259, 312, 486);
    SaveDataDetail detail;
    detail.Initialize(&w.windows.params, 634, 259, 624, 486);
    SaveWorld::open(list);
    SaveWorld::open(detail);
    list.selected = shown;
    detail.CurrentIndex(shown);
    return f.paint({&list, &detail});
}

TEST_F(SaveWindowsFrame, TheSaveListWithItsPreviewMatchesItsCommittedImage) {
    MORVA_EXPECT_GOLDEN_FRAME(paintSaveScreen(*this, *world, 0), kGoldenDir + "save_list.png", "save_list");
}

// An empty slot: the preview says so in its middle.
TEST_F(SaveWindowsFrame, AnEmptySlotShowsDashesInThePreview) {
    MORVA_EXPECT_GOLDEN_FRAME(paintSaveScreen(*this, *world, 1), kGoldenDir + "save_list_empty.png",
                              "save_list_empty");
}

// The preview loads the saved members' normal faces into its own parameter set, keeps a face
// that stays across slots, and releases the faces of the slot it leaves.
TEST_F(SaveWindowsFrame, ThePreviewLoadsTheSavedFacesIntoItsOwnSetAndReleasesThePrevious) {
    SaveWorld& w = *world;
    Common::Rom::Hero* aria = w.hero("Aria", w.amber);
    Common::Rom::Hero* lost = w.hero("Lost");
    lost->face = Common::Guid::NewGuid();
    w.saveSlot(0, "2026-03-14 09:26:53", {aria, lost});
    w.saveSlot(1, "2026-03-15 09:26:53", {aria});
    w.saveSlot(2, "2026-03-16 09:26:53", {lost});
    SaveDataDetail detail;
    detail.Initialize(&w.windows.params, 634, 259, 624, 486);
    SaveWorld::open(detail);

    detail.CurrentIndex(0);
    ASSERT_EQ(detail.p->partyChars.size(), 2u);
    const int ariaFace = detail.p->partyChars[0].imgId;
    EXPECT_GT(ariaFace, 0);
    EXPECT_EQ(detail.p->partyChars[0].image, w.amber);
    EXPECT_EQ(detail.p->partyChars[1].imgId, -1) << "a missing face record gives no face";
    EXPECT_TRUE(w.windows.params.partyChars.empty()) << "the game's faces are untouched";

    detail.CurrentIndex(1);
    ASSERT_EQ(detail.p->partyChars.size(), 1u);
    EXPECT_EQ(detail.p->partyChars[0].imgId, ariaFace) << "a face in both saves is kept";
    EXPECT_EQ(Engine::Graphics::GetRefCount(ariaFace), 1);

    detail.CurrentIndex(2);
    ASSERT_EQ(detail.p->partyChars.size(), 1u);
    EXPECT_EQ(detail.p->partyChars[0].imgId, -1);
    EXPECT_LE(Engine::Graphics::GetRefCount(ariaFace), 0) << "the left slot's face is released";

    // An empty slot keeps the faces until another save is previewed; a new opening lets them go.
    detail.CurrentIndex(1);
    const int again = detail.p->partyChars[0].imgId;
    detail.CurrentIndex(3);
    EXPECT_EQ(detail.p->partyChars.size(), 1u);
    detail.Hide();
    detail.Show();
    EXPECT_TRUE(detail.p->partyChars.empty());
    EXPECT_LE(Engine::Graphics::GetRefCount(again), 0);
}

TEST_F(SaveWindowsFrame, TheOptionsWindowMatchesItsCommittedImage) {
    SaveWorld& w = *world;
    w.options().bgmVolume = 80;
    w.options().seVolume = 35;
    w.options().messageSpeed = SystemData::MessageSpeed::NORMAL;
    w.options().cursorPosition = SystemData::CursorPosition::NOT_KEEP;
    WindowWorld::clearQueue();
    ConfigWindow config;
    config.Initialize(&w.windows.params, 480, 259, 936, 486);
    SaveWorld::open(config);
    config.selected = 1;
    MORVA_EXPECT_GOLDEN_FRAME(paint({&config}), kGoldenDir + "options.png", "options");
}

} // namespace
} // namespace Morva::Test
