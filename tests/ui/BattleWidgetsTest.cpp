// The battle's choice list: its cursor over cells, pages and the cancel button, the list
// shrinking under the cursor, taps, the text cut; and the face picture's placement and tint.
#include "WindowWorld.h"

#include "battle/BattlePlayerData.h"
#include "ui/CharacterFaceImageDrawer.h"
#include "ui/ChoiceWindowDrawer.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Engine::ChoiceWindowDrawer;
using K = Input::KeyStates;
using Type = ChoiceWindowDrawer::ItemType;

class BattleWidgetsTest : public ::testing::Test {
protected:
    // A skill list of 6 rows x 2 columns with a margin row, as the battle makes it.
    ChoiceWindowDrawer list(int items, bool cancel) {
        // Six rows of two columns put 12 items on a page, the number that the page and wrap
        // expectations below rest on.
        ChoiceWindowDrawer d(nullptr, Engine::WindowDrawer(&world.dark, world.darkId), Engine::TextDrawer(1),
                             6, 2, 1);
        for (int i = 0; i < items; ++i)
            d.AddChoiceData("skill " + std::to_string(i), i, true);
        if (cancel) {
            d.CancelButtonText = "Back";
            d.CancelButtonHeight = 32;
        }
        return d;
    }
    // One press lasts for exactly one Update; the release keeps it from leaking into a later
    // Update of this or another list.
    static void key(ChoiceWindowDrawer& d, K k) {
        WindowWorld::press(k);
        d.Update();
        WindowWorld::release();
    }
    // The lists hold a pointer to this world's `dark` image. They are locals of the test bodies,
    // so they are gone before the fixture is destroyed.
    WindowWorld world;
};

TEST_F(BattleWidgetsTest, ThirteenSkillsMakeTwoPagesAndSidewaysKeysWrapAcrossThem) {
    ChoiceWindowDrawer d = list(13, false);
    // Index 12 is the thirteenth item and stands alone on the second page, so RIGHT has nowhere to
    // go but round to 0.
    d.SelectItem(12);
    EXPECT_EQ(d.CurrentPageCount(), 2);
    EXPECT_EQ(d.TotalPageCount(), 2);
    key(d, K::RIGHT);
    EXPECT_EQ(d.CurrentSelectItemIndex(), 0);
    key(d, K::LEFT);
    EXPECT_EQ(d.CurrentSelectItemIndex(), 12);
    // Index 1 is the right column of the top row. The same place a page on is 1 + 12 = 13, one
    // past the last index, hence 12.
    d.SelectItem(1);
    key(d, K::RIGHT);
    EXPECT_EQ(d.CurrentSelectItemIndex(), 12) << "the same place on the next page, pulled onto the list";

    // The page counter of the footer reads 2 of 2 there.
    WindowWorld::clearQueue();
    d.Draw(Vector2(100, 100), Vector2(400, 300), ChoiceWindowDrawer::HeaderStyle::None,
           ChoiceWindowDrawer::FooterStyle::PageText);
    bool counter = false;
    // Other texts may share the counter's colour, so one match anywhere in the queue is enough.
    for (const Platform::TextCall& t : queuedTextsIn({255, 255, 255, 255}))
        counter |= t.text == "\u25C0 2/2 \u25B6";
    EXPECT_TRUE(counter);
}

TEST_F(BattleWidgetsTest, UpFromTheTopRowVisitsTheCancelButtonOrWrapsWithoutOne) {
    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        // Nine items fill the right column with 1, 3, 5 and 7, while 8 sits alone in the left one.
        // UP from 1 must therefore end on 7, not on the last item.
        ChoiceWindowDrawer d = list(9, cancel);
        d.SelectItem(1);
        key(d, K::UP);
        if (cancel) {
            EXPECT_EQ(d.CurrentSelectItemType, Type::Cancel);
            key(d, K::UP);
        }
        EXPECT_EQ(d.CurrentSelectItemType, Type::Item);
        EXPECT_EQ(d.CurrentSelectItemIndex(), 7) << "the bottom row of the same column";
    }
    // An empty list puts the cursor on the cancel button.
    ChoiceWindowDrawer empty = list(0, true);
    // No key is pressed here; the Update alone moves the cursor.
    empty.Update();
    EXPECT_EQ(empty.CurrentSelectItemType, Type::Cancel);
}

TEST_F(BattleWidgetsTest, AShrinkingListPullsTheCursorOntoItsNewLastItem) {
    ChoiceWindowDrawer d = list(14, false);
    // The cursor starts on the second page, which vanishes once only 12 items remain. No Update
    // runs between the clearing and the refilling, so the list is never updated while empty.
    d.SelectItem(13);
    d.ClearChoiceListData();
    for (int i = 0; i < 12; ++i)
        d.AddChoiceData("item", true);
    d.Update();
    EXPECT_EQ(d.CurrentSelectItemIndex(), 11);
}

TEST_F(BattleWidgetsTest, TapsMoveThenDecideAndLongNamesAreCut) {
    ChoiceWindowDrawer d = list(4, false);
    d.AddChoiceData("Thunderstorm", true); // 12 characters
    const Vector2 at(100, 100), size(400, 300);
    // The item position is relative to the list's area, whose height excludes the text area.
    // Adding `at` makes it absolute, and (5, 5) moves the tap inside the cell's corner.
    const Vector2 cell =
        d.CalcChoiceItemPosition(3, size - Vector2(0, d.TextAreaSize.y)) + at + Vector2(5, 5);
    // The first tap on an item that isn't selected only moves the cursor; the same tap repeated on
    // the now selected item decides.
    d.clickSelect(cell, cell - Vector2(5, 5), Vector2(50, 20), 3);
    EXPECT_EQ(d.CurrentSelectItemIndex(), 3);
    EXPECT_FALSE(d.decided);
    d.clickSelect(cell, cell - Vector2(5, 5), Vector2(50, 20), 3);
    EXPECT_TRUE(d.decided);

    WindowWorld::clearQueue();
    d.Draw(at, size, ChoiceWindowDrawer::HeaderStyle::None, ChoiceWindowDrawer::FooterStyle::None);
    bool cut = false;
    // The first ten characters are kept and three dots follow.
    for (const Platform::TextCall& t : queuedTextsIn({255, 255, 255, 255}))
        cut |= t.text == "Thundersto...";
    EXPECT_TRUE(cut);
}

TEST_F(BattleWidgetsTest, AFacePictureIsTrimmedMovedMirroredAndGreyWhenKnockedOut) {
    Engine::BattlePlayerData hero;
    hero.characterImageId = world.darkId;
    hero.characterImagePosition = Vector2(100, 50);
    hero.characterImageSize = Vector2(160, 224);
    // Start and end are equal, so the offset is (10, 4) however far the tween has run.
    hero.characterImageTween.Begin(Vector2(10, 4), Vector2(10, 4), 10, 1, Engine::TweenStyle::Liner);
    hero.isCharacterImageReverse = true;
    BrisalMath::Rectangle dest, src;
    Engine::CharacterFaceImageDrawer::GetDrawRect(hero, dest, src);
    // Mirroring negates only the sideways offset: x is 100 - 10 = 90, while y is 50 + 4 = 54.
    EXPECT_EQ(dest.x, 90) << "the sideways move is turned with the picture";
    EXPECT_EQ(dest.y, 54);
    // A negative width reads the source from its right edge, from 320 back to 0.
    EXPECT_EQ(src.x, 320);
    EXPECT_EQ(src.width, -320);
    EXPECT_EQ(src.height, 448);
    EXPECT_EQ(Engine::CharacterFaceImageDrawer::GetImageColor(hero),
              (BrisalGfx::ColorValue{255, 255, 255, 255}));
    hero.Status = Engine::StatusAilments::DOWN;
    EXPECT_EQ(Engine::CharacterFaceImageDrawer::GetImageColor(hero),
              (BrisalGfx::ColorValue{47, 79, 79, 255}));
    // With no image id nothing may be queued; the queue is emptied first so that earlier quads
    // can't count.
    hero.characterImageId = -1;
    WindowWorld::clearQueue();
    Engine::CharacterFaceImageDrawer::Draw(hero);
    EXPECT_TRUE(queuedQuads().empty());
}

} // namespace
} // namespace Morva::Test
