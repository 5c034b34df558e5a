// The text-entry screen: the layout texts parsed into keyboard pages (escapes, empty cells, the
// back key every page gets, keys beyond 16 bits), the cursor keys' moves, touch (a wide key's
// right half, execution on release), the page key, typing within the length in characters,
// delete and cancel, the back and end keys, and what the two windows draw.
#include "WindowWorld.h"

#include "host/adapter/Touch.h"
#include "ui/InputStringWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace Morva::Test {
namespace {

using Engine::InputObject;
using Engine::InputStringWindow;
using Engine::InputWindow;
using K = Input::KeyStates;
using Type = InputObject::InputType;

// A page as text: a character key shows its character, an empty cell "·", a wide key's first
// cell "[c]", "[d]", "[e]" or "[t]" and its second "+"; rows are joined by "/".
std::string describe(const InputWindow::Page& page) {
    std::string out;
    for (const auto& row : page) {
        if (!out.empty()) out += "/";
        for (const InputObject& cell : row) {
            if (cell.inputState == Type::NONE)
                out += "·";
            else if (cell.character == 0)
                out += "+";
            else if (cell.inputState == Type::CHARACTER)
                out += InputObject::textOf(cell.character);
            else
                out += std::string("[") + char(cell.character) + "]";
        }
    }
    return out;
}

// The screen at the top slot with the world's skins and fake owner, opened.
struct Screen {
    WindowWorld world;
    InputStringWindow screen;

    explicit Screen(const std::vector<std::string>& layouts, int length = 8, const std::string& preset = "") {
        world.owner.se.textInput = 4;
        world.owner.se.textDelete = 5;
        screen.Initialize(&world.dark, world.darkId, &world.light, world.lightId, &world.dark, world.darkId,
                          nullptr, -1, nullptr);
        screen.res.owner = &world.owner;
        screen.LoadStrings(layouts);
        screen.SetStringLength(length);
        screen.SetInputString(preset);
        screen.Move(480, 70);
        screen.Show();
        frames(12);
        world.owner.played.clear();
    }
    InputWindow& keys() { return screen.inputWindow; }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            screen.Update();
    }
    // One update with the keys held, then one without.
    void press(K key) {
        WindowWorld::press(key);
        screen.Update();
        WindowWorld::release();
        screen.Update();
    }
    void select(int row, int column) {
        keys().selectingRow = row;
        keys().selectingColumn = column;
    }
    // Decide on the key at (row, column); true when that finished the entry.
    bool decideOn(int row, int column) {
        select(row, column);
        WindowWorld::press(K::DECIDE);
        screen.Update();
        const bool finished = screen.haveFinisedInputing();
        WindowWorld::release();
        screen.Update();
        return finished;
    }
};

TEST(TextEntryLayout, LayoutTextsBecomePagesOfKeys) {
    const struct {
        const char* name;
        std::vector<std::string> layouts;
        std::vector<std::string> pages;
    } cases[] = {
        {"an empty first layout gives only the back key", {"", "abc"}, {"[c]+"}},
        {"a page without an exit key gets a back key on its first row", {"ab\ncd"}, {"ab[c]+/cd··"}},
        {"an end key anywhere is an exit", {"ab\n\\e"}, {"ab/[e]+"}},
        {"a doubled backslash is no back key", {"\\\\c"}, {"\\c[c]+"}},
        {"a lone backslash at the end is an empty cell", {"ab\\"}, {"ab·[c]+"}},
        {"spaces and ideographic spaces are empty cells", {"a b\u3000c\\e"}, {"a·b·c[e]+"}},
        {"\\s types a space; an unknown escape is a two-cell gap", {"\\s\\x\\e"}, {" ··[e]+"}},
        {"rows split at CR LF and are padded", {"a\r\nbcd\\e"}, {"a····/bcd[e]+"}},
        {"a key beyond 16 bits is an empty cell", {"\U0001F600a\\e"}, {"·a[e]+"}},
        {"kana keys", {"あい\\d\\e"}, {"あい[d]+[e]+"}},
        {"empty layouts after the first are skipped, at most four used",
         {"a\\e", "", "b\\e", "c\\e", "d\\e"},
         {"a[e]+", "b[e]+", "c[e]+"}},
    };
    WindowWorld world;
    for (const auto& c : cases) {
        InputWindow keys;
        keys.Initialize(&world.params, 480, 140, 500, 0);
        keys.LoadStrings(c.layouts);
        ASSERT_EQ(keys.maxListIndex, int(c.pages.size())) << c.name;
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(describe(keys.inputObjectsList[i]), c.pages[i]) << c.name;
    }
}

TEST(TextEntryLayout, PicturesPitchAndHeight) {
    WindowWorld world;
    InputWindow keys;
    keys.Initialize(&world.params, 480, 140, 500, 0);
    keys.LoadStrings({"abcd\n\\t\\e", "x\n\ny\n\\t"});
    // The page key's picture is named by its page; second halves and characters have none.
    const InputObject& page0Key = keys.inputObjectsList[0][1][0];
    const InputObject& page1Key = keys.inputObjectsList[1][3][0];
    EXPECT_GT(page0Key.imageId, 0);
    EXPECT_GT(page1Key.imageId, 0);
    EXPECT_NE(page0Key.imageId, page1Key.imageId) << "type0.png and type1.png";
    EXPECT_EQ(keys.inputObjectsList[0][1][1].imageId, 0);
    EXPECT_EQ(keys.inputObjectsList[0][0][0].imageId, 0);
    // The pitch of the first page's four cells; the height of the larger page's four rows.
    EXPECT_FLOAT_EQ(keys.offsetWidth, 440.0f / 3);
    EXPECT_EQ(keys.maxRow, 4);
    EXPECT_FLOAT_EQ(keys.maxWindowSize.y, 5 * 30 + 7.5f);
}

TEST(TextEntryKeys, TheCursorKeysMoveBetweenKeyStarts) {
    // a b c ·
    // [d] + [e] +
    Screen s({"abc\n\\d\\e"});
    const struct {
        int row, column;
        K key;
        int toRow, toColumn;
    } cases[] = {
        {0, 0, K::DOWN, 1, 0}, {1, 0, K::DOWN, 0, 0},  {0, 2, K::DOWN, 1, 2},  {0, 1, K::UP, 1, 0},
        {0, 0, K::LEFT, 0, 2}, {0, 2, K::RIGHT, 0, 0}, {1, 0, K::RIGHT, 1, 2}, {1, 2, K::RIGHT, 1, 0},
        {1, 2, K::LEFT, 1, 0},
    };
    for (const auto& c : cases) {
        s.select(c.row, c.column);
        s.world.owner.played.clear();
        s.press(c.key);
        EXPECT_EQ(std::make_pair(s.keys().selectingRow, s.keys().selectingColumn),
                  std::make_pair(c.toRow, c.toColumn))
            << "from " << c.row << "," << c.column;
        EXPECT_EQ(s.world.owner.count(3), 1) << "the select sound";
    }
    // A move that finds no other key plays nothing.
    Screen lone({""});
    lone.press(K::RIGHT);
    EXPECT_EQ(lone.keys().selectingColumn, 0);
    EXPECT_TRUE(lone.world.owner.played.empty());
}

TEST(TextEntryKeys, BackKeyOfAnEmptyLayoutFinishesWithThePreset) {
    Screen s({""}, 8, "Aldo");
    s.press(K::CANCEL);
    EXPECT_EQ(s.screen.GetInputString(), "Ald");
    EXPECT_TRUE(s.decideOn(0, 0));
    EXPECT_EQ(s.screen.GetInputString(), "Aldo");
    EXPECT_EQ(s.world.owner.count(2), 1) << "the cancel sound";
    s.screen.Hide();
    EXPECT_FALSE(s.screen.haveFinisedInputing()) << "hiding forgets the finish";
}

TEST(TextEntryKeys, CancelDeletesAWholeCharacterAndNeverFinishes) {
    Screen s({"ab\\e"}, 8, "aé");
    for (const char* expected : {"a", "", ""}) {
        WindowWorld::press(K::CANCEL);
        s.screen.Update();
        EXPECT_FALSE(s.screen.haveFinisedInputing());
        WindowWorld::release();
        s.screen.Update();
        EXPECT_EQ(s.screen.GetInputString(), expected);
    }
    EXPECT_EQ(s.world.owner.count(5), 3) << "the delete sound, also with nothing left";
}

TEST(TextEntryKeys, TypingStopsAtTheLengthInCharacters) {
    // Two kana are two characters (six bytes): the preset fits, a third is refused.
    Screen s({"あい\\d\\e"}, 2, "あい");
    EXPECT_EQ(s.screen.GetInputString(), "あい");
    EXPECT_FALSE(s.decideOn(0, 0));
    EXPECT_EQ(s.screen.GetInputString(), "あい");
    EXPECT_EQ(s.world.owner.count(5), 1) << "refused with the delete sound";
    EXPECT_FALSE(s.decideOn(0, 2)) << "the delete key";
    EXPECT_EQ(s.screen.GetInputString(), "あ");
    EXPECT_FALSE(s.decideOn(0, 1));
    EXPECT_EQ(s.screen.GetInputString(), "あい");
    EXPECT_EQ(s.world.owner.count(4), 1) << "the typing sound";
    EXPECT_TRUE(s.decideOn(0, 4)) << "the end key";
    EXPECT_EQ(s.screen.GetInputString(), "あい");
    EXPECT_EQ(s.world.owner.count(1), 1) << "the decide sound";
}

TEST(TextEntryKeys, PresetLongerThanTheLengthAndNegativeLengths) {
    Screen tooLong({"a\\e"}, 2, "abc");
    EXPECT_EQ(tooLong.screen.GetInputString(), "");
    EXPECT_EQ(tooLong.screen.outputStringWindow.defaultInputs, "");
    Screen negative({"a\\e"}, -5, "");
    EXPECT_EQ(negative.screen.outputStringWindow.stringLength, 0);
    EXPECT_FALSE(negative.decideOn(0, 0));
    EXPECT_EQ(negative.screen.GetInputString(), "");
    // Ill-formed bytes of a preset become U+FFFD, so the text stays well-formed.
    Screen damaged({"a\\e"}, 8, "a\xFF");
    EXPECT_EQ(damaged.screen.GetInputString(), "a\uFFFD");
}

TEST(TextEntryKeys, ThePageKeyTurnsToTheNextPage) {
    // Page 0: a b / [t] + [e] +; page 1: c d e f [c] + / [t] + · · · ·.
    Screen s({"ab\n\\t\\e", "cdef\n\\t"});
    EXPECT_FALSE(s.decideOn(1, 0));
    EXPECT_EQ(s.keys().selectListIndex, 1);
    EXPECT_FLOAT_EQ(s.keys().offsetWidth, 440.0f / 5) << "the new page's pitch";
    EXPECT_EQ(std::make_pair(s.keys().selectingRow, s.keys().selectingColumn), std::make_pair(0, 0))
        << "from the last row the highlight goes to the first key";
    EXPECT_FALSE(s.decideOn(1, 0));
    EXPECT_EQ(s.keys().selectListIndex, 0) << "after the last page comes the first";
    // A highlight inside the page stays where it is.
    Screen inner({"a\\tb\\e", "cdef\nghij\n\\e"});
    EXPECT_FALSE(inner.decideOn(0, 1));
    EXPECT_EQ(inner.keys().selectListIndex, 1);
    EXPECT_EQ(std::make_pair(inner.keys().selectingRow, inner.keys().selectingColumn), std::make_pair(0, 1));
}

class TextEntryTouch : public ::testing::Test {
protected:
    void TearDown() override { BrisalIO::Touch::reset(); }
    // One input step and screen update with the pointer at `at`, or without one.
    void step(Screen& s, std::optional<BrisalMath::Vector2> at) {
        pointer = at;
        BrisalIO::Touch::setPointReader([this](int index) -> BrisalIO::Touch::PointPtr {
            if (!pointer || index != 0) return nullptr;
            auto point = std::make_shared<BrisalIO::Touch::Point>();
            point->Id = 0;
            point->Pos = *pointer;
            return point;
        });
        Input::Update();
        s.screen.Update();
    }
    std::optional<BrisalMath::Vector2> pointer;
};

TEST_F(TextEntryTouch, AWideKeysSecondHalfSelectsItAndATouchActsOnRelease) {
    // a b [e] +: the grid starts at (235, 155), the pitch is 440 / 3.
    Screen s({"ab\\e"});
    const float pitch = 440.0f / 3;
    const BrisalMath::Vector2 secondHalf(235 + 3 * pitch + 10, 170);
    step(s, secondHalf);
    EXPECT_EQ(s.keys().selectingColumn, 2) << "the key's start";
    EXPECT_TRUE(s.keys().canExecute);
    step(s, secondHalf);
    EXPECT_FALSE(s.screen.haveFinisedInputing()) << "nothing while held";
    step(s, std::nullopt);
    EXPECT_TRUE(s.screen.haveFinisedInputing()) << "the end key on release";
}

TEST_F(TextEntryTouch, ATouchLeavingTheKeysExecutesNothing) {
    Screen s({"ab\\e"});
    const float pitch = 440.0f / 3;
    step(s, BrisalMath::Vector2(235 + pitch + 10, 170));
    EXPECT_EQ(s.keys().selectingColumn, 1) << "the highlight follows the held pointer";
    // More than 45 pixels right of a character key's left edge hits nothing.
    step(s, BrisalMath::Vector2(235 + 60, 170));
    EXPECT_FALSE(s.keys().canExecute);
    step(s, std::nullopt);
    EXPECT_EQ(s.screen.GetInputString(), "");
    EXPECT_FALSE(s.screen.haveFinisedInputing());
    // Below the last row nothing is hit either, and the row stays.
    step(s, BrisalMath::Vector2(235 + 10, 155 + 45));
    EXPECT_EQ(s.keys().selectingRow, 0);
    step(s, std::nullopt);
    EXPECT_EQ(s.screen.GetInputString(), "");
}

// The bounding box of quads [from, to) of the queue.
Platform::RectF boundsOf(const std::vector<Platform::QuadCall>& quads, std::size_t from, std::size_t to) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (std::size_t i = from; i < to; ++i) {
        const Platform::RectF& d = quads[i].destination;
        x0 = std::min(x0, d.x), y0 = std::min(y0, d.y);
        x1 = std::max(x1, d.x + d.width), y1 = std::max(y1, d.y + d.height);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool isBar(const Platform::QuadCall& q) {
    return !q.texture && q.destination.width == 24 && q.destination.height == 5;
}

TEST(TextEntryDrawing, TheHighlightTheCaretAndTheUnderlines) {
    Screen s({"ab\\e"}, 4, "ab");
    // The typed-string window: the caret (nine pieces of the selected-box skin) on the third
    // place, then one bar under each of the four places, 30 pixels apart.
    WindowWorld::clearQueue();
    s.screen.outputStringWindow.Draw();
    std::vector<Platform::QuadCall> quads = queuedQuads();
    ASSERT_GE(quads.size(), 13u);
    const std::size_t firstBar = quads.size() - 4;
    for (std::size_t i = firstBar; i < quads.size(); ++i)
        EXPECT_TRUE(isBar(quads[i]));
    EXPECT_EQ(quads[firstBar + 1].destination.x - quads[firstBar].destination.x, 30);
    const Platform::RectF caret = boundsOf(quads, firstBar - 9, firstBar);
    EXPECT_EQ(caret.width, 40);
    // Bar 0 lies at 240 - 3 * 15 - 10.5, the caret at 240 - 3 * 15 + 2 * 30 - 19.
    EXPECT_NEAR(caret.x - quads[firstBar].destination.x, 51.5, 1);

    // The keyboard's highlight, drawn last: 40 wide on a character key; 80 wide and 5 further
    // right on a wide key.
    auto highlight = [&](int column) {
        s.select(0, column);
        WindowWorld::clearQueue();
        s.keys().Draw();
        const std::vector<Platform::QuadCall> q = queuedQuads();
        return boundsOf(q, q.size() - 9, q.size());
    };
    const Platform::RectF narrow = highlight(1), wide = highlight(2);
    EXPECT_EQ(narrow.width, 40);
    EXPECT_EQ(wide.width, 80);
    EXPECT_NEAR(wide.x - narrow.x, 440.0f / 3 + 5, 0.5);

    // A huge length draws only the bars on the canvas, not one per place.
    s.screen.SetStringLength(2000000000);
    WindowWorld::clearQueue();
    s.screen.outputStringWindow.Draw();
    quads = queuedQuads();
    const auto bars = std::count_if(quads.begin(), quads.end(), isBar);
    EXPECT_GT(bars, 20);
    EXPECT_LE(bars, 960 / 30 + 2);
    WindowWorld::clearQueue();
}

} // namespace
} // namespace Morva::Test
