// The pause menu's screens drawn headless on the draw queue: the lists' rows and refusals, the
// party cell's ailment line, the value blocks, the equipment preview on a copy of the hero, the
// party panel's placement, and the status window's hero change.
#include "MenuScreensWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Morva::Test {
namespace {

using Ailment = Common::GameData::Hero::StatusAilments;
using Engine::StatusDigest;
using K = Engine::Input::KeyStates;
using State = Engine::CommonWindow::WindowState;

// Checks the pause menu's windows by acting on them and reading back their public fields or the
// draw queue. The test framework builds a new world for each test, so changes to the party or the
// leader's record do not leak into the next one. A test places a window, since placing gives it
// its parameters and size, then shows it to build the rows and sends key taps, which run one
// update each. Drawing tests empty the queue just before they draw, so what they find there comes
// from that draw alone.
class MenuScreensTest : public ::testing::Test {
protected:
    MenuScreensWorld w;
};

// ---- Lists ----

TEST_F(MenuScreensTest, TheItemListEnablesOnlyWhatWorksOnTheFieldAndPagesByTwelve) {
    Engine::ItemList list;
    list.party = &w.party;
    w.place(list, 634, 291, 624, 422);
    list.Show();
    // An empty party still yields one row, the placeholder, which is disabled. The counts pointer
    // stays null, so code reading nums must check it first.
    ASSERT_EQ(list.strs, std::vector<std::string>{"No items"});
    EXPECT_EQ(list.flags, std::vector<bool>{false});
    EXPECT_EQ(list.nums, nullptr);
    w.open(list);
    EXPECT_EQ(list.selectedItem, nullptr) << "the empty list's row gives nothing to use";

    // Four kinds of row: a field item, a weapon, an item usable through its skill, and a battle
    // item. Only the first and third are enabled. The ten antidote stacks that follow bring the
    // list to 14 rows.
    w.party.items = {{w.potion, 3}, {w.sword, 1}, {w.chime, 2}, {w.battleOnly, 1}};
    for (int i = 0; i < 10; ++i)
        w.party.items.push_back({w.antidote, i + 1});
    list.Show();
    EXPECT_EQ(list.flags, (std::vector<bool>{true, false, true, false, true, true, true, true, true, true,
                                             true, true, true, true}));
    ASSERT_NE(list.nums, nullptr);
    EXPECT_EQ((*list.nums)[2], 2);
    EXPECT_EQ(list.itemNumPerPage, 12);
    // Row 13 is the last of 14. With 12 rows a page that makes two pages, and 13 / 12 = 1 is the
    // page number counted from zero.
    list.selected = 13;
    // An update without keys is enough to bring pageNum and selectedItem in line with a cursor
    // that was set directly.
    w.tap(list, K::NONE);
    EXPECT_EQ(list.maxPage, 2);
    EXPECT_EQ(list.pageNum, 1);
    EXPECT_EQ(list.selectedItem, w.antidote);
    // The row cursor still stands at 13, but the return box takes precedence and clears
    // selectedItem.
    list.returnSelected = 1;
    w.tap(list, K::NONE);
    EXPECT_EQ(list.selectedItem, nullptr) << "the return box has the cursor";
}

// Costs are compared with the hero's 40 HP and 10 MP. A cost equal to what is left is still
// covered: 40 of 40 passes, 41 does not, and 11 MP against 10 fails.
TEST_F(MenuScreensTest, ASkillIsEnabledWhenUsableOnTheFieldAndBothCostsAreCoveredWhenTheListOpens) {
    struct Case {
        const char* what;
        bool field;
        bool friendly;
        int hpCost, mpCost;
        bool enabled;
    };
    const Case cases[] = {
        {"usable and affordable", true, true, 0, 5, true},
        {"HP exactly the cost", true, true, 40, 0, true},
        {"HP short", true, true, 41, 0, false},
        {"MP short", true, true, 0, 11, false},
        {"battle only", false, true, 0, 0, false},
        {"no effect on friends", true, false, 0, 0, false},
    };
    Engine::SkillList list;
    list.party = &w.party;
    w.place(list, 634, 291, 624, 422);
    Common::GameData::Hero& hero = *w.party.members[0];
    hero.hitpoint = 40;
    hero.magicpoint = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Common::Rom::Skill* s = w.data.skill(c.what);
        s->option.availableInField = c.field;
        s->option.consumptionHitpoint = c.hpCost;
        s->option.consumptionMagicpoint = c.mpCost;
        // Whether a skill helps friends is told by the presence of friendEffect, so the unfriendly
        // case leaves the pointer as the new skill has it.
        if (c.friendly) s->friendEffect = std::make_unique<Common::Rom::Skill::SkillEffect>();
        hero.skills = {s};
        // The flags are worked out on showing, so each case has to show the list again after
        // changing the skill and its costs.
        list.Show();
        EXPECT_EQ(list.flags, std::vector<bool>{c.enabled});
    }
    hero.skills.clear();
    list.Show();
    EXPECT_EQ(list.strs, std::vector<std::string>{"No skills"});
    EXPECT_EQ(list.flags, std::vector<bool>{false});
    w.open(list);
    EXPECT_EQ(list.selectedItem, nullptr);
}

// The potion and the vest drop out because they do not fit the weapon slot. The axe fits but is
// barred for this hero, so it stays in the list as a disabled row.
TEST_F(MenuScreensTest, TheCandidatesAreHeadedByRemoveAndFollowTheSlotTypeAndTheHerosList) {
    Common::Rom::Item* axe = w.data.weapon("Axe", 20);
    w.leader->availableItemsList.set(axe->guId, false);
    w.party.items = {{w.potion, 2}, {w.sword, 1}, {w.vest, 1}, {axe, 1}};
    Engine::EquipItemList list;
    list.party = &w.party;
    list.hero = w.leader;
    list.targetType = Common::Rom::ItemType::WEAPON;
    w.place(list, 634, 291, 624, 422);
    w.open(list);
    EXPECT_EQ(list.strs, (std::vector<std::string>{"Remove", "Bronze sword", "Axe"}));
    EXPECT_EQ(list.flags, (std::vector<bool>{true, true, false}));
    // The counts run parallel to the rows, so the remove row needs an entry too; -1 marks it as
    // having none.
    EXPECT_EQ((*list.nums)[0], -1) << "the remove row has no count";
    EXPECT_EQ(list.selectedItem, nullptr);
    // The cursor may rest on a disabled row, and selectedItem then still names its item. A
    // selected item alone is therefore no proof that the hero may wear it.
    list.selected = 2;
    w.tap(list, K::NONE);
    EXPECT_EQ(list.selectedItem, axe);
}

TEST_F(MenuScreensTest, TheSlotListNamesTheWornItemsDisablesFixedSlotsAndNarrowsOnlyWhileShown) {
    // The head is the third slot, which is why the third flag below is the one that is false.
    w.leader->fixEquipments[Engine::EquipWindow::HEAD] = true;
    Engine::EquipWindow equip;
    equip.party = &w.party;
    w.place(equip, 634, 291, 624, 422);
    // Taken after placing, which sets the width, and before the first show, which takes 48 from
    // it.
    const int fullWidth = equip.innerWidth;
    equip.Show();
    equip.Show();
    EXPECT_EQ(equip.innerWidth, fullWidth - 48) << "a second show does not narrow it again";
    EXPECT_EQ(equip.strs, (std::vector<std::string>{"Bronze sword", "(nothing)", "(nothing)", "Leather vest",
                                                    "(nothing)", "(nothing)"}));
    EXPECT_EQ(equip.flags, (std::vector<bool>{true, true, false, true, true, true}));
    EXPECT_EQ(equip.itemHeight, 48);

    // The slot marks stand in the strip the narrowing frees: weapon, shield, head, armour, rings.
    equip.imgId = loadPicture(6 * 32, 32, {255, 255, 255, 255}, 32);
    WindowWorld::clearQueue();
    equip.DrawCallback();
    const auto marks = w.quadsOf(equip.imgId);
    ASSERT_EQ(marks.size(), 6u);
    // The picture cell expected for each slot in order. Both ring slots share cell 0. The source
    // position is a fraction of the picture's width, so multiplying by the six cells gives the
    // cell number.
    const int cells[] = {4, 3, 2, 5, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(marks[size_t(i)].destination.x, -24);
        EXPECT_EQ(marks[size_t(i)].destination.y, 44 + 48 * i);
        EXPECT_NEAR(marks[size_t(i)].source.x * 6, cells[i], 0.01);
    }
    equip.Hide();
    // A second hide must not add the 48 again, or the window would grow wider each time.
    equip.Hide();
    EXPECT_EQ(equip.innerWidth, fullWidth);
}

// ---- The party panel ----

TEST_F(MenuScreensTest, ThePanelStandsBesideTheMenuAndGrowsUpwardForItsReturnBoxOverEightFrames) {
    StatusDigest digest;
    digest.party = &w.party;
    w.place(digest, 634, 291, 624, 422);
    w.open(digest);
    EXPECT_EQ(digest.windowSize.y, 422);
    EXPECT_EQ(digest.windowPos.y, 291);
    const int cellHeight = digest.itemHeight;

    digest.selectable = digest.showReturn = true;
    digest.Resize();
    // One update more than the eight frames of growth, so the window state has settled by the time
    // it is checked.
    for (int i = 0; i < 9; ++i)
        digest.Update();
    EXPECT_EQ(digest.windowState, State::SHOW_WINDOW);
    EXPECT_EQ(digest.windowSize.y, 486);
    EXPECT_EQ(digest.windowPos.y, 259);
    EXPECT_EQ(digest.itemHeight, cellHeight) << "the cells keep their height; the return box takes the rest";

    digest.showReturn = false;
    digest.Resize();
    for (int i = 0; i < 9; ++i)
        digest.Update();
    EXPECT_EQ(digest.windowSize.y, 422);
    EXPECT_EQ(digest.windowPos.y, 291);
}

TEST_F(MenuScreensTest, AKnockedOutMemberCannotBeChosenAsSkillUserAndIsDrawnGrey) {
    StatusDigest digest;
    digest.party = &w.party;
    w.place(digest, 634, 291, 624, 422);
    w.open(digest);
    digest.selectable = digest.disableDead = true;
    w.party.members[1]->statusAilments = Ailment::DOWN;
    digest.selected = 1;
    // Opening the window may have played sounds. They are dropped so that an empty record speaks
    // for the next tap only.
    w.world.owner.played.clear();
    w.tap(digest, K::DECIDE);
    EXPECT_EQ(digest.result, -1);
    EXPECT_TRUE(w.world.owner.played.empty()) << "the choice is dropped without a sound";
    // The same key on a living member gives his index, which shows that the refusal above came
    // from the ailment and not from the key or the window's state.
    digest.selected = 0;
    w.tap(digest, K::DECIDE);
    EXPECT_EQ(digest.result, 0);

    WindowWorld::clearQueue();
    digest.DrawCallback();
    const auto grey = queuedTextsIn(Engine::CommonWindow::Gray);
    // Names are queued with two trailing spaces, so the comparison has to include them.
    EXPECT_TRUE(std::any_of(grey.begin(), grey.end(), [](auto& t) { return t.text == "Mira  "; }));
    const auto white = queuedTextsIn(Engine::CommonWindow::White);
    EXPECT_TRUE(std::any_of(white.begin(), white.end(), [](auto& t) { return t.text == "Aldo  "; }));
}

// Ailments are flags that can be combined. Poison wins when both are set, and an ailment other
// than these two gives neither a text nor an icon.
TEST_F(MenuScreensTest, TheAilmentLineTellsPoisonBeforeKnockOutWithItsColourAndIcon) {
    struct Case {
        Ailment ailments;
        const char* text;
        Engine::CommonWindow::ColorValue colour;
        int iconX; // -1: no icon
    };
    const Case cases[] = {
        {Ailment::NONE, "Normal", Engine::CommonWindow::White, -1},
        {Ailment::POISON, "Poison", StatusDigest::MediumPurple, 7},
        {Ailment::POISON | Ailment::DOWN, "Poison", StatusDigest::MediumPurple, 7},
        {Ailment::DOWN, "Fallen", StatusDigest::IndianRed, 6},
        {Ailment::SLEEP, "", Engine::CommonWindow::White, -1},
    };
    StatusDigest digest;
    digest.party = &w.party;
    w.place(digest, 634, 291, 624, 422);
    const Vector2 origin(100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.party.members[0]->statusAilments = c.ailments;
        WindowWorld::clearQueue();
        digest.DrawDigest(origin, Vector2(300, 190), w.party, 0);
        // Only texts in the expected colour are fetched, so the right word in the wrong colour
        // fails as well.
        const auto texts = queuedTextsIn(c.colour);
        const auto states = std::count_if(texts.begin(), texts.end(), [&](auto& t) {
            return t.text == "Normal" || t.text == "Poison" || t.text == "Fallen";
        });
        if (*c.text)
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](auto& t) { return t.text == c.text; }));
        else
            EXPECT_EQ(states, 0) << "other ailments alone leave the state empty";
        const auto icons = w.quadsOf(StatusDigest::sStatusIconImgId);
        if (c.iconX < 0) {
            EXPECT_TRUE(icons.empty());
            continue;
        }
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].destination.x, origin.x + 160);
        EXPECT_EQ(icons[0].destination.y, origin.y + 40);
        // The icon picture is 256 by 64 with cells of 32, and source positions are fractions of
        // it. Poison's cell 7 starts at 224, or 0.875 of the width, and the icons used here lie in
        // the second row.
        EXPECT_NEAR(icons[0].source.x * 256, c.iconX * 32, 0.01);
        EXPECT_NEAR(icons[0].source.y * 64, 32, 0.01);
    }
}

// ---- Value blocks ----

TEST_F(MenuScreensTest, TheNextLevelRowIsReadWithinTheTableAndLeftOutAtTheLastLevel) {
    Common::GameData::Hero& hero = *w.party.members[0];
    struct Case {
        int level, exp;
        // Empty when there is no next level, as opposed to a remaining amount of zero.
        std::optional<int> next;
    };
    const auto& table = Common::GameData::Party::expTable;
    // The entry read is the level less one: level 1 uses entry 0 and level 98 uses entry 97. Level
    // 99 must return before any lookup. What remains is the entry less the experience already
    // held.
    for (const Case& c :
         {Case{1, 10, table[2][0] - 10}, Case{98, 0, table[2][97]}, Case{99, 0, std::nullopt}}) {
        SCOPED_TRACE(c.level);
        hero.level = c.level;
        hero.exp = c.exp;
        EXPECT_EQ(StatusDigest::nextLevelExp(hero), c.next);
    }
    hero.level = 99;
    StatusDigest digest;
    digest.party = &w.party;
    w.place(digest, 634, 291, 624, 422);
    WindowWorld::clearQueue();
    digest.DrawExp(Vector2(0, 0), 0, 244);
    // Both row labels would be in this colour, so a single "Exp" proves that the next-level row is
    // missing.
    const auto labels = queuedTextsIn(StatusDigest::Lavender);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "Exp");
}

TEST_F(MenuScreensTest, TheEquipmentPreviewShowsOnlyChangedRowsAndNeverTouchesTheHero) {
    StatusDigest digest;
    digest.party = &w.party;
    w.place(digest, 634, 291, 624, 422);
    Common::GameData::Hero& hero = *w.party.members[0];
    // A full copy taken before any preview; the hero is compared with it after each one.
    const Common::GameData::Hero before = hero;
    // The baseline includes the worn sword's 8. The sabre's 20 therefore gives 12 more, and bare
    // hands give 8 less.
    const int attack = StatusDigest::detailValues(hero)[0];

    struct Case {
        const char* what;
        const Common::Rom::Item* dest;
        Engine::CommonWindow::ColorValue colour;
        int attack;
        size_t changedRows;
    };
    Common::Rom::Item* sabre = w.data.weapon("Sabre", 20);
    // Bare hands also aim better (dexterity 95 higher, shown at most 100 %).
    for (const Case& c : {Case{"a stronger weapon", sabre, StatusDigest::LightBlue, attack + 12, 1},
                          Case{"the remove row", nullptr, StatusDigest::LightPink, attack - 8, 2}}) {
        SCOPED_TRACE(c.what);
        WindowWorld::clearQueue();
        digest.DrawEquipDiff(Vector2(184, 0), w.sword, c.dest, 0);
        // Each changed row draws one white arrow, so counting arrows counts the rows.
        const auto arrows = queuedTextsIn(Engine::CommonWindow::White);
        ASSERT_EQ(arrows.size(), c.changedRows);
        EXPECT_EQ(arrows[0].text, "\u2192");
        EXPECT_NEAR(arrows[0].position.y, 0, 4) << "the attack row";
        const auto values = queuedTextsIn(c.colour);
        // Taking the sword off changes two rows, but only the attack falls. The improved accuracy
        // is not drawn in the colour of a loss, so one value is found here too.
        ASSERT_EQ(values.size(), 1u);
        EXPECT_EQ(values[0].text, std::to_string(c.attack));
        EXPECT_EQ(hero.equipments, before.equipments);
        EXPECT_EQ(hero.equipmentEffect, before.equipmentEffect);
        EXPECT_EQ(hero.power, before.power);
    }
    WindowWorld::clearQueue();
    digest.DrawEquipDiff(Vector2(184, 0), w.sword, w.sword, 0);
    EXPECT_TRUE(queuedCalls().empty()) << "nothing changes, nothing is drawn";
}

// ---- The info window ----

TEST_F(MenuScreensTest, TheInfoWindowGreysASpentStackOrAnUnaffordableSkillAndForgetsAllOnHide) {
    Engine::ItemNumWindow info;
    w.place(info, 168, 259, 312, 486);
    info.stack = Common::GameData::Party::ItemStack{w.potion, 0};
    WindowWorld::clearQueue();
    info.DrawCallback();
    auto grey = queuedTextsIn(Engine::CommonWindow::Gray);
    EXPECT_TRUE(std::any_of(grey.begin(), grey.end(), [](auto& t) { return t.text == "Potion"; }));
    EXPECT_TRUE(std::any_of(grey.begin(), grey.end(), [](auto& t) { return t.text == "Held : 0"; }));

    info.stack.reset();
    info.skill = w.data.skill("Heal");
    // The window is told of the shortage through this flag. No hero or party is set on it here, so
    // it has nothing to compare the cost with.
    info.restMp = true;
    WindowWorld::clearQueue();
    info.DrawCallback();
    grey = queuedTextsIn(Engine::CommonWindow::Gray);
    EXPECT_TRUE(std::any_of(grey.begin(), grey.end(), [](auto& t) { return t.text == "Heal"; }));

    // The three switches are turned against their resting values first; otherwise the checks after
    // hiding could pass without any reset.
    info.showDescription = false;
    info.showStatusDetail = info.showDiff = true;
    info.Hide();
    EXPECT_EQ(info.skill, nullptr);
    EXPECT_TRUE(info.showDescription);
    EXPECT_FALSE(info.showStatusDetail || info.showDiff);
}

// ---- The status window ----

TEST_F(MenuScreensTest, TheStatusWindowChangesHeroesWithWrapAndSlidesThemOverFifteenFrames) {
    Engine::StatusWindow status;
    status.party = &w.party;
    w.place(status, 634, 323, 624, 486);
    w.open(status);
    // Placed at 323, the window stands 64 higher once opened.
    EXPECT_EQ(status.windowPos.y, 259);
    EXPECT_EQ(status.closeText, "Close");

    // The last of three heroes, so a step right wraps to 0 and the step left that follows wraps
    // back to 2. The second tap is accepted although nothing was drawn in between.
    status.heroIndex = 2;
    w.world.owner.played.clear();
    w.tap(status, K::RIGHT);
    EXPECT_EQ(status.heroIndex, 0);
    EXPECT_EQ(status.prevHeroIndex, 2);
    EXPECT_TRUE(status.moveDirIsRight);
    EXPECT_EQ(w.world.owner.count(w.world.owner.se.select), 1);
    w.tap(status, K::LEFT);
    EXPECT_EQ(status.heroIndex, 2);
    EXPECT_FALSE(status.moveDirIsRight);

    // Half way (by frames) through a change to the right: d = 1/8.
    status.heroIndex = 1;
    status.prevHeroIndex = 0;
    status.moveDirIsRight = true;
    // 7.5 of 15 frames is one half, and one half cubed is the 1/8 named above. Over a path of 64
    // the old face has gone 8 and the new one has 56 left. Their distance is 64 at any moment, so
    // it is the two alpha values below that pin down the progress.
    status.changeCount = 7.5f;
    WindowWorld::clearQueue();
    status.DrawCallback();
    const auto prev = w.quadsOf(w.faceIds[0]);
    const auto next = w.quadsOf(w.faceIds[1]);
    ASSERT_EQ(prev.size(), 1u);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NEAR(next[0].destination.x - prev[0].destination.x, -64, 0.01)
        << "the old face has moved 8 pixels right, the new one stands 56 to the left";
    EXPECT_NEAR(prev[0].color.a, 1 - 0.125f, 0.01);
    EXPECT_NEAR(next[0].color.a, 0.125f, 0.01);

    // Drawing, not updating, ends the slide: a draw at the full 15 frames sets the counter to -1,
    // which means no change is running.
    status.changeCount = 15;
    status.DrawCallback();
    EXPECT_EQ(status.changeCount, -1);

    w.tap(status, K::DECIDE);
    EXPECT_EQ(status.result, -2) << "deciding backs out of the status window";
}

TEST_F(MenuScreensTest, TheStatusDescriptionIsCutAfterThreeLines) {
    w.leader->description =
        "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
        "fifteen sixteen seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three "
        "twenty-four twenty-five twenty-six twenty-seven twenty-eight twenty-nine thirty";
    Engine::StatusWindow status;
    status.party = &w.party;
    w.place(status, 634, 323, 624, 486);
    w.open(status);
    WindowWorld::clearQueue();
    status.DrawCallback();
    int lines = 0;
    // The description's lines are picked out by their height on the screen and their smaller type,
    // and each match adds one. Moving the block or changing its text size means adjusting these
    // bounds.
    for (const auto& t : queuedTextsIn(Engine::CommonWindow::White))
        lines += t.position.y >= 310 && t.position.y < 400 && t.pixelSize < 24;
    EXPECT_EQ(lines, 3);
}

} // namespace
} // namespace Morva::Test
