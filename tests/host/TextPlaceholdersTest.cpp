// Text placeholders filled from the game state: variables, string variables and hero names, by
// number or by name, with doubled backslashes kept as literal ones.
#include "host/TextPlaceholders.h"
#include "game/GameMain.h"

#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Hero.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace Morva::Engine {
namespace {

class TextPlaceholdersTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Ann", "Bob", "Cid"}) {
            auto hero = std::make_unique<Common::Rom::Hero>();
            hero->name = name;
            // The plain pointer is kept before the move below hands the hero to the catalog, which
            // owns it from then on.
            heroes.push_back(hero.get());
            w.catalog.addItem(std::move(hero), Common::Catalog::ALWAYS);
        }
        // Only the party's name for Bob changes, not his record. That is why "\H[Bob]" finds him
        // by the record's name and shows Robert.
        w.game.data->party->setHeroName(heroes[1]->guId, "Robert");
        Common::GameData::SystemData& system = *w.game.data->system;
        system.SetVariable(0, 7);
        system.SetVariable(5, 120);
        system.SetVariable(12, -3);
        system.StrVariables[3] = "\\v[5]";
        system.StrVariables[4] = "home";
        // Two variables share this name on purpose: the lookup by name takes the lower number, so
        // "\#[Gold]" reads variable 12 and gives -3.
        w.settings->variableNames.set(12, "Gold");
        w.settings->variableNames.set(20, "Gold");
        w.settings->strVariableNames.set(4, "Town");
    }

    Morva::Test::SceneWorld w;
    std::vector<Common::Rom::Hero*> heroes;
};

TEST_F(TextPlaceholdersTest, EachKindTakesItsValueAndWhatNamesNothingGivesZeroOrEmpty) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Text that is no number, or too large for one, counts as 0, so "\v[abc]" shows variable 0,
    // which is 7. A valid number beyond the variables gives 0. A hero number past the end takes
    // the last hero, while a negative one gives nothing. Three backslashes are a doubled one and
    // the start of a placeholder, hence "\120". A placeholder ends at the first closing bracket,
    // so in "\v[\v[5]]" the number is unreadable, variable 0 is shown and one bracket is left
    // over.
    const Case cases[] = {
        {"a\\v[5]b", "a120b"},
        {"\\v[abc]", "7"},
        {"\\v[ +5 ]", "120"},
        {"\\v[1000]", "0"},
        {"\\v[99999999999]", "7"},
        {"\\Variable[12]", "-3"},
        {"\\V[1]", "\\V[1]"},
        {"\\h[0] and \\h[1]", "Ann and Robert"},
        {"\\h[99]", "Cid"},
        {"\\h[-1]", ""},
        {"\\s[4]", "home"},
        {"\\s[3]", "\\v[5]"}, // a replaced value is not searched again
        {"\\s[300]|\\s[9]|\\s[-1]", "||"},
        {"\\#[Gold]", "-3"},
        {"\\#[Silver]", "0"},
        {"\\$[Town]", "home"},
        {"\\$[Name]", ""},
        {"\\H[Bob]", "Robert"},
        {"\\H[bob]", ""},
        {"\\\\v[5]", "\\v[5]"},
        {"\\\\\\v[5]", "\\120"},
        {"a \\ b\\", "a \\ b\\"},
        {"tab\there", "tab\\here"},
        {"\\v[5\n]", "\\v[5\n]"},
        {"\\v[5", "\\v[5"},
        {"\\v[\\v[5]]", "7]"},
        {"\\h[2]\\v[5]\\s[4]", "Cid120home"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.game.replaceForFormat(c.text), c.expected) << c.text;
}

TEST_F(TextPlaceholdersTest, WholePlaceholderEvaluatorsReadTheNumberInTheLastBrackets) {
    // These take one whole placeholder and don't check its letter. The number follows the last
    // opening bracket, so "\h[[1]" still reads 1, and text without brackets counts as number 0.
    EXPECT_EQ(w.game.variableEvaluator("\\v[5]"), "120");
    EXPECT_EQ(w.game.heroNameEvaluator("\\h[[1]"), "Robert");
    EXPECT_EQ(w.game.variableEvaluator("no brackets"), "7");
}

TEST_F(TextPlaceholdersTest, LongTextsAreScannedInOnePass) {
    // As many placeholders as a long message can hold, and as many openings that never close.
    std::string many, expected;
    for (int i = 0; i < 200000; ++i) {
        many += "\\v[5] ";
        expected += "120 ";
    }
    EXPECT_EQ(w.game.replaceForFormat(many), expected);
    // Each group of three brackets becomes "\v[", which makes 200000 openings with no end.
    // Searching the rest of the text anew from each of them would take time that grows with the
    // square of the length; the text must come back unchanged.
    std::string open(600000, '[');
    for (std::size_t i = 0; i < open.size(); i += 3)
        open.replace(i, 2, "\\v");
    EXPECT_EQ(w.game.replaceForFormat(open), open);
}

TEST(TextPlaceholderNumbers, ParseLikeDecimalIntegersOrGiveZero) {
    struct Case {
        const char* text;
        int expected;
    };
    // Blanks around the number are allowed, but not between sign and digits. A value one past the
    // int range gives 0 and is not held to the limit. The lowest int is written as a subtraction
    // because 2147483648 itself doesn't fit an int.
    for (Case c : {Case{"42", 42}, Case{" -17\t", -17}, Case{"+3", 3}, Case{"2147483647", 2147483647},
                   Case{"-2147483648", -2147483647 - 1}, Case{"2147483648", 0}, Case{"", 0}, Case{"- 1", 0},
                   Case{"1.5", 0}, Case{"0x10", 0}, Case{"++1", 0}})
        EXPECT_EQ(TextPlaceholders::parseNumber(c.text), c.expected) << c.text;
}

} // namespace
} // namespace Morva::Engine
