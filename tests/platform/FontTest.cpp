#include "platform/Font.h"
#include "platform/Log.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <utility>

namespace Morva::Platform {
namespace {

std::vector<std::uint8_t> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Kept sizes are the sizes layout gives, by text and pixel size, also after the kept ones were
// forgotten for being too many.
TEST(FontTest, KeptMeasuresAreTheLaidOutSizes) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    const auto laidOut = [&](const std::string& text, float size) {
        const TextLayout l = font->layout(text, size);
        return std::pair(l.width, l.height);
    };
    const auto measured = [&](const std::string& text, float size) {
        const TextSize m = font->measure(text, size);
        return std::pair(m.width, m.height);
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& [text, size] : {std::pair<std::string, float>{"Gold", 20}, {"Gold", 26.5f},
                                         {"Gold\nback", 20}, {"Golden", 20}})
            EXPECT_EQ(measured(text, size), laidOut(text, size)) << text << " at " << size;
    for (size_t i = 0; i <= Font::MAX_MEASURED; ++i)
        font->measure(std::to_string(i), 12);
    EXPECT_EQ(measured("Gold", 20), laidOut("Gold", 20));
    EXPECT_EQ(measured("4096", 12), laidOut("4096", 12));
}

TEST(FontTest, MeasuresWidthAndLines) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");

    const TextSize one = font->measure("Morva", 20);
    const TextSize two = font->measure("Morva Morva", 20);
    EXPECT_GT(one.width, 20);
    EXPECT_GT(two.width, 2 * one.width);
    EXPECT_FLOAT_EQ(one.height, font->lineHeight(20));
    // Twice the size, twice the width (unhinted advances).
    EXPECT_NEAR(font->measure("Morva", 40).width, 2 * one.width, 0.5f);

    const TextLayout lines = font->layout("ab\nlonger line", 20);
    EXPECT_EQ(lines.lines, 2);
    EXPECT_FLOAT_EQ(lines.height, 2 * font->lineHeight(20));
    EXPECT_FLOAT_EQ(lines.width, font->measure("longer line", 20).width);
    EXPECT_EQ(lines.glyphs.size(), 13u);   // the line break itself has no glyph
    EXPECT_FLOAT_EQ(lines.glyphs[2].x, 0); // "l" starts the second line
    EXPECT_EQ(lines.glyphs[2].cluster, 3u);
    EXPECT_GT(lines.glyphs[2].baseline, lines.glyphs[0].baseline);
}

TEST(FontTest, JapaneseFallsBackPerCharacterToTheJapaneseFace) {
    auto font = Font::fromFamily("DejaVu Sans");
    ASSERT_NE(font, nullptr);
    const std::string text = "HP 回復ゲーム!";
    const TextLayout layout = font->layout(text, 24);
    ASSERT_EQ(layout.glyphs.size(), 9u);
    for (const ShapedGlyph& g : layout.glyphs) {
        EXPECT_NE(g.glyph, 0u) << "byte " << g.cluster;
        const bool ascii = static_cast<unsigned char>(text[g.cluster]) < 0x80;
        EXPECT_EQ(g.face->familyName(), ascii ? "DejaVu Sans" : "Noto Sans CJK JP") << "byte " << g.cluster;
    }
    // Glyphs advance left to right.
    for (size_t i = 1; i < layout.glyphs.size(); ++i)
        EXPECT_GT(layout.glyphs[i].x, layout.glyphs[i - 1].x);
    // CJK ideographs are about one em wide.
    EXPECT_NEAR(font->measure("回復", 24).width, 48, 2);
}

TEST(FontTest, LoadsAPackagedFontFromBytes) {
    auto bytes = readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    ASSERT_FALSE(bytes.empty());
    auto font = Font::fromBytes(std::move(bytes));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "DejaVu Sans");
    // Its own glyphs first; Japanese still from the fallback.
    const TextLayout layout = font->layout("Aあ", 16);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_EQ(layout.glyphs[0].face, &font->face());
    EXPECT_EQ(layout.glyphs[1].face->familyName(), "Noto Sans CJK JP");
    EXPECT_NE(layout.glyphs[1].glyph, 0u);
}

TEST(FontTest, BadInputFailsQuietly) {
    LogCapture log;
    EXPECT_EQ(Font::fromBytes({1, 2, 3, 4}), nullptr);
    EXPECT_EQ(Font::fromBytes({}), nullptr);
    EXPECT_TRUE(log.contains("cannot read"));

    auto font = Font::fromFamily("No Such Family Anywhere");
    ASSERT_NE(font, nullptr); // the closest installed font
    EXPECT_TRUE(log.contains("is not installed"));

    // Broken UTF-8 lays out as replacement characters, never past the text.
    const std::string broken = "a\xE3\x81\xff\xC0\x80z\xF0";
    const TextLayout layout = font->layout(broken, 16);
    ASSERT_FALSE(layout.glyphs.empty());
    for (const ShapedGlyph& g : layout.glyphs)
        EXPECT_LT(g.cluster, broken.size());
    EXPECT_GT(font->measure(broken, 16).width, 0);
    EXPECT_FLOAT_EQ(font->measure("", 16).width, 0);
    // Sizes out of range are held in range rather than trusted.
    EXPECT_FLOAT_EQ(font->measure("x", std::nanf("")).width, font->measure("x", 1).width);
    EXPECT_FLOAT_EQ(font->measure("x", -5).width, font->measure("x", 1).width);
}

} // namespace
} // namespace Morva::Platform
