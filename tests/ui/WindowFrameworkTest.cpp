// The framework's windows: opening, closing and input timing, the scrolling list's cursor, taps
// and scroll, the question window, the cursor memory, and the paged grid's cursor, return box,
// taps, page marks and text cut.
#include "WindowWorld.h"

#include "ui/DebugDialog.h"
#include "ui/PagedSelectWindow.h"
#include "ui/SelectWindow.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Engine::AskWindow;
using Engine::CommonWindow;
using Engine::PagedSelectWindow;
using Engine::SelectWindow;
using K = Input::KeyStates;
using State = CommonWindow::WindowState;

// A list that counts its input steps.
struct CountingList : SelectWindow {
    // Tests read this count to see in which updates the window handed input to the list. It goes
    // up only when the callback runs, so opening, closing and locked frames leave it alone.
    int inputSteps = 0;
    void UpdateCallback() override {
        ++inputSteps;
        SelectWindow::UpdateCallback();
    }
};

// Each test gets a fresh window world. The paged grid's fixture derives from this one and reuses
// its key helper.
class WindowFrameworkTest : public ::testing::Test {
protected:
    // Opens the window and runs updates until it is shown.
    static void open(CommonWindow& w) {
        w.Show();
        // Opening takes nine updates, so 20 leaves room. The bound keeps a window that never opens
        // from hanging the run; the caller's expectations then fail instead.
        for (int i = 0; i < 20 && w.windowState != State::SHOW_WINDOW; ++i)
            w.Update();
    }
    // One update with the keys held, then released.
    static void tap(CommonWindow& w, K keys) {
        WindowWorld::press(keys);
        w.Update();
        // Releasing after the update makes the next tap a new press, even of the same key, and
        // keeps the key from leaking into later plain updates.
        WindowWorld::release();
    }
    WindowWorld world;
};

TEST_F(WindowFrameworkTest, AWindowOpensInEightFramesTakesInputThenAndClosesInEight) {
    CountingList w;
    w.Initialize(&world.params, 480, 270, 400, 200);
    EXPECT_EQ(w.innerWidth, 400 - 32);
    w.Show();
    for (int i = 0; i < 8; ++i) {
        w.Update();
        EXPECT_EQ(w.windowState, State::OPENING_WINDOW);
        if (i == 4) {
            // The fifth update shows the size at 4 of 8 frames: with half the time left, 1 - 0.5 *
            // 0.5 * 0.5 = 0.875, so the width is 350 of 400.
            EXPECT_FLOAT_EQ(w.windowSize.x, 400 * (1 - 0.5f * 0.5f * 0.5f)) << "cubic easing";
        }
    }
    EXPECT_EQ(w.inputSteps, 0);
    // The ninth update both ends the opening and runs the first input step, so a key held at that
    // moment already counts.
    w.Update();
    EXPECT_EQ(w.windowState, State::SHOW_WINDOW);
    EXPECT_EQ(w.windowSize.x, 400);
    EXPECT_EQ(w.inputSteps, 1) << "input in the frame the opening ends";
    w.Lock();
    w.Update();
    EXPECT_EQ(w.inputSteps, 1) << "no input while locked";
    w.Hide();
    // Closing mirrors opening: eight updates still report the closing state and the ninth hides
    // the window. The lock does not hold it back.
    for (int i = 0; i < 8; ++i)
        w.Update();
    EXPECT_EQ(w.windowState, State::CLOSING_WINDOW);
    w.Update();
    EXPECT_EQ(w.windowState, State::HIDE_WINDOW);

    // A resize eases size and place towards the targets.
    open(w);
    w.Resize();
    w.maxWindowSize = Vector2(200, 100);
    w.targetWindowPos = Vector2(100, 100);
    // Resizing keeps the same timing as opening, so nine updates land exactly on the targets, with
    // no rounding left over.
    for (int i = 0; i < 9; ++i)
        w.Update();
    EXPECT_EQ(w.windowState, State::SHOW_WINDOW);
    EXPECT_EQ(w.windowPos.x, 100);
    EXPECT_EQ(w.windowSize.y, 100);
}

TEST_F(WindowFrameworkTest, TheListsCursorWrapsByColumnAndPlaysTheSelectSound) {
    SelectWindow w;
    w.Initialize(&world.params, 480, 270, 400, 300);
    w.maxItems = 7;
    w.setColumnNum(2);
    open(w);
    struct Case {
        int from;
        K key;
        int to;
    };
    // Seven items in two columns leave item 6 alone in the last row. Up from 1 therefore wraps to
    // 5, the lowest item of its column, and down from 5 goes to 1 because item 7 does not exist.
    // Left and right step through the whole list, so 0 and 6 are neighbours.
    for (Case c : {Case{1, K::UP, 5}, Case{0, K::UP, 6}, Case{5, K::DOWN, 1}, Case{6, K::DOWN, 0},
                   Case{2, K::DOWN, 4}, Case{0, K::LEFT, 6}, Case{6, K::RIGHT, 0}}) {
        SCOPED_TRACE(c.from);
        w.selected = c.from;
        world.owner.played.clear();
        tap(w, c.key);
        EXPECT_EQ(w.selected, c.to);
        EXPECT_EQ(world.owner.count(world.owner.se.select), 1);
    }
    // The last case left the cursor on 0, so that is the index reported. Cancel then overwrites it
    // with -2, a value no row can have.
    tap(w, K::DECIDE);
    EXPECT_EQ(w.result, 0);
    EXPECT_EQ(world.owner.count(world.owner.se.decide), 0) << "deciding makes no sound here";
    tap(w, K::CANCEL);
    EXPECT_EQ(w.result, -2);
    EXPECT_EQ(world.owner.count(world.owner.se.cancel), 1);
}

TEST_F(WindowFrameworkTest, AQuestionAnswersByIndexWrapsSidewaysAndIgnoresUpAndDown) {
    AskWindow w;
    w.Initialize(&world.params, 480, 270, 400, 160);
    w.setInfo("Save?", "Yes", "No");
    open(w);
    tap(w, K::UP);
    EXPECT_EQ(w.selected, 0);
    // With two answers, left from the first wraps to the second, where a plain step would give -1.
    tap(w, K::LEFT);
    EXPECT_EQ(w.selected, 1);
    tap(w, K::DECIDE);
    EXPECT_EQ(w.result, AskWindow::RESULT_CANCEL);
    w.selected = 0;
    tap(w, K::DECIDE);
    EXPECT_EQ(w.result, AskWindow::RESULT_OK);

    // The answers are drawn, and tapped, in the bottom row.
    WindowWorld::clearQueue();
    w.Draw();
    // The window is centred on y = 270, so its inner top is half the inner height above that. The
    // answers take the last row of that area.
    const float bottomRow = 270 - float(w.innerHeight) / 2 + float(w.innerHeight - w.itemHeight);
    const std::vector<Platform::TextCall> texts = queuedTextsIn({255, 255, 255, 255});
    // The question is queued first, then the two answers, which puts "Yes" at index 1.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "Yes");
    EXPECT_NEAR(texts[1].position.y, bottomRow + (w.itemHeight - 24 * 0.9f) / 2, 8);
    // 100 pixels right of the centre falls in the second of the two answer columns.
    w.clickSelect(Vector2(480 + 100, bottomRow + 10));
    EXPECT_EQ(w.selected, 1);
}

TEST_F(WindowFrameworkTest, TapsHighlightThenDecideTheRowUnderTheFingerAlsoWhenScrolled) {
    SelectWindow w;
    // The height holds four 48-pixel rows plus 32 pixels of frame, so ten items have to scroll.
    w.Initialize(&world.params, 480, 270, 300, 4 * 48 + 32);
    w.maxItems = 10;
    open(w);
    const float top = 270 - float(w.innerHeight / 2), left = 480 - float(w.innerWidth / 2);
    world.owner.played.clear();
    w.clickSelect(Vector2(left + 10, top + 48 + 10));
    EXPECT_EQ(w.selected, 1);
    EXPECT_EQ(w.result, -1);
    EXPECT_EQ(world.owner.count(world.owner.se.select), 1);
    w.clickSelect(Vector2(left + 10, top + 48 + 10));
    EXPECT_EQ(w.result, 1);

    // Down to the last item: the texts scroll half the remaining way each frame.
    w.result = -1;
    w.selected = 9;
    std::vector<int> scrolls;
    for (int i = 0; i < 4; ++i) {
        w.Update();
        scrolls.push_back(w.scrollPos);
    }
    // Showing row 9 at the bottom needs a scroll of (10 - 4) * 48 = 288. Halving the rest gives
    // 144, then 144 + 72 = 216, then 252, then 270, so the list is still moving when the tap below
    // comes.
    EXPECT_EQ(scrolls, (std::vector<int>{144, 216, 252, 270}));
    EXPECT_TRUE(w.upScrollVisible);
    // The row drawn under the finger is the one taken: row 9 stands at 9 * 48 - scrollPos.
    w.clickSelect(Vector2(left + 10, top + float(8 * 48 - w.scrollPos) + 10));
    // At scroll 270 the tap is 384 - 270 + 10 = 124 pixels below the top. Without the scroll that
    // would be row 2; with it, 394 / 48 gives row 8.
    EXPECT_EQ(w.selected, 8);
}

TEST_F(WindowFrameworkTest, TheCursorStartsAtTheTopOnEveryShowOnlyWhenTheOptionSaysSo) {
    for (auto option :
         {Engine::WindowOwner::CursorPosition::KEEP, Engine::WindowOwner::CursorPosition::NOT_KEEP}) {
        world.owner.cursor = option;
        SelectWindow list;
        PagedSelectWindow grid;
        for (CommonWindow* w : {static_cast<CommonWindow*>(&list), static_cast<CommonWindow*>(&grid)})
            w->Initialize(&world.params, 480, 270, 400, 300);
        list.selected = grid.selected = 3;
        list.Show();
        grid.Show();
        // Both windows had 3 selected before they were shown, so a 0 here can only come from the
        // reset on show.
        const int expected = option == Engine::WindowOwner::CursorPosition::KEEP ? 3 : 0;
        EXPECT_EQ(list.selected, expected);
        EXPECT_EQ(grid.selected, expected);
    }
}

TEST_F(WindowFrameworkTest, TheDebugDialogOfTheDesktopPlayerIsANoOp) {
    Engine::DebugDialog dialog;
    EXPECT_NO_THROW({
        dialog.Show();
        dialog.Close();
        EXPECT_FALSE(dialog.IsUpdateVariable());
    });
    EXPECT_FALSE(dialog.Visible);
}

// ---- The paged grid ----

class PagedGridTest : public WindowFrameworkTest {
protected:
    // 3 rows of 2 columns, 9 items: two pages.
    void SetUp() override {
        grid.Initialize(&world.params, 480, 270, 400, 3 * 60 + 48 + 20 + 32);
        grid.setColumnNum(2);
        grid.setRowNum(3, true, 0);
        grid.maxItems = 9;
        grid.Show();
        for (int i = 0; i < 9; ++i)
            grid.Update();
        ASSERT_EQ(grid.windowState, State::SHOW_WINDOW);
        // Six cells a page and nine items round up to two pages, the second holding items 6, 7 and
        // 8.
        ASSERT_EQ(grid.maxPage, 2);
    }
    void key(K k) { tap(grid, k); }
    PagedSelectWindow grid;
};

TEST_F(PagedGridTest, SidewaysKeysTurnPagesRowByRow) {
    struct Case {
        int from;
        K key;
        int to;
    };
    // Leaving the right column keeps the row and enters the next page's left column: 1 goes to 6.
    // From 5 the target would be 10, past the end, so the last item, 8, is taken. Page two wraps
    // to page one, 7 to 0, and 0 goes left to 7. Item 8 has no right neighbour and stays.
    for (Case c : {Case{1, K::RIGHT, 6}, Case{5, K::RIGHT, 8}, Case{7, K::RIGHT, 0}, Case{8, K::RIGHT, 8},
                   Case{0, K::LEFT, 7}, Case{3, K::LEFT, 2}}) {
        SCOPED_TRACE(c.from);
        grid.selected = c.from;
        key(c.key);
        EXPECT_EQ(grid.selected, c.to);
        EXPECT_EQ(grid.pageNum, c.to / 6);
    }
    grid.disableLeftAndRight = true;
    world.owner.played.clear();
    grid.selected = 1;
    key(K::RIGHT);
    EXPECT_EQ(grid.selected, 1);
    EXPECT_TRUE(world.owner.played.empty()) << "an ignored key makes no sound";
}

TEST_F(PagedGridTest, UpAndDownPassThroughTheReturnBox) {
    grid.selected = 4;
    key(K::DOWN);
    // Nonzero means the return box has the highlight: 2 when entered downwards from the bottom
    // row, 1 when entered upwards from the top row. The selected item is kept meanwhile, which is
    // how the column survives the passage.
    EXPECT_EQ(grid.returnSelected, 2);
    EXPECT_EQ(grid.selected, 4);
    key(K::DOWN);
    EXPECT_EQ(grid.returnSelected, 0);
    EXPECT_EQ(grid.selected, 0) << "the top row of the page, same column";
    key(K::UP);
    EXPECT_EQ(grid.returnSelected, 1);
    key(K::UP);
    EXPECT_EQ(grid.selected, 4) << "the bottom row, same column";

    // On the second page the bottom row of column 1 does not exist: up goes to the item above.
    grid.selected = 7;
    grid.Update();
    key(K::UP);
    key(K::UP);
    EXPECT_EQ(grid.returnSelected, 0);
    // Page two has only item 8 in its second row, so column 1 ends at item 7. Going up through the
    // box comes back to where it started.
    EXPECT_EQ(grid.selected, 7);

    // Decide on the return box backs out, even with cancel switched off.
    grid.disableCancel = true;
    key(K::UP);
    key(K::CANCEL);
    EXPECT_EQ(grid.result, -1);
    key(K::DECIDE);
    EXPECT_EQ(grid.result, -2);
}

TEST_F(PagedGridTest, TapsFollowTheDrawnCellsTheReturnBoxAndThePageBand) {
    // Taps are in screen coordinates, while cells, return box and page band are measured from the
    // inner area's top-left corner.
    const Vector2 origin(float(480 - grid.innerWidth / 2), float(270 - grid.innerHeight / 2));
    const float cw = float(grid.innerWidth / 2), h = float(grid.itemHeight);
    // Item 3 (row 1, column 1) is tapped where it is drawn.
    grid.clickSelect(origin + Vector2(cw + 10, h + 10));
    EXPECT_EQ(grid.selected, 3);
    grid.clickSelect(origin + Vector2(cw + 10, h + 10));
    EXPECT_EQ(grid.result, 3);

    grid.result = -1;
    const std::vector<Vector2> box = grid.getReturnBoxRect();
    const Vector2 inBox = origin + box[0] + Vector2(5, 5);
    grid.clickSelect(inBox);
    EXPECT_EQ(grid.returnSelected, 1);
    EXPECT_EQ(grid.result, -1);
    grid.clickSelect(inBox);
    EXPECT_EQ(grid.result, -2);

    // The right half of the page band turns to the next page.
    grid.result = -1;
    grid.returnSelected = 0;
    grid.selected = 1;
    const float band = origin.y + float(grid.getPageButtonPosY()) + 2;
    grid.clickSelect(Vector2(480 + 20, band));
    // A tap on the band keeps the cell and moves a whole page, 1 + 6 = 7, unlike the right key,
    // which goes from 1 to 6.
    EXPECT_EQ(grid.selected, 7);
}

TEST_F(PagedGridTest, PageMarksOverlapWhenTheyDoNotFitWithTheCurrentPageOnTop) {
    const int sheet = world.params.pageImgId;
    const float half = float(Engine::Graphics::GetImageWidth(sheet) / 2);
    for (int pages : {2, 40}) {
        SCOPED_TRACE(pages);
        grid.maxItems = pages * 6;
        // Item 6 is the first of the second page, so the current page is 1 in both runs.
        grid.selected = 6;
        grid.Update();
        WindowWorld::clearQueue();
        grid.DrawSelect({}, {}, nullptr, nullptr, 0, 0);
        std::vector<Platform::QuadCall> quads = queuedQuads();
        ASSERT_GE(quads.size(), size_t(pages));
        // The marks are the last quads (no arrows without margin rows); the current page's uses
        // the sheet's left half.
        std::vector<Platform::QuadCall> marks(quads.end() - pages, quads.end());
        const auto current =
            std::find_if(marks.begin(), marks.end(), [](const auto& q) { return q.source.x == 0; });
        ASSERT_NE(current, marks.end());
        if (pages == 2) {
            EXPECT_EQ(current - marks.begin(), 1);
            EXPECT_EQ(marks[1].destination.x - marks[0].destination.x, half) << "side by side";
        } else {
            // The current mark is queued out of page order here, so the neighbours that overlap it
            // cannot cover it.
            EXPECT_EQ(current, marks.end() - 1) << "drawn last, on top";
            EXPECT_LT(marks.back().destination.x - marks[0].destination.x, half) << "pages 0 and 1 overlap";
        }
    }
}

TEST_F(PagedGridTest, LongTextsAreCutBelow256PixelsByWholeCharacters) {
    const Engine::TextDrawer& drawer = *world.params.textDrawer;
    std::string latin = "A";
    // The loop stops at the first string at least 256 pixels wide, so the one a letter shorter is
    // the longest that still has to come back whole.
    while (drawer.MeasureString(latin).x < 256)
        latin += "a";
    const std::string shorter = latin.substr(0, latin.size() - 1);
    EXPECT_EQ(grid.GetContentText(shorter), shorter);
    const std::string cut = grid.GetContentText(latin);
    EXPECT_NE(cut, latin);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...");
    EXPECT_LE(drawer.MeasureString(cut).x, 256);
    const std::string japanese =
        grid.GetContentText("ながいなまえのアイテムをもっているぼうけんしゃのかばん");
    EXPECT_EQ(japanese.substr(japanese.size() - 3), "...");
    // These kana take three bytes each in UTF-8, so a remainder of 1 or 2 before the dots would
    // mean a character was cut in the middle.
    EXPECT_EQ((japanese.size() - 3) % 3, 0u) << "no character is split";
}

TEST_F(PagedGridTest, AnEmptyListGivesTheCursorToTheReturnBox) {
    grid.maxItems = 0;
    grid.Update();
    // With no item to highlight, a plain update moves the cursor to the box without a key, so
    // decide can still back out.
    EXPECT_EQ(grid.returnSelected, 1);
    key(K::DECIDE);
    EXPECT_EQ(grid.result, -2);
    grid.Hide();
    // Hiding clears the answer back to -1, the value for no choice yet, so a caller has to read
    // the result before it hides the window.
    EXPECT_EQ(grid.result, -1);
}

} // namespace
} // namespace Morva::Test
