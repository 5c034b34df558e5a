// Booting a small packaged game: mount, index, downloaded-content list and start-up load.
#include "game/Boot.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/MemoryStream.h"
#include "data/PackagedFolder.h"
#include "platform/AssetStore.h"
#include "platform/Log.h"
#include "publisher/PFCoreUtils.h"

#include <functional>
#include <gtest/gtest.h>

namespace Morva::Host {
namespace {

using Common::Catalog;

// Writes a catalog holding just this one record into a memory stream and hands back the bytes as a
// string, the form SmallGame::file takes for a file's contents.
std::string database(Common::Rom::RomItem& record) {
    Catalog writer;
    Common::MemoryStream out = Common::MemoryStream::forWriting();
    writer.save({&record}, out, false);
    const std::vector<std::uint8_t> bytes = out.takeBuffer();
    return std::string(bytes.begin(), bytes.end());
}
// Shorthand for tests that look only at a record's name: an IgnoreItem carries the name and
// nothing else is set on it.
std::string database(const std::string& recordName) {
    Common::Rom::IgnoreItem record(recordName);
    return database(record);
}

// A game folder as the game builder packages it: the "assets" index lists every file below the
// resource root; XML files are stored without their extension.
struct SmallGame {
    // The two halves of a package: files go into the folder at once, while their index lines only
    // gather here until pack() stores them.
    Test::PackagedFolder folder;
    std::string index;

    // Stores the bytes and lists the path, so the two cannot drift apart. The index keeps the full
    // name while the stored file loses ".xml": "samples/extra/dlcinfo.xml" is stored as
    // "samples/extra/dlcinfo" but listed with its extension, followed by its directory
    // "samples/extra/". A file at the root gets an empty directory column.
    void file(const std::string& path, const std::string& bytes) {
        std::string stored = path;
        if (stored.ends_with(".xml")) stored.resize(stored.size() - 4);
        folder.add(stored, bytes);
        const auto slash = path.rfind('/');
        index += "F\t" + path + "\t" + (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "\n";
    }
    // Only an index line; nothing is added to the folder for a directory.
    void dir(const std::string& path) { index += "D\t" + path + "\n"; }
    // A game has its game settings; a folder without them holds no game.
    void settings() {
        Common::Rom::GameSettings record;
        record.name = "settings";
        file("gamesettings.lmr", database(record));
    }
    // Call this after the last file(), dir() or settings(): the index is stored as it stands now,
    // and a file added later would be in the folder but not listed. Returns the path to boot from.
    std::string pack() {
        folder.add("assets", index);
        return folder.path().string();
    }
};

TEST(BootTest, LoadsTheGameThenTheSystemRecordsAndListsDownloadedContent) {
    // A fresh GUID for each run, so finding it in the dictionary at the end shows it was read from
    // dlcinfo.xml.
    const Common::Guid dlc = Common::Guid::NewGuid();
    SmallGame game;
    game.file("game.lmr", database("game record"));
    game.settings();
    game.dir("samples");
    game.dir("samples/common");
    game.file("samples/common/system.lmr", database("system record"));
    game.dir("samples/extra");
    game.file("samples/extra/dlcinfo.xml",
              "<dlcinfo><guid>" + dlc.ToString() + "</guid><title>Extra</title></dlcinfo>");
    // Must not turn up in the list of names below: its directory has a dlcinfo.xml, so its records
    // wait outside the start-up load.
    game.file("samples/extra/more.lmr", database("downloaded record"));

    std::unique_ptr<Catalog> catalog = bootDatabase({game.pack(), std::nullopt});
    ASSERT_NE(catalog, nullptr);
    EXPECT_TRUE(Platform::AssetStore::isMounted());
    EXPECT_EQ(Catalog::sInstance, catalog.get());
    EXPECT_EQ(Common::CatalogDirs::sResourceDir, "assets/resources/");
    EXPECT_EQ(Common::CatalogDirs::sCommonResourceDir, "assets/resources/samples/common/");
    EXPECT_EQ(Common::CatalogDirs::sDlcDir, "assets/resources/samples/");

    // The game's own records first, then the system's; downloaded content is listed, not loaded.
    std::vector<std::string> names;
    for (const auto* item : catalog->getFullList())
        names.push_back(item->name);
    EXPECT_EQ(names, (std::vector<std::string>{"game record", "settings", "system record"}));
    ASSERT_EQ(Catalog::sDlcDictionary.size(), 1u);
    EXPECT_TRUE(Catalog::sDlcDictionary.contains(dlc));
}

TEST(BootTest, TheLanguageStaysOnlyWhenTheGameHasDataForIt) {
    for (const bool packaged : {true, false}) {
        SmallGame game;
        game.settings();
        // An empty index under the language's own directory is enough to count as data for it.
        // Both rounds ask for "Japanese" and both must boot; only the remembered language differs.
        if (packaged) game.folder.add("Japanese/assets", "");
        ASSERT_NE(bootDatabase({game.pack(), "Japanese"}), nullptr);
        EXPECT_EQ(Common::FileUtil::language.has_value(), packaged);
    }
}

TEST(BootTest, ThePublisherReadsItsConfigurationThroughThePackagedIndex) {
    SmallGame game;
    game.settings();
    game.file("ravio_game_ad.json", "{\"on\":1}");
    // Added to the folder directly, not through file(), so the bytes exist but the index has no
    // line for them.
    game.folder.add("unlisted.json", "{}");
    ASSERT_NE(bootDatabase({game.pack(), std::nullopt}), nullptr);
    using com::varnok::playforge::PFCoreUtils;
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("ravio_game_ad.json"), "{\"on\":1}");
    // Only what the index lists is a packaged file; nothing escapes the store.
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("unlisted.json"), "");
    EXPECT_EQ(PFCoreUtils::ReadTextFileFromAssets("../assets"), "");
}

TEST(BootTest, AGameThatCannotBeMountedGivesNoCatalog) {
    SmallGame earlier;
    // A good mount comes first, so that isMounted() being false afterwards shows that the failed
    // boot dropped the earlier game, not merely that nothing was ever mounted.
    ASSERT_TRUE(Platform::AssetStore::mount(earlier.pack()));
    Platform::LogCapture log;
    EXPECT_EQ(bootDatabase({"/nonexistent/game.zip", std::nullopt}), nullptr);
    EXPECT_FALSE(Platform::AssetStore::isMounted());
    EXPECT_EQ(Catalog::sInstance, nullptr);
    EXPECT_FALSE(log.messages().empty());
}

TEST(BootTest, AFolderThatHoldsNoGameGivesNoCatalogAndSaysWhy) {
    struct Case {
        const char* what;
        std::function<void(SmallGame&)> make;
        // Fragments that must each appear somewhere in the log; their order is not checked.
        std::vector<const char*> logged;
    };
    const Case cases[] = {
        {"an empty folder", [](SmallGame&) {}, {"no \"assets\" index", "holds no game"}},
        {"a garbage index",
         [](SmallGame& game) {
             std::string garbage;
             // The same bytes on every run. The remainder is 0 to 250, so adding 1 keeps zero
             // bytes out: i = 0 gives 1, i = 1 gives 138 + 1 = 139.
             for (int i = 0; i < 4000; ++i)
                 garbage += char((i * 7919) % 251 + 1);
             game.folder.add("assets", garbage);
         },
         {"are not \"F\" or \"D\", a tab and a path", "holds no game"}},
        {"records but no game settings",
         [](SmallGame& game) {
             game.file("game.lmr", database("game record"));
             // Packs here because the loop below boots straight from the folder's path without
             // calling pack(); that is what leaves the first case with no index at all.
             game.pack();
         },
         {"its database has no game settings"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallGame game;
        c.make(game);
        Platform::LogCapture log;
        EXPECT_EQ(bootDatabase({game.folder.path().string(), std::nullopt}), nullptr);
        // A refused game leaves neither a mount nor a current catalog behind, even in the last
        // case, where the boot gets as far as the database.
        EXPECT_FALSE(Platform::AssetStore::isMounted());
        EXPECT_EQ(Catalog::sInstance, nullptr);
        for (const char* text : c.logged)
            EXPECT_TRUE(log.contains(text)) << text;
    }
}

} // namespace
} // namespace Morva::Host
