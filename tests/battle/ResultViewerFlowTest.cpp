// The result screen's state machine: the window's opening and the reveals, the EXP count-up with
// its steps, level-ups and learned skills, who takes EXP, the drops with their pages and the
// discard hand-off, the gauge's fill, and the close button.
#include "ResultViewerWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace Morva::Test {
namespace {

TEST(ResultViewerFlow, TheWindowOpensInEightUpdatesThenTheRevealsComeTenUpdatesApart) {
    ResultWorld w;
    w.member("Aldo", 3, 0);
    w.start(0, 25);
    EXPECT_EQ(w.viewer.resultState, RState::WindowOpen);
    EXPECT_FALSE(w.viewer.resultWindowInfo);
    EXPECT_EQ(w.updatesUntil(RState::Exp), 8) << "the 15-frame opening runs at twice the pace";
    ASSERT_TRUE(w.viewer.resultWindowInfo);
    // From here a flag is set as its state is left, so Exp is checked on reaching Money, Money on
    // reaching Item, and Item on reaching AddExp.
    EXPECT_EQ(*w.viewer.resultWindowInfo, RInfo::Title);
    EXPECT_EQ(w.updatesUntil(RState::Money), 10);
    EXPECT_TRUE(w.viewer.hasInfo(RInfo::Exp));
    EXPECT_EQ(w.updatesUntil(RState::Item), 10);
    EXPECT_TRUE(w.viewer.hasInfo(RInfo::Money));
    EXPECT_EQ(w.updatesUntil(RState::AddExp), 10) << "no drops: straight on to the count";
    EXPECT_TRUE(w.viewer.hasInfo(RInfo::Item));
    EXPECT_EQ(w.updatesUntil(RState::End), 1) << "no EXP: the count ends at once";
    EXPECT_TRUE(w.viewer.hasInfo(RInfo::CloseButton));
    EXPECT_TRUE(w.viewer.IsEnd());
    EXPECT_EQ(w.viewer.levelUpSounds, 0);
    EXPECT_EQ(w.viewer.cursolColor.getColor(), (BrisalGfx::ColorValue{255, 255, 255, 255}));
}

TEST(ResultViewerFlow, AFlagAddedBeforeTheWindowHasOpenedLeavesTheSetAbsent) {
    ResultWorld w;
    // After start alone the window has not opened and the optional holding the flags is still
    // empty. addInfo must leave it empty and not create a set.
    w.start(0);
    w.viewer.addInfo(RInfo::Exp);
    EXPECT_FALSE(w.viewer.resultWindowInfo);
}

// The steps of the count (countupExp after each update of the count that moved it).
std::vector<int> steps(ResultWorld& w, std::size_t count) {
    std::vector<int> out;
    int last = 0;
    // The loop ends at the wanted number of steps, at the end of the screen or after 20000
    // updates, so a count that stalls gives a short list and a failed comparison.
    for (int i = 0; i < 20000 && out.size() < count && !w.viewer.IsEnd(); ++i) {
        w.viewer.Update();
        // Updates that leave the count still are skipped, so the frames of a level-up window
        // between two steps add no zeros to the list.
        if (w.viewer.countupExp != last) out.push_back(w.viewer.countupExp - last);
        last = w.viewer.countupExp;
    }
    return out;
}

// Five percent of the total is cut to a whole number: 5.05 becomes 5 for a total of 101, and 120
// gives 6. For 1000 it would be 50, so in the rows with short spans the smaller share of the span
// decides.
TEST(ResultViewerFlow, TheCountStepsByOneUpTo100AndOtherwiseByFivePercentCappedByEachLevel) {
    // firstSpan is the EXP from level 1 to 2, span that of each later level. Spans of 100000 keep
    // level-ups out of the rows that look at the total alone.
    const struct {
        const char* name;
        int exp, firstSpan, span, startExp;
        std::vector<int> expected;
    } rows[] = {
        {"100 or less: one a step", 100, 100000, 100000, 0, std::vector<int>(100, 1)},
        {"101: at most 5 a step", 101, 100000, 100000, 0, {5, 5}},
        // A span of 400 with 30 missing: 5 % of the span, then what is missing (the level is
        // gained on that step), then 5 % of the new span of 600.
        {"capped by the span and by what is missing", 1000, 400, 600, 370, {20, 10, 30}},
        {"a span under 20 goes by one", 1000, 19, 19, 0, {1, 1, 1}},
        {"never beyond the total", 120, 100000, 100000, 0, {6, 6, 6}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResultWorld w;
        const auto table = evenTable(row.firstSpan, row.span);
        w.viewer.expTable = &table;
        w.member("Aldo", 1, row.startExp);
        w.start(row.exp);
        ASSERT_GT(w.updatesUntil(RState::AddExp), 0);
        EXPECT_EQ(steps(w, row.expected.size()), row.expected);
    }
    ResultWorld w;
    const auto table = evenTable(100000, 100000);
    w.viewer.expTable = &table;
    w.member("Aldo", 1, 0);
    w.start(100);
    w.updatesUntil(RState::AddExp);
    EXPECT_EQ(w.updatesUntil(RState::End), 101) << "100 steps, then the end";
    EXPECT_EQ(w.viewer.characterLevelUpData[0].totalExp, 100);
}

TEST(ResultViewerFlow, EveryEligibleMemberTakesExactlyTheTotalWhileDownAndMaximumMembersKeepTheirBars) {
    ResultWorld w;
    const Common::GameData::ExpTable& table = Common::GameData::Party::expTable;
    // table[2][n] is the EXP at which level n + 2 starts, so index 3 puts Aldo exactly at the
    // start of level 5, and index 97 belongs to level 99.
    w.member("Aldo", 5, table[2][3]);
    w.member("Mira", 7, table[2][5] + 3, SA::DOWN);
    w.member("Tobin", 99, table[2][97] + 5);
    w.member("Pip", 2, table[2][0], static_cast<SA>(int(SA::DOWN) | int(SA::POISON)));
    w.start(2345);
    w.host.decide = true; // through the level-up windows quickly
    ASSERT_GT(w.updatesUntil(RState::End, 20000), 0);
    const auto& d = w.viewer.characterLevelUpData;
    EXPECT_EQ(d[0].totalExp, table[2][3] + 2345);
    EXPECT_EQ(d[1].totalExp, table[2][5] + 3) << "down";
    EXPECT_EQ(d[2].totalExp, table[2][97] + 5) << "at the maximum level";
    EXPECT_EQ(d[3].totalExp, table[2][0] + 2345) << "down and poisoned is not the down state";
    EXPECT_EQ(d[1].upLevel, 0);
    EXPECT_EQ(d[2].resultStatus.GaugeParcent, 1.0f);
    EXPECT_GT(d[0].upLevel, 0);
    // CurrentLevel keeps the level the hero came with while NextLevel carries the gain. The panel
    // needs both to write the arrow between them.
    EXPECT_EQ(d[0].resultStatus.CurrentLevel, 5);
    EXPECT_EQ(d[0].resultStatus.NextLevel, 5 + d[0].upLevel);
    EXPECT_EQ(w.heroStates[0]->exp, table[2][3]) << "the saved hero is the field's to change";
    EXPECT_EQ(w.heroStates[0]->level, 5);
}

TEST(ResultViewerFlow, AMemberReachingTheMaximumLevelStopsTakingExpAndTheCountEndsEarly) {
    ResultWorld w;
    const Common::GameData::ExpTable& table = Common::GameData::Party::expTable;
    w.member("Aldo", 98, table[2][96]);
    // Aldo stands at the start of level 98, one short of the maximum. A reward this large cannot
    // be used up, so the count can end just because no member is left to take EXP.
    w.start(std::numeric_limits<int>::max());
    w.host.decide = true;
    ASSERT_GT(w.updatesUntil(RState::End, 20000), 0);
    const auto& d = w.viewer.characterLevelUpData[0];
    EXPECT_EQ(d.CurrentLevel(), 99);
    EXPECT_EQ(d.totalExp, table[2][97]) << "the level is reached exactly, and nothing more is taken";
    EXPECT_EQ(d.resultStatus.GaugeParcent, 1.0f);
}

TEST(ResultViewerFlow, MembersGainingALevelOnOneStepOpenTheirWindowsTogetherWithOneSound) {
    ResultWorld w;
    const auto table = evenTable(50, 1000);
    w.viewer.expTable = &table;
    BattlePlayerData& aldo = w.member("Aldo", 1, 0);
    aldo.characterEmotionPatternImageId = {10, 11, 12, 13}; // ids only compared, never drawn
    w.member("Mira", 1, 0);
    // The 60 EXP go in steps of one and level 2 needs 50: Tobin gets there after 40 steps, Aldo
    // and Mira ten steps later. The span of 1000 behind it keeps a second level out of reach.
    w.member("Tobin", 1, 10);
    w.start(60);
    w.updatesUntil(RState::AddExp);
    EXPECT_EQ(w.updatesUntil(RState::LevelUpWindowOpen), 40) << "Tobin first, after 40 steps of 1";
    EXPECT_EQ(w.viewer.levelUpSounds, 1);
    // Tobin's windows grow, show for 120 frames and shrink; then 10 more steps.
    EXPECT_EQ(w.updatesUntil(RState::LevelUp), 15);
    EXPECT_EQ(w.updatesUntil(RState::LevelUpWindowClose), 120);
    EXPECT_EQ(w.updatesUntil(RState::AddExp), 15);
    EXPECT_EQ(w.updatesUntil(RState::LevelUpWindowOpen), 10);
    EXPECT_EQ(w.viewer.levelUpSounds, 2) << "Aldo and Mira together, one sound";
    const auto& d = w.viewer.characterLevelUpData;
    EXPECT_TRUE(d[0].onLevelUpEffect && d[1].onLevelUpEffect);
    EXPECT_FALSE(d[2].onLevelUpEffect);
    EXPECT_FALSE(d[0].onLevelUpText) << "the texts come once the windows have grown";
    EXPECT_EQ(aldo.characterImageId, 11) << "a smile";
    EXPECT_EQ(w.updatesUntil(RState::LevelUp), 15);
    EXPECT_TRUE(d[0].onLevelUpText && d[1].onLevelUpText);
    w.host.decide = true;
    w.viewer.Update();
    EXPECT_EQ(w.viewer.resultState, RState::LevelUpWindowClose) << "decide closes them early";
    w.host.decide = false;
    EXPECT_EQ(w.updatesUntil(RState::AddExp), 15);
    EXPECT_FALSE(d[0].onLevelUpEffect);
}

TEST(ResultViewerFlow, LearnedSkillsAreAnnouncedOnceAtTheLowerLevelAndRepeatsOfOneLevelTwice) {
    ResultWorld w;
    // With 10 EXP to each level, the 40 EXP give levels 2, 3, 4 and 5. The loop below reads the
    // windows of the first three.
    const auto table = evenTable(10, 10);
    w.viewer.expTable = &table;
    Common::Rom::Skill* fire = w.skill("Fire");
    Common::Rom::Skill* ice = w.skill("Ice");
    Common::Rom::Skill* heal = w.skill("Heal");
    const Common::Guid missing = Common::Guid::NewGuid();
    w.member("Aldo", 1, 0);
    auto& learns = w.heroRecords[0]->skillLearnLevelsList;
    // Level 2 announces Fire, while the id the catalog lacks yields no name. Ice stands twice at
    // level 3 and is named twice, as a repeat within one level is not held back. Fire at level 4
    // has been shown before, so that list is empty. Heal at level 1 belongs to the starting level
    // and does not come up.
    learns = {{fire->guId, 2}, {missing, 2}, {ice->guId, 3}, {ice->guId, 3}, {fire->guId, 4}, {heal->guId, 1}};
    w.start(40);
    w.updatesUntil(RState::AddExp);
    std::vector<std::vector<std::string>> announced;
    for (int level = 2; level <= 4; ++level) {
        ASSERT_GT(w.updatesUntil(RState::LevelUpWindowOpen), 0);
        // Copied while this level's window opens, because the next level-up puts its own names in
        // the list.
        announced.push_back(w.viewer.characterLevelUpData[0].learnSkills);
        w.updatesUntil(RState::AddExp);
    }
    const std::vector<std::vector<std::string>> expected{{"Fire"}, {"Ice", "Ice"}, {}};
    EXPECT_EQ(announced, expected);
    EXPECT_TRUE(w.viewer.characterLevelUpData[0].displayedSkills.contains(missing))
        << "a skill the catalog lacks counts as announced";
}

TEST(ResultViewerFlow, SevenDropsShowSixRowsAndTheButtonThenTheSeventhOnPageTwoTenUpdatesAfterDecide) {
    ResultWorld w;
    w.member("Aldo", 1, 0);
    // Seven kinds against six rows a page leave one for the second page. The repeat of Gem 0 added
    // below makes eight drops but changes a count, not the number of rows.
    std::vector<Common::Rom::Item*> drops = w.items("Gem", 7);
    drops.push_back(drops[0]); // a repeat counts, it is no new row
    w.start(0, 0, drops);
    w.updatesUntil(RState::Item);
    EXPECT_EQ(w.updatesUntil(RState::ItemNextPage), 10);
    EXPECT_TRUE(w.viewer.hasInfo(RInfo::NextButton));
    EXPECT_EQ(w.party.GetItemNum(drops[0]->guId), 2);
    EXPECT_EQ(w.party.GetItemNum(drops[5]->guId), 1);
    EXPECT_EQ(w.party.GetItemNum(drops[6]->guId), 0) << "not before its page";
    auto texts = w.drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Gem 0 \u00d72"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Gem 5"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Gem 6"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Next"), texts.end());

    // Five times the ten updates of a reveal, so a page that turned by itself would show here.
    w.updates(50);
    EXPECT_EQ(w.viewer.resultState, RState::ItemNextPage) << "it waits for the player";
    w.host.decide = true;
    w.viewer.Update();
    w.host.decide = false;
    EXPECT_EQ(w.viewer.resultState, RState::Item);
    EXPECT_EQ(w.viewer.itemPageCount, 2);
    EXPECT_FALSE(w.viewer.hasInfo(RInfo::NextButton));
    texts = w.drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Gem 6"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Gem 5"), texts.end());
    // The page turns at once and Gem 6 is already drawn, but it enters the party when these ten
    // updates have passed.
    EXPECT_EQ(w.updatesUntil(RState::AddExp), 10);
    EXPECT_EQ(w.party.GetItemNum(drops[6]->guId), 1);
}

TEST(ResultViewerFlow, AFullInventoryTakesHeldItemsAndHandsANewOneToTheDiscardFlowWhileTheWindowDims) {
    ResultWorld w;
    w.member("Aldo", 1, 0);
    Common::Rom::Item* herb = w.item("Herb");
    Common::Rom::Item* gem = w.item("Gem");
    Common::Rom::Item* bell = w.item("Bell");
    // One slot, taken by the three herbs. The dropped herb joins that stack. The gem would need a
    // slot of its own and goes to the discard flow as one item with a count of 2, and the bell has
    // its turn after that.
    w.party.inventoryMax = 1;
    w.party.SetItemNum(herb->guId, 3);
    w.start(0, 0, {herb, gem, gem, bell});
    w.updatesUntil(RState::Item);
    EXPECT_EQ(w.updatesUntil(RState::InventoryMax), 10);
    EXPECT_EQ(w.party.GetItemNum(herb->guId), 4) << "a held item goes in though the inventory is full";
    EXPECT_TRUE(w.field.trashShown);
    EXPECT_EQ(w.field.trashItem, gem->guId);
    EXPECT_EQ(w.field.trashNum, 2);
    EXPECT_EQ(w.party.GetItemNum(gem->guId), 0) << "the discard flow decides";

    float alpha = 1;
    // The alpha falls to nine tenths on each update. It is about 0.254 after 13 of them and would
    // pass below 0.25 on the 14th, so 20 updates are enough to reach the floor.
    for (int i = 0; i < 20; ++i) {
        w.viewer.Update();
        alpha = std::max(0.25f, alpha * 0.9f);
    }
    EXPECT_FLOAT_EQ(w.viewer.alphaForProcessDropItem, 0.25f);
    EXPECT_FLOAT_EQ(alpha, 0.25f);
    // Clearing the flag tells the viewer that the discard flow is done. It notices on its next
    // update and goes back to Item.
    w.field.trashShown = false;
    w.viewer.Update();
    EXPECT_EQ(w.viewer.resultState, RState::Item);
    EXPECT_FLOAT_EQ(w.viewer.alphaForProcessDropItem, 1 - 0.9f * 0.75f) << "10 % of the gap closes";
    EXPECT_EQ(w.updatesUntil(RState::InventoryMax), 10);
    EXPECT_EQ(w.field.trashItem, bell->guId) << "the next item 10 updates later";
    w.field.trashShown = false;
    // One update to leave the discard wait and ten for the reveal. The bell took ten above because
    // that first update had been made separately.
    EXPECT_EQ(w.updatesUntil(RState::AddExp), 11);
}

TEST(ResultViewerFlow, NewItemsAreThoseThePartyNeverHadAndTheirMarkBlinksFromThirtyFramesIntoTheWait) {
    ResultWorld w;
    w.member("Aldo", 1, 0);
    Common::Rom::Item* herb = w.item("Herb");
    Common::Rom::Item* gem = w.item("Gem");
    // The dictionary entry is what makes the herb known. In the table below, true stands for an
    // item that is new to the party.
    w.party.AddItemToDict(herb->guId, 1);
    w.start(0, 0, {herb, gem});
    EXPECT_FALSE(*w.viewer.dropItemFirstGetTable.find(herb));
    EXPECT_TRUE(*w.viewer.dropItemFirstGetTable.find(gem));
    w.updatesUntil(RState::End);
    EXPECT_FALSE(w.viewer.isItemNewIconVisible);
    w.updates(29);
    EXPECT_FALSE(w.viewer.isItemNewIconVisible);
    w.viewer.Update();
    EXPECT_TRUE(w.viewer.isItemNewIconVisible);
}

TEST(ResultViewerFlow, APressStrictlyInsideTheButtonClosesAtTheEndAndTurnsThePageBefore) {
    ResultWorld w;
    w.member("Aldo", 1, 0);
    std::vector<Common::Rom::Item*> drops = w.items("Gem", 7);
    w.start(0, 0, drops);
    w.updatesUntil(RState::ItemNextPage);
    // The right edge lies at 340 + 280 = 620 and the bottom at 435 + 44 = 479. So 341 and 619 are
    // inside, 340 and 620 are on an edge and do not count, and a y of 478.9 just fits.
    const BrisalMath::Rectangle button = w.viewer.buttonRectangle();
    EXPECT_EQ(button.x, 340);
    EXPECT_EQ(button.y, 435);
    EXPECT_EQ(button.width, 280);
    EXPECT_EQ(button.height, 44);
    w.pressAt(340, 450);
    EXPECT_EQ(w.viewer.resultState, RState::ItemNextPage) << "on the edge is not inside";
    w.pressAt(341, 450);
    EXPECT_EQ(w.viewer.resultState, RState::Item) << "a press inside turns the page as decide does";
    EXPECT_FALSE(w.viewer.clickedCloseButton);

    w.updatesUntil(RState::End);
    w.pressAt(619, 478.9f);
    EXPECT_TRUE(w.viewer.clickedCloseButton);
    // Reading the request also clears it, so one press cannot be acted on twice.
    EXPECT_TRUE(w.viewer.takeCloseRequest());
    EXPECT_FALSE(w.viewer.clickedCloseButton) << "taken once";
    w.pressAt(620, 460);
    EXPECT_FALSE(w.viewer.clickedCloseButton);
    w.host.twoD = false;
    w.pressAt(480, 460);
    EXPECT_FALSE(w.viewer.clickedCloseButton) << "the 3D layout has no button";

    // The battle closes the ended screen on the press as on decide.
    w.host.twoD = true;
    w.manager.resultViewer = &w.viewer;
    w.manager.ChangeBattleState(BattleSequenceManager::BattleState::Result);
    // An update without a press leaves the result at Standby. The press after it brings the Win,
    // and the manager takes the request from the viewer as it closes.
    w.manager.UpdateBattleState();
    EXPECT_EQ(w.manager.BattleResult, BattleSequenceManager::BattleResultState::Standby);
    w.pressAt(480, 460);
    w.manager.UpdateBattleState();
    EXPECT_EQ(w.manager.BattleResult, BattleSequenceManager::BattleResultState::Win);
    EXPECT_FALSE(w.viewer.clickedCloseButton);
}

TEST(ResultViewerFlow, TheGaugeReadsTheTableWithinBoundsAndStaysBetweenEmptyAndFull) {
    const Common::GameData::ExpTable& real = Common::GameData::Party::expTable;
    // In the first row level 2 runs from 300 to 600, and 400 EXP is 100 of 300 into it, 0.333 cut
    // to 0.33. The flat and the falling table give a span of 0 or less, which must not become a
    // divisor. Level -7 is read as level 1, where 50 of 100 EXP is 0.5.
    const struct {
        const char* name;
        Common::GameData::ExpTable table;
        int level, exp;
        float gauge;
    } rows[] = {
        {"a third of the span, in hundredths", evenTable(300, 300), 2, 400, 0.33f},
        {"empty at the level's start", real, 3, real[2][1], 0.0f},
        {"a flat table has no span: full", evenTable(300, 0), 4, 900, 1.0f},
        {"a falling table: full", evenTable(3000, -10), 4, 900, 1.0f},
        {"EXP below the level's start: empty", real, 10, 0, 0.0f},
        {"EXP beyond the level: full", real, 2, real[2][50], 1.0f},
        {"at the maximum level: full", real, 99, 0, 1.0f},
        {"a level beyond the table: full", real, 250, 0, 1.0f},
        {"a level below 1 reads the first column", evenTable(100, 100), -7, 50, 0.5f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ResultWorld w;
        w.viewer.expTable = &row.table;
        w.member("Aldo", 1, row.exp);
        w.heroStates[0]->level = row.level; // as a damaged save could hold it
        w.start(0);
        w.viewer.Update();
        EXPECT_FLOAT_EQ(w.viewer.characterLevelUpData[0].resultStatus.GaugeParcent, row.gauge);
    }
}

} // namespace
} // namespace Morva::Test

namespace Morva::Test {
namespace {

TEST(ResultViewerFlow, EachBattleReleasesItsIconSheetsAtItsEndAndItsSkinsAtTheNextStart) {
    ResultWorld w;
    w.member("Aldo", 1, 0);
    Common::Rom::Item* gem = w.item("Gem");
    w.start(0, 0, {gem, gem});
    const int sheet = *w.viewer.itemIconTable.find(gem);
    const int mark = w.viewer.systemIconImageId;
    ASSERT_GE(sheet, 0);
    ASSERT_GE(mark, 0);
    EXPECT_EQ(Graphics::GetRefCount(sheet), 2) << "the item's sheet and the new-item mark's, one image";
    const int skin = w.viewer.resultWindowDrawer.WindowImageID();
    const int skinCount = Graphics::GetRefCount(skin);
    w.viewer.ReleaseResourceData();
    EXPECT_EQ(Graphics::GetRefCount(sheet), 0);
    EXPECT_EQ(w.viewer.systemIconImageId, -1);
    EXPECT_TRUE(w.viewer.itemIconTable.empty());
    // A second release finds no icon sheets left to give back, and it must not touch the skins'
    // references either.
    w.viewer.ReleaseResourceData();
    EXPECT_EQ(Graphics::GetRefCount(skin), skinCount) << "the skins stay until the next battle";
    // Each start gives back the skins of the battle before and loads its own. If they were kept,
    // the count compared below would grow with each of the three rounds.
    for (int battle = 0; battle < 3; ++battle) {
        w.start(0, 0, {gem});
        w.viewer.ReleaseResourceData();
    }
    EXPECT_EQ(Graphics::GetRefCount(w.viewer.resultWindowDrawer.WindowImageID()), skinCount)
        << "one battle's skins at a time";
}

} // namespace
} // namespace Morva::Test
