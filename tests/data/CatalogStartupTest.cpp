// The start-up load over a packaged game folder, system resources and downloaded content.
#include "CatalogTestSupport.h"

#include "data/rom/Script.h"
#include "platform/FileMap.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace Morva::Test {
namespace {

using Common::Resource::ResourceItem;
using Common::Resource::ResourceSource;
using Common::Rom::IgnoreItem;
using Common::Rom::RomItem;
using Platform::LogCapture;

// The catalog keeps much of its state in statics, so the fixture clears it around each test and
// checks that the test left the rest as expected.
class CatalogStartup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerTestKinds(); }
    void SetUp() override { Catalog::sDlcDictionary.clear(); }
    void TearDown() override {
        // A listener may capture locals of the test body, which are gone by now, so it must not
        // survive into the next load.
        Catalog::sProgressListener = nullptr;
        Catalog::sDlcDictionary.clear();
        // Both values are shared by the whole process; one left changed by a test would alter how
        // later tests behave.
        EXPECT_EQ(Catalog::sRomVersion, 9);
        EXPECT_EQ(ResourceItem::sCurrentSourceMode, ResourceSource::RES_USER);
    }
};

// Builds a database file from records of mixed types, in argument order. It takes references
// because only pointers are handed on; the caller keeps ownership. The cast gives the list a
// single element type.
template <class... R> std::vector<std::uint8_t> db(R&... records) {
    return databaseBytes({static_cast<RomItem*>(&records)...});
}

// One load passes through the game's own files, the maps, the common folder and the battle folder.
// Duplicates, unreadable files and a hidden record are mixed in, and the final list shows who won
// and in which order.
TEST_F(CatalogStartup, SourcesAreReadInOrderAndTheFirstRecordOfAGuidWins) {
    TestRecord shared, mapRec, mapDup, commonDup, battle;
    shared.name = "shared";
    mapRec.name = "map rec";
    mapDup.name = "map dup";
    // Three records share this GUID under different names, so the surviving name tells which file
    // was read first.
    mapDup.guId = shared.guId;
    commonDup.name = "common dup";
    commonDup.guId = shared.guId;
    battle.name = "battle map";
    TestSettings settings;
    settings.name = "settings";
    TestResource hidden, commonRes, heroRes;
    hidden.name = "system hidden";
    hidden.path = "res/sys.png";
    commonRes.name = "common res";
    commonRes.path = "res/c.png";
    heroRes.name = "hero res";
    heroRes.path = "res/h.png";
    IgnoreItem tomb("tomb");
    // An IgnoreItem with the GUID of another record takes its place. It works here because the
    // game's files are read before the common folder.
    tomb.guId = hidden.guId;
    TestRecord cut;
    cut.name = "cut";
    auto cutFile = db(cut);
    cutFile.insert(cutFile.end(), {1, 2, 3}); // a chunk header cut short

    GameFolder game;
    // Index order, not name order, decides.
    game.file("hero.lmr", db(heroRes));
    game.file("gamesettings.lmr", db(settings, shared, tomb));
    game.file("broken.lmr", std::string_view("LUMO!not a database"));
    game.file("cut.lmr", cutFile);
    // Holds the same record as samples/3dbattle/battle.lmr. If this file were read, the record
    // would appear before the map's.
    game.file("ghost.lmr", db(battle));
    game.file("notes.txt", std::string_view("not a database"));
    game.folder("map");
    game.file("map/map_000.lmr", db(mapRec, mapDup));
    game.folder("samples");
    game.folder("samples/common");
    game.file("samples/common/resourceitem.lmr", db(hidden, commonRes, commonDup));
    game.folder("samples/3dbattle");
    game.file("samples/3dbattle/battle.lmr", db(battle));
    game.mount();
    // Listed but not in the store: its reading fails, the rest goes on.
    std::filesystem::remove(std::filesystem::path(Platform::AssetStore::mountedPath()) / "ghost.lmr");

    Catalog c;
    LogCapture log;
    // The load still reports 0 although several of the files cannot be read in full.
    EXPECT_EQ(c.load(false), 0);
    EXPECT_EQ(Catalog::sInstance, &c);
    // The duplicates and the hidden resource are missing, while the IgnoreItem itself is listed.
    // The battle record comes last, so it came from the battle folder and not from the removed
    // ghost.lmr.
    EXPECT_EQ(names(c.getFullList()),
              (std::vector<std::string>{"hero res", "settings", "shared", "tomb", "cut", "map rec",
                                        "common res", "battle map"}));
    EXPECT_EQ(c.getItemFromGuid(shared.guId)->name, "shared");
    EXPECT_EQ(c.getGameSettings()->name, "settings");
    // The source follows from where the file lies: the game's own files give RES_USER, the common
    // folder RES_SYSTEM.
    EXPECT_EQ(c.getItemFromGuid<TestResource>(heroRes.guId)->source, ResourceSource::RES_USER);
    EXPECT_EQ(c.getItemFromGuid<TestResource>(commonRes.guId)->source, ResourceSource::RES_SYSTEM);
    EXPECT_TRUE(log.contains("ghost.lmr"));
    // The cut file is reported even though its complete record was kept.
    EXPECT_TRUE(log.contains("cut.lmr"));

    // The game's IgnoreItem hides the common record for the whole run...
    EXPECT_EQ(c.getItemFromGuid(hidden.guId), nullptr);
    // With true as the second argument the lookup also returns the IgnoreItem, which the plain
    // call turns into null.
    EXPECT_NE(dynamic_cast<IgnoreItem*>(c.getItemFromGuid(hidden.guId, true)), nullptr);

    // ...until the common file is restored: the restored record moves to the end; other
    // records of the file do not replace anything.
    c.restoreSystemResources("resourceitem.lmr");
    auto* restored = c.getItemFromGuid<TestResource>(hidden.guId);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->source, ResourceSource::RES_SYSTEM);
    EXPECT_EQ(c.getFullList().back(), restored);
    EXPECT_EQ(c.getItemFromGuid(shared.guId)->name, "shared");
    // Still eight: the restored resource came in and the IgnoreItem with its GUID went out.
    EXPECT_EQ(c.getFullList().size(), 8u);

    // A file that is not there is logged, nothing else.
    c.restoreSystemResources("nothing.lmr");
    EXPECT_EQ(c.getFullList().size(), 8u);
}

// Most files end their system chunk before the optional list of missing resources: that is no news.
// A record or a system chunk that really ends early is named with its file.
TEST_F(CatalogStartup, EarlyEndsThatFilesAllowAreNoNewsAndRealOnesNameTheFileAndTheRecord) {
    TestRecord plain, older;
    plain.name = "plain";
    older.name = "older";
    older.value = 8;
    BinaryWriter w;
    older.save(w);
    // Drops the last four bytes of the saved record. By then value has been read but scale has
    // not, which is what the checks after the load rely on.
    const std::vector<std::uint8_t> shorter(w.stream().buffer().begin(), w.stream().buffer().end() - 4);

    GameFolder game;
    game.file("hero.lmr", db(plain)); // the system chunk ends after lastUsedSwitch
    game.file("item.lmr", RawDatabase().chunk(SIG_TEST_RECORD, shorter).bytes());
    game.file("skill.lmr", RawDatabase(2, {9, 0}).bytes());
    game.mount();

    Catalog c;
    LogCapture log;
    // Records that end early do not fail the load.
    ASSERT_EQ(c.load(false), 0);
    ASSERT_TRUE(c.getItemFromGuid<TestRecord>(plain.guId));
    auto* kept = c.getItemFromGuid<TestRecord>(older.guId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, 8) << "what was read is kept";
    EXPECT_EQ(kept->scale, 1.5f) << "the default of what was not";
    std::vector<std::string> earlyEnds;
    for (const std::string& m : log.messages())
        if (m.find("beyond the end") != std::string::npos) earlyEnds.push_back(m);
    // Exactly two messages means that hero.lmr caused none. The test has to stop here otherwise,
    // since both entries are indexed below, and the message itself guards against an empty list.
    ASSERT_EQ(earlyEnds.size(), 2u) << (earlyEnds.empty() ? "" : earlyEnds[0]);
    // The messages come in the order of the files, item.lmr before skill.lmr.
    EXPECT_NE(earlyEnds[0].find("item.lmr\" the record"), std::string::npos) << earlyEnds[0];
    EXPECT_NE(earlyEnds[0].find("\"older\" " + older.guId.ToString() + " ends early"), std::string::npos)
        << earlyEnds[0];
    EXPECT_NE(earlyEnds[1].find("skill.lmr\" the system chunk ends early"), std::string::npos)
        << earlyEnds[1];
}

// A game in a folder: the database files are mapped, and a map file that another process
// truncates while the game runs leaves the loaded records as they were read.
TEST_F(CatalogStartup, ADatabaseFileChangedUnderTheGameKeepsWhatWasLoaded) {
    Common::Rom::Script script;
    script.commands.add(Common::Rom::Script::Command::FuncType::MESSAGE).pushAttr("hello, traveller");
    TestRecord record;
    record.name = "record";
    GameFolder game;
    game.file("gamesettings.lmr", db(record));
    game.folder("map");
    game.file("map/map_000.lmr", db(script));
    game.mount();

    // These counters belong to the whole process, so the test compares differences and not
    // absolute values.
    const std::size_t held = Platform::FileMap::heldCount(), copied = Platform::FileMap::copiedCount();
    // Held by pointer so that the catalog can be destroyed before the last check on the mappings.
    auto c = std::make_unique<Catalog>();
    c->load(false);
    auto* loaded = c->getItemFromGuid<Common::Rom::Script>(script.guId);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(c->getItemFromGuid(record.guId)->name, "record");
    // Only the file whose script views it stays mapped.
    EXPECT_EQ(Platform::FileMap::heldCount(), held + 1);

    const std::string path = Platform::AssetStore::mountedPath() + "/map/map_000.lmr";
    // The truncation has to come from another process, as it would when something outside replaces
    // the file during play.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips the exit handlers and stream flushing inherited
    // from the test process. Its exit code carries the result of truncate.
    if (child == 0) _exit(truncate(path.c_str(), 0) == 0 ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes sure the file really is empty; otherwise reading the text below would prove nothing.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    EXPECT_EQ(loaded->commands[0].attrList[0].GetString(), "hello, traveller");
    // One more copy than before: the text survived because the mapped contents were copied.
    EXPECT_EQ(Platform::FileMap::copiedCount(), copied + 1);
    c.reset();
    // Destroying the catalog gives back the mapping that the script had kept.
    EXPECT_EQ(Platform::FileMap::heldCount(), held);
}

// Seven files at the top and five maps make 12, plus 17 gives the maximum of 29. The file in the
// common folder is not counted.
TEST_F(CatalogStartup, ProgressCountsTheFilesPlusSeventeen) {
    GameFolder game;
    std::vector<TestRecord> records(12);
    for (int i = 0; i < 7; ++i)
        game.file("f" + std::to_string(i) + ".lmr", db(records[i]));
    game.folder("map");
    for (int i = 7; i < 12; ++i)
        game.file("map/map_00" + std::to_string(i) + ".lmr", db(records[i]));
    game.folder("samples/common");
    // Reuses the first record, so its GUID is already taken and the list ends with 12 records, not
    // 13.
    game.file("samples/common/c.lmr", db(records[0]));
    game.mount();

    std::vector<std::tuple<int, int, std::string>> calls;
    Catalog::sProgressListener = [&](int cur, int max, const std::string& text) {
        calls.emplace_back(cur, max, text);
        return true;
    };
    Catalog c;
    c.load(false);
    EXPECT_EQ(c.maxProgress, 29);
    ASSERT_EQ(calls.size(), 13u) << "one per game file, none for the common folder, then the end";
    // The counter starts at 0, so the twelfth file reports 11 and no file call reaches the
    // maximum.
    EXPECT_EQ(calls[0], std::make_tuple(0, 29, std::string("assets/resources/f0.lmr(0/29)")));
    EXPECT_EQ(calls[11], std::make_tuple(11, 29, std::string("assets/resources/map/map_0011.lmr(11/29)")));
    // The end is announced as 1 of 1 with an empty text, not as 29 of 29.
    EXPECT_EQ(calls[12], std::make_tuple(1, 1, std::string()));
    EXPECT_EQ(c.getFullList().size(), 12u);
}

TEST_F(CatalogStartup, AGameWithoutFilesGetsADefaultSettingsRecord) {
    GameFolder game;
    game.mount();
    Catalog c;
    EXPECT_EQ(c.load(false), 0);
    // Without files only the fixed share of 17 is left.
    EXPECT_EQ(c.maxProgress, 17);
    auto* settings = c.getGameSettings();
    ASSERT_TRUE(settings);
    // Asking again returns the same record and does not add another one, so the list stays at one.
    EXPECT_EQ(c.getGameSettings(), settings);
    EXPECT_EQ(c.getFullList().size(), 1u);
}

// Only resources whose path leads to nothing are dropped. A path may name a file or a folder, and
// records that are not resources stay untouched.
TEST_F(CatalogStartup, VerifyAllResourceKeepsPackagedPathsAndOtherRecords) {
    GameFolder game;
    game.file("res/a.png", std::string_view("png"));
    game.folder("res/faces");
    game.mount();
    Catalog c;
    c.addItem(makeRecord("record"), Catalog::NEVER);
    c.addItem(makeResource("file", "assets/resources/res/a.png"), Catalog::NEVER);
    c.addItem(makeResource("folder", "assets/resources/res/faces"), Catalog::NEVER);
    c.addItem(makeResource("gone", "assets/resources/res/b.png"), Catalog::NEVER);
    c.verifyAllResource();
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"record", "file", "folder"}));
    // The lookup takes the path without the assets/resources prefix that the items carry.
    EXPECT_EQ(c.getItemFromPath("res/b.png"), nullptr);
}

// Builds a minimal info file. Without a title the element is left out entirely, which is not the
// same as an empty one. The values are inserted without escaping.
std::string dlcInfo(const std::string& guid, const std::optional<std::string>& title) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlcinfo>\n  <guid>" + guid + "</guid>\n";
    if (title) xml += "  <title>" + *title + "</title>\n";
    return xml + "</dlcinfo>\n";
}

// Each folder tests one rule, and only dlc1 and dlc5 are certain to be listed.
TEST_F(CatalogStartup, DownloadedContentFoldersAreListedByTheirRules) {
    const std::string a = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
    const std::string b = "11111111-2222-3333-4444-555555555555";
    const std::string e = "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee";
    Guid blocked = Guid::NewGuid();
    TestSettings dlcSettings;
    dlcSettings.allowExport = false;
    dlcSettings.notAllowExportResources = {blocked};

    GameFolder game;
    game.folder("samples");
    game.folder("samples/basic");
    // The basic and common folders have valid info files, yet neither may appear among the
    // downloaded content.
    game.file("samples/basic/dlcinfo.xml", dlcInfo(b, "Basic"));
    game.folder("samples/common");
    game.file("samples/common/dlcinfo.xml", dlcInfo(b, "Common"));
    game.folder("samples/dlc1");
    // The info file may carry a language suffix. The settings file beside it supplies the export
    // rules checked below.
    game.file("samples/dlc1/dlcinfo_en.xml", dlcInfo(a, "One"));
    game.file("samples/dlc1/gamesettings.lmr", db(dlcSettings));
    game.folder("samples/dlc2");
    // Repeats the GUID of dlc1, so the first folder keeps the entry and this title must not show
    // up.
    game.file("samples/dlc2/dlcinfo.xml", dlcInfo(a, "Two (same GUID)"));
    game.folder("samples/dlc3");
    // The GUID is valid but there is no title, so the folder is not listed.
    game.file("samples/dlc3/dlcinfo_jp.xml", dlcInfo(b, std::nullopt));
    game.folder("samples/dlc4");
    game.file("samples/dlc4/dlcinfo.xml", dlcInfo("not-a-guid", "Bad GUID"));
    game.folder("samples/dlc5");
    // A later element replaces an earlier one.
    game.file("samples/dlc5/dlcinfo.xml", "<dlcinfo><guid>" + b + "</guid><title>Old</title><guid>" + e +
                                              "</guid><title>Five</title></dlcinfo>");
    // Has no info file at all, so there is nothing to list.
    game.folder("samples/dlc6");
    game.folder("samples/dlc7");
    // An entity pointing at a local file is never substituted.
    game.file("samples/dlc7/dlcinfo.xml",
              "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><d><guid>" + b +
                  "</guid><title>T&x;</title></d>");
    game.mount();

    LogCapture log;
    Catalog::createDlcList(false);
    std::vector<std::string> titles;
    for (const auto& [guid, info] : Catalog::sDlcDictionary)
        titles.push_back(info.name);
    // The next two lines index the list, so the test must stop here if it is too short.
    ASSERT_GE(titles.size(), 2u);
    EXPECT_EQ(titles[0], "One");
    EXPECT_EQ(titles[1], "Five");
    EXPECT_TRUE(log.contains("not-a-guid"));

    const auto* one = Catalog::sDlcDictionary.find(*Guid::Parse(a));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->path, "assets/resources/samples/dlc1");
    // Read from the gamesettings.lmr inside the folder, together with the list of blocked GUIDs.
    EXPECT_FALSE(one->allowExport);
    EXPECT_EQ(one->disallowExportGuidList, std::optional<std::vector<Guid>>({blocked}));

    const auto* five = Catalog::sDlcDictionary.find(*Guid::Parse(e));
    ASSERT_TRUE(five);
    // Without a settings file export is allowed, and the list of blocked GUIDs is absent rather
    // than empty.
    EXPECT_TRUE(five->allowExport);
    EXPECT_FALSE(five->disallowExportGuidList);

    // dlc7 may be listed or refused as malformed, but never with the file's content.
    for (const auto& [guid, info] : Catalog::sDlcDictionary)
        EXPECT_EQ(info.name.find("root:"), std::string::npos);
    // One and Five are fixed, and dlc7 is the only entry that may or may not join them.
    EXPECT_LE(titles.size(), 3u);
    EXPECT_EQ(Catalog::sRomVersion, 9);
}

} // namespace
} // namespace Morva::Test
