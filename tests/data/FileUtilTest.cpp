/*
 * Checks the file lookups that answer from a text index: path normalisation, searching and
 * listing, opening, per-language copies and text decoding. The fixture prepares a package, start()
 * mounts it, sets the language and builds the entry list, and a test then queries a FileUtil
 * object or reads the list itself. The list and the language are static, so the fixture clears
 * both after each of its tests. Tests that need only lookups can skip the mount and hand over
 * index text directly. The last ones compare lookups with a plain scan of the list and bound the
 * memory it takes.
 */
#include "data/FileUtil.h"
#include "data/CatalogDirs.h"
#include "data/Exceptions.h"
#include "data/PackagedFolder.h"
#include "platform/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Morva::Common;
using Morva::Platform::LogCapture;
using Morva::Test::PackagedFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const char* const kRoot = "assets/resources/";

// Mixed case and a folder line with a trailing "/" on purpose; entries lower-case on loading.
const char* const kIndex = "D\tmap\n"
                           "D\tse/\n"
                           "D\tsamples\n"
                           "D\tsamples/dlc1\n"
                           "D\tsamples/dlc1/sub\n"
                           "D\tres\n"
                           "D\tres/a\n"
                           "D\tres/ab\n"
                           "F\tGameSettings.lmr\t\n"
                           "F\thero.lmr\t\n"
                           "F\tmap/Map_000.lmr\tmap/\n"
                           "F\titem.lmr.bak\t\n"
                           "\n"
                           "lonely-field\n"
                           "F\tse/a.ogg\tse/\t1200\t88000\n"
                           "F\tse/b.ogg\tse/\t77\n"
                           "F\tse/c.ogg\tse/\t12x\t-5\t99999999999\t +3 \n"
                           "F\timage.png\t\n"
                           "F\tsamples/dlc1/dlcinfo_jp.xml\tsamples/dlc1/\n"
                           "F\tsamples/dlc1/sub/Target.txt\tsamples/dlc1/sub/\n"
                           "F\tres/a/x.png\tres/a/\n"
                           "F\tres/ab/y.png\tres/ab/\n"
                           "F\tres/a\xC3\xA9"
                           "b.txt\tres/\n"
                           "F\ttext.txt\t\n";

class FileUtilTest : public ::testing::Test {
protected:
    // Only collects the files. Mounting waits for start(), so a test can still add files or put
    // another index in place first.
    void SetUp() override {
        CatalogDirs::sResourceDir = kRoot;
        FileUtil::language.reset();
        folder.add("assets", kIndex);
        folder.add("gamesettings.lmr", "default settings");
        folder.add("hero.lmr", "default heroes");
        folder.add("map/map_000.lmr", "map");
        folder.add("image.png", "default image");
        folder.add("text.txt", "text");
        folder.add("unlisted.lmr", "not in the index");
        folder.add("samples/dlc1/dlcinfo_jp", "<dlc><guid>g</guid></dlc>");
        // The mere presence of this entry makes Japanese an available language; its text is no
        // index and the default one stays in use.
        folder.add("Japanese/assets", "not read");
        // Just two files have a Japanese copy. One is a database file, which is replaced, and the
        // other an image, which is not; hero.lmr has no copy and shows the fallback.
        folder.add("Japanese/gamesettings.lmr", "japanese settings");
        folder.add("Japanese/image.png", "japanese image");
    }
    // Empties the static list and language, which would otherwise carry this test's entries into
    // the next.
    void TearDown() override {
        FileUtil::language.reset();
        FileUtil::initializeFromText({});
    }

    // The order counts: initialize reads the index from the mounted store, and it looks at the
    // language already set, clearing it when the package has no index for that language.
    void start(std::optional<std::string> language = std::nullopt) {
        folder.mount();
        FileUtil::language = std::move(language);
        FileUtil::initialize();
    }

    static std::string text(MemoryStream s) { return std::string(s.buffer().begin(), s.buffer().end()); }

    PackagedFolder folder;
    FileUtil files;
};

// Walks the list itself instead of asking exists or another lookup, so a fault in the lookups
// cannot hide one in the entries. It returns a copy of the first exact match; the path has to be
// lower-case with the root in front.
std::optional<AssetEntry> entry(std::string_view path) {
    for (const AssetEntry& e : FileUtil::entryList)
        if (e.path == path) return e;
    return std::nullopt;
}

} // namespace

// Works on the text alone, without asking whether a path exists. In "a/./b/../c" the "." is
// dropped and ".." takes away "b", giving "a/c"; a ".." with nothing left to take away disappears.
// Empty elements and a final "/" are kept.
TEST(FileUtilPaths, NormalisationTable) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a/./b/../c", "a/c"},
        {"a\\b\\c.png", "a/b/c.png"},
        {"a//b/", "a//b/"},
        {"A/B/../C", "A/C"}, // case is kept
        {"a/b/../../c", "c"},
        {"../x", "x"}, // a surplus ".." is dropped
        {"a/../../../x", "x"},
        {"./.", ""},
        {"", ""},
        {".\\res\\Map\\a.png", "res/Map/a.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::removeRelativePathElement(c.in), c.out) << c.in;
}

// Bytes outside ASCII pass unchanged, so a multi-byte character is never altered halfway, while
// the Z right after it is still folded.
TEST(FileUtilPaths, LowerCaseOnlyTouchesAscii) {
    EXPECT_EQ(FileUtil::toLower("AbC/\xC3\x84Z"), "abc/\xC3\x84z"); // the Ä stays
}

TEST(FileUtilPaths, FullPathAndNames) {
    CatalogDirs::sResourceDir = kRoot;
    FileUtil files;
    EXPECT_EQ(FileUtil::GetFullPath("Map/X.lmr"), "assets/resources/Map/X.lmr");
    EXPECT_EQ(FileUtil::GetFullPath("ASSETS/Resources/x.lmr"), "ASSETS/Resources/x.lmr");
    EXPECT_EQ(FileUtil::GetFullPath(".\\res\\a.png"), "assets/resources/res/a.png");
    EXPECT_EQ(files.getDirName("Map/Map_000.lmr"), "assets/resources/map");
    EXPECT_EQ(files.removeRelativePathElementForDir("Assets/Resources/Map"), "assets/resources/map/");
    EXPECT_EQ(files.getFileName("a\\B/C.Png"), "C.Png");
    EXPECT_EQ(files.getFileName("plain"), "plain");
    EXPECT_EQ(files.getFileNameWithoutExtension("a/b.c.png"), "b.c");
    EXPECT_EQ(files.getFileNameWithoutExtension("a.d/noext"), "noext");
}

// kIndex has 8 folder lines and 14 usable file lines, which make the 22 entries counted below.
// They stay in the order of the lines, from "map" to "text.txt".
TEST_F(FileUtilTest, IndexLinesBecomeEntries) {
    start();
    auto settings = entry("assets/resources/gamesettings.lmr");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->t, AssetEntry::EntryType::FILE);
    EXPECT_EQ(settings->dir, "assets/resources/");
    EXPECT_EQ(settings->name, "gamesettings.lmr");
    EXPECT_FALSE(settings->extras);

    auto se = entry("assets/resources/se");
    ASSERT_TRUE(se) << "a folder line's trailing \"/\" is dropped";
    EXPECT_EQ(se->t, AssetEntry::EntryType::DIRECTORY);
    EXPECT_EQ(se->dir, "assets/resources/");
    EXPECT_EQ(se->name, "se");

    auto map = entry("assets/resources/map/map_000.lmr");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->dir, "assets/resources/map/");
    EXPECT_EQ(map->name, "map_000.lmr");

    // Blank lines and lines of one field are skipped.
    EXPECT_EQ(FileUtil::entryList.size(), 22u);
    EXPECT_EQ(FileUtil::entryList.front().path, "assets/resources/map");
    EXPECT_EQ(FileUtil::entryList.back().path, "assets/resources/text.txt");
}

// Extras are the fields after the folder. "12x" is not a whole number and 99999999999 does not fit
// in 32 bits, so both become 0 and still hold their place; " +3 " loses its blanks and sign and
// becomes 3.
TEST_F(FileUtilTest, ExtrasAreDecimalIntegersAndZeroWhenNot) {
    start();
    EXPECT_EQ(files.getExtras("assets/resources/se/a.ogg"), (std::vector<std::int32_t>{1200, 88000}));
    EXPECT_EQ(files.getExtras("Assets\\Resources\\SE\\b.ogg"), (std::vector<std::int32_t>{77}));
    EXPECT_EQ(files.getExtras("assets/resources/se/c.ogg"), (std::vector<std::int32_t>{0, -5, 0, 3}));
    EXPECT_EQ(files.getExtras("assets/resources/image.png"), std::nullopt);
    EXPECT_EQ(files.getExtras("assets/resources/missing.ogg"), std::nullopt);
}

TEST_F(FileUtilTest, CrLfIndexLosesNothing) {
    CatalogDirs::sResourceDir = kRoot;
    // Without stripping the "\r", the first file's folder would differ from "assets/resources/",
    // the 20 would end in a stray character and the folder would be called "se\r".
    FileUtil::initializeFromText("F\tGameSettings.lmr\t\r\nF\tse/a.ogg\tse/\t10\t20\r\nD\tse\r\n");
    EXPECT_TRUE(files.exists("assets/resources/gamesettings.lmr"));
    EXPECT_THAT(files.getFiles("assets/resources/"), ElementsAre("assets/resources/gamesettings.lmr"));
    EXPECT_EQ(files.getExtras("assets/resources/se/a.ogg"), (std::vector<std::int32_t>{10, 20}));
    EXPECT_TRUE(files.dirExists("assets/resources/se"));
}

TEST_F(FileUtilTest, InitializeRebuildsFromScratch) {
    start();
    std::size_t first = FileUtil::entryList.size();
    // Building again replaces the list; appending would leave 44 entries.
    FileUtil::initialize();
    EXPECT_EQ(FileUtil::entryList.size(), first);
    FileUtil::initializeFromText("F\tother.lmr\t\n");
    EXPECT_FALSE(files.exists("assets/resources/gamesettings.lmr"));
    EXPECT_TRUE(files.exists("assets/resources/other.lmr"));
}

TEST_F(FileUtilTest, AListReplacedFromOutsideIsStillAnswered) {
    start();
    // The type is left at its default, and exists answers only for files, so that default has to
    // be FILE. The entry bypasses initialize, so the lookups have to follow the list as it stands,
    // not as it was when built.
    AssetEntry extra;
    extra.path = "assets/resources/added.lmr";
    extra.dir = "assets/resources/";
    extra.name = "added.lmr";
    FileUtil::entryList.push_back(extra);
    EXPECT_TRUE(files.exists("assets/resources/added.lmr"));
    EXPECT_EQ(files.getFiles("assets/resources/", "added", SearchOption::TopDirectoryOnly).size(), 1u);
}

TEST_F(FileUtilTest, MissingIndexIsLoggedAndLeavesNoEntries) {
    // Mounted instead of the fixture's package, which this test never mounts. Its one file is
    // packaged but, with no index, remains unknown to exists.
    PackagedFolder empty;
    empty.add("gamesettings.lmr", "x");
    empty.mount();
    LogCapture log;
    FileUtil::initialize();
    EXPECT_THAT(FileUtil::entryList, IsEmpty());
    EXPECT_TRUE(log.contains("\"assets\" index"));
    EXPECT_FALSE(files.exists("assets/resources/gamesettings.lmr"));
}

TEST_F(FileUtilTest, ExistsFoldsCaseAndNeedsTheRoot) {
    start();
    EXPECT_TRUE(files.exists("ASSETS/RESOURCES/GameSettings.lmr"));
    EXPECT_TRUE(files.exists("assets\\resources\\map\\..\\GameSettings.LMR"));
    EXPECT_FALSE(files.exists("GameSettings.lmr")); // exists does not add the root
    EXPECT_FALSE(files.exists("assets/resources/map"));
    EXPECT_TRUE(files.dirExists("assets/resources/Map"));
    EXPECT_FALSE(files.dirExists("assets/resources/hero.lmr"));
}

TEST_F(FileUtilTest, GetFilesTopLevelAndAllLevels) {
    start();
    // "*.lmr" is searched anywhere in the name, so x.lmr.bak matches too.
    EXPECT_THAT(files.getFiles("assets/resources/", "*.lmr", SearchOption::TopDirectoryOnly),
                ElementsAre("assets/resources/gamesettings.lmr", "assets/resources/hero.lmr",
                            "assets/resources/item.lmr.bak"));
    // The order is that of the index, not grouped by folder: map_000.lmr comes before item.lmr.bak
    // because its line does.
    EXPECT_THAT(files.getFiles("assets/resources/", "*.lmr", SearchOption::AllDirectories),
                ElementsAre("assets/resources/gamesettings.lmr", "assets/resources/hero.lmr",
                            "assets/resources/map/map_000.lmr", "assets/resources/item.lmr.bak"));
    // The pattern form adds the missing "/"; the one-argument form compares as passed.
    EXPECT_EQ(files.getFiles("assets/resources", "*.lmr", SearchOption::TopDirectoryOnly),
              files.getFiles("assets/resources/", "*.lmr", SearchOption::TopDirectoryOnly));
    // The stored folder is "assets/resources/", so the missing "/" makes this comparison fail.
    // Case is folded, though, as the next call shows.
    EXPECT_THAT(files.getFiles("assets/resources"), IsEmpty());
    EXPECT_THAT(
        files.getFiles("Assets/Resources/SE/"),
        ElementsAre("assets/resources/se/a.ogg", "assets/resources/se/b.ogg", "assets/resources/se/c.ogg"));
}

TEST_F(FileUtilTest, WildcardTable) {
    start();
    struct Case {
        const char* folder;
        const char* pattern;
        std::vector<std::string> found;
    } cases[] = {
        {"assets/resources/se/", "?.ogg", {"a.ogg", "b.ogg", "c.ogg"}},
        {"assets/resources/se/", "b", {"b.ogg"}}, // not anchored
        {"assets/resources/se/", "*.OGG", {}},    // case-sensitive
        {"assets/resources/se/", "a.o?g", {"a.ogg"}},
        {"assets/resources/res/",
         "a?b",
         {"a\xC3\xA9"
          "b.txt"}}, // "?" is one whole character
        {"assets/resources/res/", "a??b", {}},
        {"assets/resources/res/", "[a]", {}}, // brackets are plain characters
        {"assets/resources/", ".png", {"image.png"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& p : files.getFiles(c.folder, c.pattern, SearchOption::TopDirectoryOnly))
            names.push_back(files.getFileName(p));
        EXPECT_EQ(names, c.found) << c.folder << " " << c.pattern;
    }
}

TEST_F(FileUtilTest, GetDirectories) {
    start();
    // Only direct children are returned: "samples/dlc1" is absent although it lies below the same
    // folder.
    EXPECT_THAT(files.getDirectories("assets/resources"),
                ElementsAre("assets/resources/map", "assets/resources/se", "assets/resources/samples",
                            "assets/resources/res"));
    // The pattern is held against the folder's own name, not its path, or "samples/dlc1/sub" would
    // be found as well.
    EXPECT_THAT(files.getDirectories("assets/resources/", "dlc1", SearchOption::AllDirectories),
                ElementsAre("assets/resources/samples/dlc1"));
    EXPECT_THAT(files.getDirectories("assets/resources/", "dlc1", SearchOption::TopDirectoryOnly), IsEmpty());
    EXPECT_THAT(files.getDirectories("assets/resources/samples/dlc1", "sub", SearchOption::TopDirectoryOnly),
                ElementsAre("assets/resources/samples/dlc1/sub"));
    // The pattern is literal text, not a wildcard.
    EXPECT_THAT(files.getDirectories("assets/resources/", "dlc*", SearchOption::AllDirectories), IsEmpty());
}

TEST_F(FileUtilTest, FileSystemEntriesStayInsideTheFolder) {
    start();
    // A "/" is added before paths are compared. With the bare prefix "res/a", the folder "res/ab",
    // its file and the text file beginning with "a" would be returned too.
    EXPECT_THAT(files.getFileSystemEntries("assets/resources/res/a"),
                ElementsAre("assets/resources/res/a/x.png"));
    EXPECT_THAT(files.getFileSystemEntries("assets/resources/samples/"),
                ElementsAre("assets/resources/samples/dlc1", "assets/resources/samples/dlc1/sub",
                            "assets/resources/samples/dlc1/dlcinfo_jp.xml",
                            "assets/resources/samples/dlc1/sub/target.txt"));
    EXPECT_THAT(files.getFileSystemEntries("Assets/Resources/res/a"), IsEmpty()); // not lower-cased
}

// Compares with the name part of an entry, so a folder in front rules out a match. The list holds
// lower-case names and the question isn't folded, so "A.ogg" fails.
TEST_F(FileUtilTest, NamesAreComparedExactly) {
    start();
    EXPECT_TRUE(files.isContainsFileName("a.ogg"));
    EXPECT_TRUE(files.isContainsFileName("target.txt"));
    EXPECT_FALSE(files.isContainsFileName("A.ogg"));
    EXPECT_FALSE(files.isContainsFileName("se/a.ogg"));
}

TEST_F(FileUtilTest, OpensIndexedFilesWholeAtPositionZero) {
    start();
    MemoryStream s = files.getFileStream("Assets\\Resources\\Map\\MAP_000.lmr");
    EXPECT_EQ(s.position(), 0u);
    EXPECT_FALSE(s.canWrite());
    EXPECT_EQ(text(std::move(s)), "map");
    // A path without the root names the same file.
    EXPECT_EQ(text(files.getFileStream("map/map_000.lmr")), "map");
    EXPECT_EQ(files.getStreamReader("assets/resources/text.txt"), "text");
}

TEST_F(FileUtilTest, PerLanguageDatabaseFiles) {
    start("Japanese");
    // Stops here if initialize cleared the language, since the checks below would then see the
    // default files.
    ASSERT_EQ(FileUtil::language, "Japanese");
    EXPECT_EQ(text(files.getFileStream("assets/resources/GameSettings.lmr")), "japanese settings");
    EXPECT_EQ(text(files.getFileStream("assets/resources/hero.lmr")), "default heroes"); // no copy
    EXPECT_EQ(text(files.getFileStream("assets/resources/image.png")), "default image"); // never substituted
    EXPECT_EQ(files.getStreamReader("assets/resources/GameSettings.lmr"), "default settings");
}

TEST_F(FileUtilTest, NoLanguageIndexClearsTheLanguage) {
    start("English"); // the folder holds "Japanese/assets" but no "English/assets"
    EXPECT_FALSE(FileUtil::language);
    EXPECT_EQ(text(files.getFileStream("assets/resources/gamesettings.lmr")), "default settings");

    // Here a Japanese copy exists but no "Japanese/assets". The index decides whether a language
    // is available, so the copy isn't used.
    PackagedFolder noIndex;
    noIndex.add("assets", "F\tgamesettings.lmr\t\n");
    noIndex.add("gamesettings.lmr", "default");
    noIndex.add("Japanese/gamesettings.lmr", "japanese");
    noIndex.mount();
    FileUtil::language = "Japanese";
    FileUtil::initialize();
    EXPECT_FALSE(FileUtil::language);
    EXPECT_EQ(text(files.getFileStream("assets/resources/gamesettings.lmr")), "default");
}

// Opening needs an entry in the index; being packaged isn't enough. "../../../etc/passwd" turns
// into "assets/resources/etc/passwd", which isn't listed. The last check works the other way
// round: its three ".." take away the three folders, leaving "gamesettings.lmr", and the root is
// put in front again.
TEST_F(FileUtilTest, OnlyIndexedFilesInsideTheStoreOpen) {
    start("Japanese");
    LogCapture log;
    const char* refused[] = {
        "assets/resources/unlisted.lmr",                 // packaged but not indexed
        "assets/resources/missing.lmr",                  // neither
        "assets/resources/map",                          // a folder
        "../../../etc/passwd",                           // the surplus ".." goes, the root comes in front
        "/etc/passwd",                                   // absolute
        "/assets/resources/gamesettings.lmr",            // absolute, even though it names an indexed file
        "/../assets/resources/gamesettings.lmr",         // absolute, whatever its ".." would make of it
        "\\\\host\\share\\gamesettings.lmr",             // a network share
        "C:\\game\\assets\\resources\\gamesettings.lmr", // a drive
        "Japanese/gamesettings.lmr",                     // per-language copies are not listed
    };
    for (const char* path : refused) {
        EXPECT_THROW(files.getFileStream(path), FileNotFound) << path;
        EXPECT_THROW(files.getStreamReader(path), FileNotFound) << path;
        EXPECT_THROW(files.getXmlReader(path), FileNotFound) << path;
    }
    EXPECT_TRUE(log.contains("absolute path"));
    // A ".." that stays below the store root still reaches an indexed file.
    EXPECT_EQ(text(files.getFileStream("assets/resources/map/../../../gamesettings.lmr")),
              "japanese settings");
}

TEST_F(FileUtilTest, IndexPathsCannotClimbOutOfTheStore) {
    // A real file next to the package folder, so a path that climbed out would open something
    // rather than fail by chance.
    std::filesystem::path outside = folder.path().parent_path() / "morva-outside.txt";
    { std::ofstream(outside) << "secret"; }
    folder.add("assets", "F\t../../../morva-outside.txt\t\nF\t..\\morva-outside.txt\t\n");
    start();
    // Loading resolves the ".." and drops the surplus: the entries become "morva-outside.txt" and
    // "assets/morva-outside.txt", and the package has neither.
    for (const auto& e : FileUtil::entryList) {
        EXPECT_EQ(e.path.find(".."), std::string::npos) << e.path;
        EXPECT_THROW(files.getFileStream(e.path), FileNotFound) << e.path;
    }
    std::filesystem::remove(outside);
}

TEST_F(FileUtilTest, TextDecodingTable) {
    struct Case {
        std::string bytes;
        TextEncoding encoding;
        std::string text;
    } cases[] = {
        {"plain", TextEncoding::Default, "plain"},
        {"\xEF\xBB\xBFwith mark", TextEncoding::Default, "with mark"},
        {std::string("\xFF\xFEh\0i\0", 6), TextEncoding::Default, "hi"},
        {std::string("\xFE\xFF\0h\0i", 6), TextEncoding::UTF8, "hi"}, // the mark wins
        {std::string("h\0\x42\x30", 4), TextEncoding::UTF16LE, "h\xE3\x81\x82"},
        {std::string("\x3D\xD8\x00\xDE", 4), TextEncoding::UTF16LE, "\xF0\x9F\x98\x80"}, // a surrogate pair
        {std::string("\x00\xD8", 2), TextEncoding::UTF16LE, "\xEF\xBF\xBD"},             // a lone surrogate
        {"a\xFF"
         "b",
         TextEncoding::Default,
         "a\xEF\xBF\xBD"
         "b"},
        {"\xC0\xAF", TextEncoding::UTF8, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // an overlong form
        {"caf\xC3\xA9", TextEncoding::ASCII, "caf??"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string name = "t" + std::to_string(i) + ".txt";
        folder.add(name, cases[i].bytes);
    }
    std::string index;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        index += "F\tt" + std::to_string(i) + ".txt\t\n";
    folder.add("assets", index);
    start();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(files.getStreamReader("t" + std::to_string(i) + ".txt", cases[i].encoding), cases[i].text)
            << "case " << i;
}

TEST_F(FileUtilTest, XmlIsReadFromTheNameWithoutExtension) {
    start();
    // The listed name, with .xml, is what the index check needs; the content then comes from the
    // stored name without it.
    auto reader = files.getXmlReader("assets/resources/samples/dlc1/dlcinfo_jp.xml");
    ASSERT_NE(reader, nullptr);
    std::string guid;
    while (reader->read())
        if (reader->nodeType() == XmlReader::NodeType::Element && reader->name() == "guid")
            guid = reader->readString();
    EXPECT_EQ(guid, "g");
}

// Lines outside the usual shape: one path as folder and file, a file whose folder field names
// another folder, paths that climb out of the root, repeated names. The lookups answer as a scan of
// the entry list does.
TEST_F(FileUtilTest, UnusualLinesAreAnsweredAsAScanWould) {
    CatalogDirs::sResourceDir = kRoot;
    FileUtil::initializeFromText("D\tse\t5\n"
                                 "F\tse\t\t7\n"
                                 "F\tlost/x.png\tother/\n"
                                 "D\tother\n"
                                 "F\t../../up.txt\t\n"
                                 "F\t../..\\..\\Assets\\Resources\\a.png\t\n"
                                 "F\tse/a.png\tse/\n"
                                 "F\tse/a.png\tse/\t1\t2\n"
                                 "D\t..\\..\\elsewhere\n");
    std::vector<AssetEntry> list(FileUtil::entryList.begin(), FileUtil::entryList.end());
    ASSERT_EQ(list.size(), 9u);
    // The root comes in front first: "assets/resources/../../up.txt" shrinks to "up.txt".
    EXPECT_EQ(list[4].path, "up.txt");
    EXPECT_EQ(list[4].dir, "assets/resources/"); // not the start of its path
    EXPECT_EQ(list[2].dir, "assets/resources/other/");
    // The name is the path cut by the length of the folder field, even if the path doesn't begin
    // with that folder. "up.txt" has 6 characters and its folder 17, so its name is empty;
    // "lost/x.png" under "other/" keeps ".png".
    for (const AssetEntry& e : list)
        EXPECT_EQ(e.name, e.path.substr(std::min(e.dir.size(), e.path.size()))) << e.path;

    std::vector<std::string> queries = {"",       "assets/",  "assets/resources", "assets/resources/",
                                        "up.txt", "elsewhere"};
    for (const AssetEntry& e : list) {
        queries.push_back(e.path);
        queries.push_back(e.dir);
    }
    for (const std::string& q : queries) {
        SCOPED_TRACE(q);
        bool file = false, dir = false;
        // The outer optional says whether an entry matched, the inner one whether it had extras.
        // The first match decides: "se/a.png" gives none although its second line has two.
        std::optional<std::optional<std::vector<std::int32_t>>> extras;
        std::vector<std::string> inFolder, under;
        bool named = false;
        // An empty query gets no "/", so it matches the whole list, as the check after the loop
        // spells out.
        const std::string folder = q.empty() || q.ends_with('/') ? q : q + "/";
        for (const AssetEntry& e : list) {
            file |= e.t == AssetEntry::EntryType::FILE && e.path == q;
            dir |= e.t == AssetEntry::EntryType::DIRECTORY && e.path == q;
            if (!extras && e.path == q) extras = e.extras;
            if (e.t == AssetEntry::EntryType::FILE && e.dir == q) inFolder.push_back(e.path);
            if (e.path.starts_with(folder)) under.push_back(e.path);
            named |= e.name == q;
        }
        EXPECT_EQ(files.exists(q), file);
        EXPECT_EQ(files.dirExists(q), dir);
        EXPECT_EQ(files.getExtras(q), extras.value_or(std::nullopt));
        EXPECT_EQ(files.getFiles(q), inFolder);
        EXPECT_EQ(files.getFileSystemEntries(q), under);
        EXPECT_EQ(files.isContainsFileName(q), named);
    }
    EXPECT_EQ(
        files.getFileSystemEntries(""),
        (std::vector<std::string>{"assets/resources/se", "assets/resources/se", "assets/resources/lost/x.png",
                                  "assets/resources/other", "up.txt", "assets/resources/a.png",
                                  "assets/resources/se/a.png", "assets/resources/se/a.png", "elsewhere"}));
}

// A character folder as a game keeps it, its lines in no sorted order: the files of a folder found
// by the start and end of their names, in index order, as a scan of the entry list finds them.
TEST_F(FileUtilTest, FilesNamedByPrefixAnswerAsAScanWould) {
    CatalogDirs::sResourceDir = kRoot;
    FileUtil::initializeFromText("F\tc/hero_walk.png\tc/\n"
                                 "F\tc/superhero_x.png\tc/\n"
                                 "F\tc/hero.png\tc/\n"
                                 "D\tc/hero_dir\n"
                                 "F\tc/hero_dir/hero_x.png\tc/hero_dir/\n"
                                 "F\tc/HERO_Up.png\tc/\n"
                                 "F\tc/hero_walk.png\tc/\n"
                                 "F\tc/hero_.png\tc/\n"
                                 "F\tc/hero_run.jpg\tc/\n"
                                 "F\tc/her.png\tc/\n"
                                 "F\tc/a_hero_b.png\tc/\n"
                                 "F\tc/hero_run.png\tc/\n");
    // The repeated line is returned twice and "hero_.png" counts with nothing between prefix and
    // suffix. "superhero_x.png" only contains the prefix, and the file in "hero_dir" belongs to
    // another folder.
    EXPECT_THAT(files.getFilesNamed("assets/resources/c", "hero_", ".png"),
                ElementsAre("assets/resources/c/hero_walk.png", "assets/resources/c/hero_up.png",
                            "assets/resources/c/hero_walk.png", "assets/resources/c/hero_.png",
                            "assets/resources/c/hero_run.png"));
    const std::vector<AssetEntry> list(FileUtil::entryList.begin(), FileUtil::entryList.end());
    for (const char* dir : {"assets/resources/c/", "assets/resources/c/hero_dir/", "assets/resources/"})
        for (const char* prefix : {"", "h", "hero", "hero_", "hero_walk.png", "hero_z", "a", "zz"})
            for (const char* suffix : {"", ".png"}) {
                SCOPED_TRACE(std::string(dir) + " " + prefix + " " + suffix);
                std::vector<std::string> scan;
                // Prefix and suffix may not share characters. "hero_walk.png" as prefix with
                // ".png" as suffix needs 13 + 4 = 17 characters, and the 13 of that file's name
                // are too few.
                for (const AssetEntry& e : list)
                    if (e.t == AssetEntry::EntryType::FILE && e.dir == dir && e.name.starts_with(prefix) &&
                        e.name.size() >= std::string_view(prefix).size() + std::string_view(suffix).size() &&
                        e.name.ends_with(suffix))
                        scan.push_back(e.path);
                EXPECT_EQ(files.getFilesNamed(dir, prefix, suffix), scan);
            }
    // A new index answers from its own entries.
    FileUtil::initializeFromText("F\tc/hero_b.png\tc/\nF\tc/hero_a.png\tc/\n");
    // b stays before a, so a lookup that sorts names has to restore the order of the lines.
    EXPECT_THAT(files.getFilesNamed("assets/resources/c/", "hero_", ".png"),
                ElementsAre("assets/resources/c/hero_b.png", "assets/resources/c/hero_a.png"));
}

// One million lines of about 16 bytes: the entries and every lookup table stay within five times
// the index text.
TEST_F(FileUtilTest, AMillionLineIndexCostsASmallMultipleOfItsText) {
    CatalogDirs::sResourceDir = kRoot;
    std::string text;
    text.reserve(17u << 20);
    // 1000 folder lines and 1000 times 999 file lines make exactly one million.
    for (int d = 0; d < 1000; ++d) {
        const std::string dir = "d" + std::to_string(d) + "/";
        text += "D\td" + std::to_string(d) + "\n";
        for (int f = 0; f < 999; ++f)
            text += "F\t" + dir + "f" + std::to_string(f) + "\t" + dir + "\n";
    }
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 1000000);
    FileUtil::initializeFromText(text);
    ASSERT_EQ(FileUtil::entryList.size(), 1000000u);
    // A line averages under 20 bytes, so this leaves less than 100 bytes for an entry, its text
    // and its share of the lookup tables.
    EXPECT_LE(FileUtil::entryList.memoryBytes(), 5 * text.size())
        << "the index text is " << text.size() << " bytes";
    // File numbers run from 0 to 998, so f998 is the last one and f999 must not be found.
    EXPECT_TRUE(files.exists("assets/resources/d999/f998"));
    EXPECT_TRUE(files.dirExists("assets/resources/d0"));
    EXPECT_FALSE(files.exists("assets/resources/d999/f999"));
    EXPECT_EQ(files.getFiles("assets/resources/d500/").size(), 999u);
    EXPECT_EQ(files.getFileSystemEntries("assets/resources/d77/").front(), "assets/resources/d77/f0");
}
