/*
 * Checks path and file lookups against a resource root and a file index given as text, then small
 * helpers for directions, flags, blank strings and stream comparison. The root
 * (CatalogDirs::sResourceDir) and the index inside FileUtil are shared by the whole process, so
 * tests that use them set them first. An index line starts with D for a folder or F for a file,
 * with tabs between its fields. Most path tests are tables of an input and its expected result.
 */
#include "data/Util.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Morva::Common;

namespace {

// Gives each lookup test the same root and leaves an empty index behind, so files listed by one
// test cannot be found by the next.
class UtilIndexTest : public ::testing::Test {
protected:
    void SetUp() override { CatalogDirs::sResourceDir = "assets/resources/"; }
    void TearDown() override { FileUtil::initializeFromText({}); }
};

} // namespace

// A resource name is the path in lower case with forward slashes, without anything up to and
// including the root. So "assets\\resources\\Res\\BGM\\Town.ogg" becomes "res/bgm/town.ogg", while
// "res/a.png", which has no root, passes unchanged.
TEST(DataPaths, ResourceNames) {
    std::string savedRoot = CatalogDirs::sResourceDir;
    CatalogDirs::sResourceDir = "assets/resources/";
    struct Case {
        const char* path;
        bool removeExtension;
        const char* resource;
    } cases[] = {
        {"assets/resources/Map/Field.LMR", false, "map/field.lmr"},
        {"assets/resources/samples/dlc1/dlcinfo.xml", true, "samples/dlc1/dlcinfo"},
        {"assets\\resources\\Res\\BGM\\Town.ogg", false, "res/bgm/town.ogg"},
        {"assets/resources/samples/assets/resources/x.png", false, "x.png"}, // the last root counts
        {".\\res\\face\\a.png", true, "res/face/a"},                         // "./" goes
        {"res/a.png", false, "res/a.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::pathConvertToHostResource(c.path, c.removeExtension), c.resource) << c.path;
    // A failed EXPECT does not leave the test, so the root is put back even when a case above
    // fails.
    CatalogDirs::sResourceDir = savedRoot;
}

// The extension starts at the last dot of the file name, so "x.tar.gz" loses only ".gz". A dot in
// a folder name does not count, with either kind of slash, and a dot with nothing behind it stays.
TEST(DataPaths, PathWithoutExtension) {
    struct Case {
        const char* path;
        const char* result;
    } cases[] = {
        {"a/b.png", "a/b"},           {"a.png/b.png", "a/b"}, // every occurrence of the extension goes
        {"dir.d/file", "dir.d/file"}, {"dir.d\\file", "dir.d\\file"}, {"trailing.", "trailing."},
        {"noext", "noext"},           {"x.tar.gz", "x.tar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::GetPathWithoutExtension(c.path), c.result) << c.path;
}

// With jpPreferred the order is _jp, plain, _en: when all three exist _jp wins, and without it the
// plain file comes before _en. Without the preference _en wins over the other two, and _jp is
// still taken when it is alone. No file at all gives an empty optional.
TEST_F(UtilIndexTest, DlcInfoPathOrder) {
    struct Case {
        std::vector<const char*> present;
        bool jpPreferred;
        std::optional<std::string> found;
    } cases[] = {
        {{"dlcinfo_jp.xml"}, false, "assets/resources/samples/d/dlcinfo_jp.xml"},
        {{"dlcinfo_jp.xml", "dlcinfo.xml", "dlcinfo_en.xml"},
         true,
         "assets/resources/samples/d/dlcinfo_jp.xml"},
        {{"dlcinfo_jp.xml", "dlcinfo.xml", "dlcinfo_en.xml"},
         false,
         "assets/resources/samples/d/dlcinfo_en.xml"},
        {{"dlcinfo_en.xml", "dlcinfo.xml"}, true, "assets/resources/samples/d/dlcinfo.xml"},
        {{"dlcinfo_en.xml"}, true, "assets/resources/samples/d/dlcinfo_en.xml"},
        {{}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string index = "D\tsamples/d\n";
        for (const char* name : c.present)
            index += std::string("F\tsamples/d/") + name + "\tsamples/d/\n";
        // Replaces the index of the previous case, whose files would otherwise still be found.
        FileUtil::initializeFromText(index);
        EXPECT_EQ(Util::getDLCInfoPath("assets/resources/samples/d", c.jpPreferred), c.found);
        // A slash at the end of the folder must make no difference, not even a doubled slash in
        // the result.
        EXPECT_EQ(Util::getDLCInfoPath("assets/resources/samples/d/", c.jpPreferred), c.found);
    }
}

// The search goes down into subfolders and returns the path in lower case. From samples both fonts
// are in reach; the one under a is returned although it lies deeper, so folder a is searched to
// its bottom before b.
TEST_F(UtilIndexTest, SearchFile) {
    FileUtil::initializeFromText("D\tsamples\n"
                                 "D\tsamples/a\n"
                                 "D\tsamples/a/deep\n"
                                 "D\tsamples/b\n"
                                 "F\tsamples/a/deep/Font.ttf\tsamples/a/deep/\n"
                                 "F\tsamples/b/font.ttf\tsamples/b/\n"
                                 "F\tsamples/b/other.png\tsamples/b/\n");
    EXPECT_EQ(Util::searchFile("assets/resources/samples", "font.ttf"),
              "assets/resources/samples/a/deep/font.ttf");
    EXPECT_EQ(Util::searchFile("assets/resources/samples/b", "font.ttf"),
              "assets/resources/samples/b/font.ttf");
    // The listing does not fold case, but the search still reaches the file through the subfolders.
    EXPECT_EQ(Util::searchFile("Assets/Resources/Samples", "other.png"),
              "assets/resources/samples/b/other.png");
    // The name asked for is not lower-cased, so one with a capital matches nothing, though the
    // index lists the file that way.
    EXPECT_EQ(Util::searchFile("assets/resources/samples", "Font.ttf"),
              std::nullopt); // names are lower-cased
    EXPECT_EQ(Util::searchFile("assets/resources/samples", "missing.png"), std::nullopt);
    EXPECT_EQ(Util::searchFile("assets/resources/nowhere", "font.ttf"), std::nullopt);
}

TEST(Util, ReverseDir) {
    EXPECT_EQ(Util::getReverseDir(Util::DIR_SER_UP), Util::DIR_SER_DOWN);
    EXPECT_EQ(Util::getReverseDir(Util::DIR_SER_DOWN), Util::DIR_SER_UP);
    EXPECT_EQ(Util::getReverseDir(Util::DIR_SER_LEFT), Util::DIR_SER_RIGHT);
    EXPECT_EQ(Util::getReverseDir(Util::DIR_SER_RIGHT), Util::DIR_SER_LEFT);
    // Anything but the four DIR_SER values gives -1, including DIR_RIGHT, which belongs to another
    // set of constants.
    for (int other : {5, 4, -1, Util::DIR_RIGHT})
        EXPECT_EQ(Util::getReverseDir(other), -1) << other;
}

// Every bit of the flag must be present: AB contains A, but A does not contain AB. A flag of zero
// asks for nothing and is therefore contained in any value tried here.
TEST(Util, HasFlag) {
    enum class Bits : std::int32_t { None = 0, A = 1, B = 2, AB = 3, Negative = -1 };
    enum class Wide : std::uint64_t { Low = 1, High = 1ull << 40 };
    EXPECT_TRUE(Util::HasFlag(Bits::AB, Bits::A));
    EXPECT_TRUE(Util::HasFlag(Bits::AB, Bits::AB));
    EXPECT_FALSE(Util::HasFlag(Bits::A, Bits::AB));
    EXPECT_TRUE(Util::HasFlag(Bits::A, Bits::None));
    // As bits, -1 would contain every flag; negative values are turned down on either side
    // instead.
    EXPECT_FALSE(Util::HasFlag(Bits::Negative, Bits::A)); // outside the unsigned range
    EXPECT_FALSE(Util::HasFlag(Bits::A, Bits::Negative));
    EXPECT_TRUE(Util::HasFlag(Wide::Low, Wide::Low));
    EXPECT_FALSE(Util::HasFlag(Wide::High, Wide::Low));
    // Plain integers work as well as enums: 6 is 4 + 2, so it contains 2.
    EXPECT_TRUE(Util::HasFlag(6, 2));
}

TEST(Util, IsNullOrWhiteSpace) {
    EXPECT_TRUE(Util::IsNullOrWhiteSpace(std::optional<std::string>()));
    EXPECT_TRUE(Util::IsNullOrWhiteSpace(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(Util::IsNullOrWhiteSpace(""));
    EXPECT_TRUE(Util::IsNullOrWhiteSpace(" \t\r\n"));
    // Three bytes that form one character, so the text has to be decoded as UTF-8 and not tested
    // byte by byte.
    EXPECT_TRUE(Util::IsNullOrWhiteSpace("\xE3\x80\x80")); // the ideographic space
    EXPECT_FALSE(Util::IsNullOrWhiteSpace(" a "));
    EXPECT_TRUE(Util::IsNullOrWhiteSpace(std::string("\u00a0 ")));
    EXPECT_FALSE(Util::IsNullOrWhiteSpace(std::string_view("x")));
    EXPECT_FALSE(Util::IsNullOrWhiteSpace(std::optional<std::string>("\xE3\x81\x82")));
    // This byte cannot occur in UTF-8; undecodable text counts as content, not as blank.
    EXPECT_FALSE(Util::IsNullOrWhiteSpace("\xFF"));
}

// The result is true when the streams differ, not when they match. With true as the last argument
// both are compared from their start, which lets one stream serve several comparisons in a row; a
// difference in length counts too.
TEST(Util, CompareBinary) {
    auto stream = [](std::vector<std::uint8_t> b) { return MemoryStream(std::move(b)); };
    auto a = stream({1, 2, 3});
    auto same = stream({1, 2, 3});
    auto other = stream({1, 2, 4});
    auto longer = stream({1, 2, 3, 4});
    EXPECT_FALSE(Util::compareBinary(a, same, true));
    EXPECT_TRUE(Util::compareBinary(a, other, true));
    EXPECT_TRUE(Util::compareBinary(a, longer, true));

    // Without seeking, the bytes from the current positions are compared.
    auto x = stream({9, 5, 6});
    auto y = stream({7, 5, 6});
    // Skips the unequal first bytes 9 and 7, leaving 5, 6 in both streams.
    x.setPosition(1);
    y.setPosition(1);
    EXPECT_FALSE(Util::compareBinary(x, y, false));
    // The comparison has moved both streams, so the positions are set again.
    x.setPosition(1);
    y.setPosition(2); // one runs out first
    EXPECT_TRUE(Util::compareBinary(x, y, false));
    // From the start the first bytes, 9 and 7, already differ.
    EXPECT_TRUE(Util::compareBinary(x, y, true));
}
