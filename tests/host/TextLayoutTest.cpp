// Text placed by alignment and cut into lines, the blinking colour of the window cursors, and the
// keys of the on-screen keyboard.
#include "game/GameMain.h"
#include "host/Blinker.h"
#include "host/Graphics.h"
#include "host/TextDrawer.h"
#include "host/adapter/SpriteBatch.h"
#include "support/PictureWorld.h"
#include "ui/CommonWindow.h"
#include "ui/InputObject.h"

#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace Morva::Engine {
namespace {

using BrisalGfx::ColorValue;
using BrisalGfx::SpriteBatch;
using BrisalMath::Vector2;
using H = TextDrawer::HorizontalAlignment;
using V = TextDrawer::VerticalAlignment;
using Platform::PointF;
using Platform::TextCall;

// The colour in which the on-screen keys draw their characters, used below to find those texts in
// the queue.
constexpr ColorValue WHITE{255, 255, 255, 255};

// Picks the queued texts by colour, which lets a test draw in a colour of its own and look at
// those texts only.
std::vector<TextCall> textsIn(ColorValue c) {
    return Morva::Test::queuedTextsIn(c);
}

class TextLayoutTest : public ::testing::Test {
protected:
    // The drawer is a member, so it is constructed before this runs; measuring and drawing in the
    // tests come after the service has started.
    void SetUp() override { Graphics::Initialize("", false, false); }
    TextDrawer drawer{1};
};

TEST_F(TextLayoutTest, OffsetsAreWholePixelsWithTruncatedHalves) {
    struct Case {
        // Cast to both the horizontal and the vertical alignment, so one table serves both: 0 is
        // left or top, 1 right or bottom, 2 centre. A number outside the enumeration, such as 9,
        // acts like 0.
        int value; // the alignment's number
        int size, textSize, expected;
    };
    // Halves are cut towards zero: for size -7 and text 4 that is -3 - 2 = -5, where rounding down
    // would give -6. A size smaller than the text is allowed and gives a negative offset.
    for (Case c : {Case{0, 101, 51, 0}, Case{1, 101, 51, 50}, Case{2, 101, 51, 25}, Case{2, 101, 50, 25},
                   Case{2, -7, 4, -5}, Case{9, 101, 51, 0}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(drawer.CalcTextDrawOffset("", c.size, c.textSize, H(c.value)).x, float(c.expected));
        EXPECT_EQ(drawer.CalcTextDrawOffset("", c.size, c.textSize, V(c.value)).y, float(c.expected));
    }
    // Measured: the scaled size is truncated, a box size too.
    const Vector2 m = drawer.MeasureString("Hi");
    // A text without width would let the checks below pass even if its size were never subtracted.
    ASSERT_GT(m.x, 0);
    EXPECT_EQ(drawer.CalcTextDrawOffset("Hi", 200, H::Right, 1.5f).x, float(200 - int(m.x * 1.5f)));
    const Vector2 box = drawer.CalcTextDrawOffset("Hi", Vector2(100.9f, 41.9f), H::Center, V::Bottom, 1);
    EXPECT_EQ(box.x, float(50 - int(m.x) / 2));
    EXPECT_EQ(box.y, float(41 - int(m.y)));
    EXPECT_EQ(drawer.MeasureString("").x, 0);
}

TEST_F(TextLayoutTest, AlignedFormsDrawAtThePlacedPosition) {
    const Vector2 m = drawer.MeasureString("Hi");
    // A colour that no other text here uses, so textsIn finds exactly the six draws below.
    const ColorValue c{20, 30, 40, 255};
    drawer.DrawString("Hi", Vector2(100, 50), 200, H::Right, c, 1);
    drawer.DrawString("Hi", Vector2(100, 50), H::Center, c);
    drawer.DrawString("Hi", Vector2(100, 50), 80, V::Center, c, 1);
    drawer.DrawString("Hi", Vector2(100, 50), Vector2(300, 80), H::Center, V::Bottom, c, 1);
    // Without a box the point itself is the edge: right and bottom alignment put the text's far
    // corner on it, so the whole text lies to the left of and above the point.
    drawer.DrawString("Hi", Vector2(100, 50), H::Right, V::Bottom, c, 1);
    // Single colour: one text, its offsets not rounded before the service places it.
    drawer.DrawStringSoloColor("Hi", Vector2(100, 50), Vector2(301, 81), H::Center, V::Center, c, 1);
    const std::vector<TextCall> drawn = textsIn(c);
    ASSERT_EQ(drawn.size(), 6u);
    // In the order of the draws above. The last row keeps its fractions until the end: half of 301
    // is 150.5, and only the finished sum is cut to a whole pixel, while the other rows cut each
    // measured size first.
    const PointF expected[] = {
        {float(100 + 200 - int(m.x)), 50},
        {float(100 - int(m.x) / 2), 50},
        {100, float(50 + 40 - int(m.y) / 2)},
        {float(100 + 150 - int(m.x) / 2), float(50 + 80 - int(m.y))},
        {float(100 - int(m.x)), float(50 - int(m.y))},
        {float(int(100 + (301 * 0.5f - m.x * 0.5f))), float(int(50 + (81 * 0.5f - m.y * 0.5f)))},
    };
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].text, "Hi");
        EXPECT_EQ(drawn[i].position, expected[i]) << i;
    }
}

TEST_F(TextLayoutTest, SplitStringFillsLinesNarrowerThanTheWidthAndAlwaysEnds) {
    EXPECT_TRUE(drawer.SplitString("", 100, 1).empty());

    const std::string text = "The quick brown fox jumps over the lazy dog";
    // A line has to stay narrower than the width, not equal to it. Cutting the measured width to a
    // whole number and adding 1 gives the smallest whole width in which "The quick" still fits.
    const int width = int(drawer.MeasureString("The quick").x) + 1;
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const std::vector<std::string> lines = drawer.SplitString(text, width, scale);
        ASSERT_GT(lines.size(), 1u);
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            joined += lines[i];
            EXPECT_LT(drawer.MeasureString(lines[i]).x * scale, width) << lines[i];
            // Each line took every character that still fitted.
            if (i + 1 < lines.size()) {
                // Adding the next line's first character must reach the width, or the line was cut
                // too early. Taking a single byte is enough because this text is plain ASCII.
                EXPECT_GE(drawer.MeasureString(lines[i] + lines[i + 1].substr(0, 1)).x * scale, width);
            }
        }
        // The pieces put together give the text back, so the blanks at the cuts are neither
        // dropped nor doubled.
        EXPECT_EQ(joined, text);
        if (scale == 1.0f) {
            EXPECT_EQ(lines[0], "The quick");
        }
    }

    // Characters wider than the line each get one of their own, never cut inside their bytes;
    // a line break is measured like any other character.
    EXPECT_EQ(drawer.SplitString("é€a", 1, 1), (std::vector<std::string>{"é", "€", "a"}));
    EXPECT_EQ(drawer.SplitString("a\nb", 500, 1), (std::vector<std::string>{"a\nb"}));
}

TEST(BlinkerTest, RunsFromTheSecondColourToTheFirstAndBackOverTwiceItsHalfPeriod) {
    // The elapsed time is shared by the whole program, so it is set here rather than taken from an
    // earlier test. At a sixtieth of a second, one update is one frame of the cycle.
    GameMain::setElapsedTime(1.0f / 60);
    const ColorValue from{255, 255, 255, 255}, to{127, 127, 127, 127};
    Blinker b(from, to, 30);
    EXPECT_EQ(b.getColor(), from) << "before the first update";
    b.update();
    // One thirtieth of the way from 127 to 255: 127 + 128 / 30 is 131.27, cut to 131.
    EXPECT_EQ(b.getColor(), (ColorValue{131, 131, 131, 131})) << "one frame into the cycle";
    // Starts at 1 because one update has already run; after 30 in all, the first half ends on the
    // first colour.
    for (int i = 1; i < 30; ++i)
        b.update();
    EXPECT_EQ(b.getColor(), from);
    for (int i = 0; i < 30; ++i)
        b.update();
    EXPECT_EQ(b.getColor(), to);
    b.update();
    EXPECT_EQ(b.getColor(), (ColorValue{131, 131, 131, 131})) << "the next cycle";

    // New colours keep the phase.
    b.setColor(ColorValue{0, 0, 0, 0}, ColorValue{100, 100, 100, 100}, 30);
    EXPECT_EQ(b.getColor(), (ColorValue{0, 0, 0, 0}));
    b.update();
    EXPECT_EQ(b.getColor(), (ColorValue{93, 93, 93, 93})) << "two frames into the cycle";
}

TEST(BlinkerTest, WithoutAHalfPeriodItShowsItsFirstColour) {
    GameMain::setElapsedTime(1.0f / 60);
    const ColorValue from{200, 100, 50, 255}, to{0, 0, 0, 0};
    // Zero and negative half periods are both accepted and mean no blinking, however many updates
    // follow.
    for (const int t : {0, -5}) {
        Blinker b(from, to, t);
        for (int i = 0; i < 3; ++i)
            b.update();
        EXPECT_EQ(b.getColor(), from) << t;
    }
    Blinker unset;
    unset.update();
    EXPECT_EQ(unset.getColor(), ColorValue{}) << "all zero, as constructed";
}

TEST(InputObjectTest, CharacterKeysDrawTheirCharacterAndOtherKeysTheirPicture) {
    Morva::Test::PictureWorld w; // starts the drawing service with packaged images
    const int image = Graphics::LoadImage("res/image/small.png", 0, 0);
    CommonWindow::ParamSet set;
    set.textDrawer = std::make_shared<TextDrawer>(1);
    using T = InputObject::InputType;
    // An empty text with drawsAnything set stands for the picture; with it cleared, nothing at all
    // may be queued.
    struct Case {
        const char* name;
        InputObject key;
        std::string text; // empty: the picture is drawn
        bool drawsAnything;
    };
    // The type decides what is drawn. A character key draws its text, except a blank, which falls
    // back to the picture. NONE draws nothing although it has a character and a loaded picture,
    // and an image number that was never loaded queues nothing instead of failing.
    const Case cases[] = {
        {"character", InputObject(u'A', T::CHARACTER, image), "A", true},
        {"character beyond ASCII", InputObject(u'\u3042', T::CHARACTER, image), "\u3042", true},
        {"a space key of characters", InputObject(u' ', T::CHARACTER, image), "", true},
        {"delete", InputObject(0, T::DELETE, image), "", true},
        {"empty cell", InputObject(u'B', T::NONE, image), "", false},
        {"picture not loaded", InputObject(0, T::END, 99), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Draws a copy of the key, so the character, type and picture must all survive Clone for
        // the checks below to hold.
        c.key.Clone()->Draw(set, Vector2(30, 40));
        const auto calls = Morva::Test::queuedCalls();
        if (!c.drawsAnything) {
            EXPECT_TRUE(calls.empty());
        } else if (c.text.empty()) {
            ASSERT_EQ(calls.size(), 1u);
            // If the queued call is not a quad, std::get throws and the test fails. The picture
            // goes to the given position, 40 wide and 30 high.
            EXPECT_EQ(std::get<Platform::QuadCall>(calls[0]).destination, (Platform::RectF{30, 40, 40, 30}));
        } else {
            const std::vector<TextCall> drawn = textsIn(WHITE);
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].text, c.text);
            EXPECT_EQ(drawn[0].position, (PointF{30, 40}));
        }
        // Empties the queue after each case, since the next one expects to find only its own
        // calls. What lands in the sink is not looked at.
        Platform::OverlayQueue sink;
        SpriteBatch::DrawAll(sink);
    }
}

} // namespace
} // namespace Morva::Engine
