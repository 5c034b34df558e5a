// The field's event windows: message pages, word wrap, typing speed, window reuse and the
// control lock; the choices' placement, taps and lock; the toast's dismissal; the money strip;
// and the text colour chosen by a skin's brightness.
#include "WindowWorld.h"

#include "ui/ChoicesWindow.h"
#include "ui/MessageWindow.h"
#include "ui/MoneyWindow.h"
#include "ui/ToastWindow.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Engine::ChoicesWindow;
using Engine::MessageWindow;
using K = Input::KeyStates;
using MState = MessageWindow::WindowState;
using Type = MessageWindow::WindowType;

// Steps the event windows by hand, one Update per frame, and checks the state, text and position
// they leave behind. The fixture's message and choices windows share one WindowWorld, whose owner
// sets the message speed and counts the control locks; the toast and the money strip are built
// inside their own tests. Keys are pressed through static WindowWorld calls, so a test has to
// release them before its later updates. The world is declared before the windows because they are
// constructed with its address.
class EventWindowsTest : public ::testing::Test {
protected:
    EventWindowsTest() {
        // The dark skin goes in first and the light one second; the text colour test relies on
        // this order, expecting white for textColor and black for msgTextColor.
        message.Initialize(&world.dark, world.darkId, &world.light, world.lightId, nullptr, -1);
        choices.Initialize(&world.dark, world.darkId, &world.light, world.lightId);
    }
    // Updates until the message window waits for decide, at most `limit` frames; the frames used.
    int typeOut(int limit = 200) {
        int frames = 0;
        // The state is checked before the first Update, so a window already waiting costs 0
        // frames. Reaching the limit fails nothing here; it only ends the loop, and the
        // expectations after the call have to notice.
        while (message.getWndowState() != MState::SHOW_PAGEMARK && frames < limit) {
            message.Update();
            ++frames;
        }
        return frames;
    }
    void accept() {
        // Decide is down for exactly one Update, so a single accept cannot also answer the page
        // that follows.
        WindowWorld::press(K::DECIDE);
        message.Update();
        WindowWorld::release();
    }
    std::string lines(int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += (i ? "\n" : "") + std::string("line ") + std::to_string(i + 1);
        return text;
    }

    WindowWorld world;
    MessageWindow message{&world.owner};
    ChoicesWindow choices{&world.owner};
};

TEST_F(EventWindowsTest, SevenLinesMakeThreePagesThatLeaveTheQueueOneByOne) {
    // Three lines fit a page, so 7 lines split 3 + 3 + 1. The returned number is the last page's,
    // which is what IsQueuedMessage is asked about below.
    const int last = message.PushMessage(lines(7), 2, Type::MESSAGE);
    ASSERT_EQ(message.messageQueue.size(), 3u);
    EXPECT_EQ(last, 2);
    EXPECT_EQ(message.messageQueue[0].text, "line 1\nline 2\nline 3");
    EXPECT_EQ(message.messageQueue[2].text, "line 7\n") << "a short last page keeps its line breaks";
    for (int page = 0; page < 3; ++page) {
        typeOut();
        EXPECT_TRUE(message.IsQueuedMessage(last));
        accept();
    }
    EXPECT_FALSE(message.IsQueuedMessage(last));
    EXPECT_FALSE(message.IsQueuedMessage(99));
    // An empty text is still one page.
    message.PushMessage("", 0, Type::NONE);
    EXPECT_EQ(message.messageQueue.back().text, "\n");
}

TEST_F(EventWindowsTest, WordWrapBreaksBetweenWordsAndInsideWordsTooLongForALine) {
    const Engine::TextDrawer& drawer = message.textDrawer;
    // The width is taken from the first two words with their spaces, plus 2 spare, so "again" has
    // to move to a second line.
    const int width = int(drawer.MeasureString("hello world ").x) + 2;
    std::vector<std::string> out = MessageWindow::SplitStringInnerWidth("hello world again", width, drawer);
    EXPECT_EQ(out, (std::vector<std::string>{"hello world ", "again"}))
        << "the space stays at the line's end";
    out = MessageWindow::SplitStringInnerWidth("abcdefghijklmnopqrstuvwxyz", width, drawer);
    ASSERT_GE(out.size(), 2u);
    for (const std::string& line : out)
        EXPECT_LE(drawer.MeasureString(line).x, width);
    EXPECT_EQ(out[0] + out[1] + (out.size() > 2 ? out[2] : ""), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(MessageWindow::SplitStringInnerWidth("a\r\n\nb", 500, drawer),
              (std::vector<std::string>{"a", "", "b"}));

    // A width below one glyph still ends, one character a line.
    out = MessageWindow::SplitStringInnerWidth("WWW", 1, drawer);
    EXPECT_EQ(out, (std::vector<std::string>{"W", "W", "W"}));
}

TEST_F(EventWindowsTest, AnIdeographicFullStopNeverStartsALineNorOverflowsIt) {
    const Engine::TextDrawer& drawer = message.textDrawer;
    const std::string five = "あいうえお";
    const int width = int(drawer.MeasureString(five).x);
    // The full stop would overflow the line: the glyph before it goes down with it.
    std::vector<std::string> out = MessageWindow::SplitStringInnerWidth(five + "。", width, drawer);
    // Cutting after the fifth glyph would put the full stop at the start of line two, so the cut
    // moves back to after the fourth.
    EXPECT_EQ(out, (std::vector<std::string>{"あいうえ", "お。"}));
    // A line one glyph too wide at its very end is cut too.
    out = MessageWindow::SplitStringInnerWidth(five + "か", width, drawer);
    EXPECT_EQ(out, (std::vector<std::string>{five, "か"}));
}

TEST_F(EventWindowsTest, PagesTypeAtTheMessageSpeedAndAtOnceWhileDashIsHeld) {
    world.owner.speed = Engine::EventWindowOwner::MessageSpeed::SLOW;
    message.PushMessage("abcdefghi", 2, Type::MESSAGE); // 9 characters and the line break
    // The 12 opening frames and the one that ends it, then 20 frames at half a character each.
    EXPECT_EQ(typeOut(), 13 + 20);
    EXPECT_EQ(message.messageText, "abcdefghi\n");
    accept();
    message.PushMessage("abcdefghi", 2, Type::MESSAGE);
    // Three frames at half a character each cannot finish ten characters, so the page mark after
    // one more Update can come only from dash.
    for (int i = 0; i < 3; ++i)
        message.Update();
    WindowWorld::press(K::DASH);
    message.Update();
    WindowWorld::release();
    EXPECT_EQ(message.getWndowState(), MState::SHOW_PAGEMARK);
}

TEST_F(EventWindowsTest, PagesOfOnePlaceShareTheWindowAndTheLockIsTakenAndGivenOnce) {
    message.PushMessage("first", 2, Type::MESSAGE);
    message.PushMessage("second", 2, Type::MESSAGE);
    message.PushMessage("elsewhere", 0, Type::MESSAGE);
    typeOut();
    // Position 2 puts the window's y 112 above the bottom of the 540 high screen; position 0
    // mirrors it at 112 from the top.
    EXPECT_EQ(message.windowPos.y, 540 - 112);
    accept();
    message.Update();
    EXPECT_NE(message.getWndowState(), MState::HIDE_WINDOW) << "the second page reuses the window";
    typeOut();
    EXPECT_EQ(message.messageText, "second\n");
    accept();
    // Another place: the window closes and opens again at the top.
    int hiddenFrames = 0;
    while (message.getWndowState() != MState::SHOW_PAGEMARK && hiddenFrames < 200) {
        message.Update();
        // The comparison adds 1 for each frame spent hidden; at least one shows that the window
        // closed fully instead of sliding to its new place.
        hiddenFrames += message.getWndowState() == MState::HIDE_WINDOW;
    }
    EXPECT_GE(hiddenFrames, 1);
    EXPECT_EQ(message.windowPos.y, 112);
    EXPECT_EQ(world.owner.locks, 1);
    // Two openings, bottom and top, took the lock twice, and the shared second page took none.
    // With one still held, the first was given back in between.
    EXPECT_EQ(world.owner.lockCalls, 2);
    accept();
    for (int i = 0; i < 20; ++i)
        message.Update();
    EXPECT_EQ(message.getWndowState(), MState::HIDE_WINDOW);
    EXPECT_EQ(world.owner.locks, 0);
}

TEST_F(EventWindowsTest, AWindowKeptForTheChoicesIsClosedByThemAndUnlocksOnce) {
    message.PushMessage("Which way?", 2, Type::MESSAGE);
    typeOut();
    // The flag is set before the accept, since answering the last page would otherwise start the
    // closing.
    message.SetKeepWindowFlag(true);
    accept();
    message.Update();
    EXPECT_EQ(message.getWndowState(), MState::HIDE_PAGEMARK) << "kept open";
    EXPECT_EQ(message.messageText, "Which way?\n");
    EXPECT_EQ(world.owner.locks, 1);
    message.SetKeepWindowFlag(false);
    message.Close();
    for (int i = 0; i < 14; ++i)
        message.Update();
    EXPECT_EQ(message.getWndowState(), MState::HIDE_WINDOW);
    EXPECT_EQ(world.owner.locks, 0);
    message.Close(); // hidden: nothing
    EXPECT_EQ(world.owner.locks, 0);
}

TEST_F(EventWindowsTest, ChoicesArePlacedOnTheGridTappedTwiceAndHoldOneLock) {
    // Position and money margin are static, and Show reads them when it places the window, so both
    // are set before the call they should affect.
    ChoicesWindow::nextPosition = 2;
    choices.Show({"North", "South", "Stay"});
    const float y = choices.windowPos.y;
    ChoicesWindow::topMarginForMoneyWindow = true;
    choices.Show({"North", "South", "Stay"});
    EXPECT_EQ(choices.windowPos.y, y + 32) << "clear of the money window";
    // The x is the centre: a window 200 wide would sit at 960 - 100 - 32 = 828, leaving 32 free at
    // the right edge.
    EXPECT_EQ(choices.windowPos.x, 960 - int(choices.maxWindowSize.x / 2) - 32);
    for (int i = 0; i < 13; ++i)
        choices.Update();
    ASSERT_EQ(choices.getWindowState(), ChoicesWindow::WindowState::SHOW_CHOICES);
    // Shown again while running: it starts over, still with a single lock.
    choices.Show({"North", "South", "Stay"});
    for (int i = 0; i < 13; ++i)
        choices.Update();
    EXPECT_EQ(world.owner.locks, 1);

    WindowWorld::press(K::CANCEL);
    choices.Update();
    WindowWorld::press(K::UP);
    choices.Update();
    WindowWorld::release();
    EXPECT_EQ(choices.nowSelected, 2) << "cancel does nothing, up wraps";
    EXPECT_EQ(choices.GetResult(), -1);
    // Close without a decide still yields the current selection as the result, and the message
    // window is closed through the owner once.
    choices.Close();
    for (int i = 0; i < 16; ++i)
        choices.Update();
    EXPECT_EQ(choices.GetResult(), 2);
    EXPECT_EQ(world.owner.locks, 0);
    EXPECT_EQ(world.owner.closeMessageCalls, 1);
}

TEST_F(EventWindowsTest, AToastDismissedWhileOpeningShrinksFromItsCurrentSize) {
    Engine::ToastWindow toast;
    toast.Initialize(&world.dark, world.darkId);
    toast.show("Got a potion");
    for (int i = 0; i < 6; ++i)
        toast.Update();
    // Dismissed 6 frames into the opening: the closing starts from the size of 6 frames open.
    WindowWorld::press(K::CANCEL);
    toast.Update();
    WindowWorld::release();
    toast.Update();
    // Halfway through the opening the width is already three quarters of the full one, cut to a
    // whole number, so growth is faster at first. The first closing frame still shows that width,
    // with no jump to full size.
    EXPECT_EQ(toast.windowSize.x, float(int(toast.maxWindowSize.x * 0.75f)));
    for (int i = 0; i < 12; ++i)
        toast.Update();
    EXPECT_FALSE(toast.isVisible());
    // Left alone it goes after its 60 frames.
    toast.show("Saved");
    int frames = 0;
    while (toast.isVisible() && frames < 200) {
        toast.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 13 + 62 + 13);
}

TEST_F(EventWindowsTest, TheMoneyStripSitsTopRightWithTheAmountAndCurrency) {
    Engine::MoneyWindow money(&world.owner);
    money.Initialize(&world.dark, world.darkId);
    EXPECT_EQ(money.maxWindowSize.x, 232);
    EXPECT_EQ(money.windowPos.x + money.maxWindowSize.x / 2, 960 - 12);
    EXPECT_EQ(money.windowPos.y - money.maxWindowSize.y / 2, 2);
    money.show();
    for (int i = 0; i < 13; ++i)
        money.Update();
    // Clearing first leaves only this Draw's texts in the queue to count.
    WindowWorld::clearQueue();
    money.Draw();
    const std::vector<Platform::TextCall> texts = queuedTextsIn({255, 255, 255, 255});
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "1234 G");
}

TEST_F(EventWindowsTest, TextIsBlackOnALightSkinAndWhiteOnADarkOne) {
    EXPECT_EQ(message.textColor, (BrisalGfx::ColorValue{255, 255, 255, 255}));
    EXPECT_EQ(message.msgTextColor, (BrisalGfx::ColorValue{0, 0, 0, 255}));
    EXPECT_GE(MessageWindow::getAverageColor(3, "res/skin/light.png"), 128);
}

} // namespace
} // namespace Morva::Test
