// The pause menu's part of the demo game: its items and skills do what their names say on the
// field, every hero has a portrait, the menu's texts are set and its fixed pictures are packaged
// in the cell layouts the screens address.
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/resource/Face.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "game/Boot.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Morva::Host {
namespace {

namespace Rom = Common::Rom;
namespace Res = Common::Resource;

// Checks the data behind the pause menu in a freshly booted demo database. The tests look up items
// by name, count the skills usable on the field, follow heroes to their portraits and compare
// texts and picture sizes with fixed expectations. Two helpers carry the work: item finds a record
// and reports a missing one, and picture reads and decodes a packaged image. Both need the boot
// done in SetUp.
const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";

class DemoMenuContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kDemo + "/assets"));
        catalog = bootDatabase({kDemo, std::nullopt});
        ASSERT_NE(catalog, nullptr);
    }
    // Returns the first item with that name, so a later duplicate would go unseen. A missing name
    // is reported here and gives null, which the caller has to check before using it.
    Rom::Item* item(const std::string& name) {
        for (Rom::Item* i : catalog->getFilteredItemList<Rom::Item>())
            if (i->name == name) return i;
        ADD_FAILURE() << "no item " << name;
        return nullptr;
    }
    // The packaged picture at that path, decoded; none when it is missing.
    static std::optional<Platform::Image> picture(const std::string& path) {
        // Reading and decoding both stand inside the try, so an exception from either one gives no
        // picture and the caller's ASSERT_TRUE stops the test.
        try {
            const Common::MemoryStream bytes = Common::Util::getFileStream(path);
            return Platform::Image::decode(bytes.bytes());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    std::unique_ptr<Common::Catalog> catalog;
};

TEST_F(DemoMenuContentTest, TheItemsCoverEveryKindTheMenuShowsEachWithAnIcon) {
    using T = Rom::ItemType;
    struct Case {
        const char* name;
        T type;
    };
    // SCOPED_TRACE adds the item's name to a failure, as the checks inside are the same for each
    // row.
    for (const Case& c :
         {Case{"Potion", T::EXPENDABLE}, Case{"Revival leaf", T::EXPENDABLE},
          Case{"Power seed", T::EXPENDABLE}, Case{"Antidote", T::EXPENDABLE},
          Case{"Healing chime", T::EXPENDABLE_WITH_SKILL}, Case{"Flame blade", T::WEAPON},
          Case{"Wooden shield", T::SHIELD}, Case{"Leather cap", T::HEAD}, Case{"Chain mail", T::ARMOR},
          Case{"Silver ring", T::ACCESSORY}, Case{"Old letter", T::NO_EFFECT}}) {
        SCOPED_TRACE(c.name);
        const Rom::Item* i = item(c.name);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->type, c.type);
        EXPECT_NE(catalog->getItemFromGuid<Res::Icon>(i->icon.guId), nullptr);
    }
    // The loop above has already ended the test if one of these names is missing, so item() does
    // not give null from here on.
    EXPECT_EQ(item("Potion")->expendable->hitpoint, 50);
    EXPECT_TRUE(item("Revival leaf")->expendable->recoveryDown);
    EXPECT_EQ(item("Revival leaf")->expendable->hitpointPercent, 50);
    EXPECT_GT(item("Power seed")->expendable->power, 0);
    EXPECT_TRUE(item("Antidote")->expendable->recoveryPoison);
    // The chime has no healing values checked on the item itself: it carries a skill by GUID, and
    // the target is read from that skill.
    const auto* carried =
        catalog->getItemFromGuid<Rom::Skill>(item("Healing chime")->expendableWithSkill->skill);
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->option.target, Rom::TargetType::PARTY_ALL);
    EXPECT_GT(item("Flame blade")->weapon->attribute, 0);
    EXPECT_EQ(item("Old letter")->price, 0);
}

TEST_F(DemoMenuContentTest, TheHealingSkillsWorkOnTheFieldAndEveryHeroHasAPortrait) {
    int fieldSkills = 0;
    // Each skill adds 1 only if it is allowed on the field and also has an effect on friends. A
    // skill with just one of the two adds 0.
    for (const Rom::Skill* s : catalog->getFilteredItemList<Rom::Skill>())
        fieldSkills += s->option.availableInField && s->friendEffect != nullptr;
    EXPECT_EQ(fieldSkills, 3) << "heal, healing circle and revive";
    for (Rom::Hero* hero : catalog->getFilteredItemList<Rom::Hero>()) {
        SCOPED_TRACE(hero->name);
        auto* face = catalog->getItemFromGuid<Res::Face>(hero->face);
        ASSERT_NE(face, nullptr);
        // Decoding the picture shows more than a valid GUID would: the normal face must exist as a
        // file and have the portrait size.
        const auto portrait = picture(face->getFacePath(Res::Face::FaceType::FACE_NORMAL));
        ASSERT_TRUE(portrait);
        EXPECT_EQ(portrait->width(), 320);
        EXPECT_EQ(portrait->height(), 512);
    }
}

TEST_F(DemoMenuContentTest, TheMenusTextsAreSetAndItsPicturesHaveTheirCells) {
    const Rom::Glossary& g = catalog->getGameSettings()->glossary;
    // allTexts and allTextNames run in parallel: the same index gives a text's member pointer and
    // its name, so the two must keep the same order and length.
    for (size_t i = 0; i < std::size(Rom::Glossary::allTexts); ++i) {
        const std::string name = Rom::Glossary::allTextNames[i];
        // Texts of battle, shop, inn and game over are left out, as this test is about the menu. A
        // new text is required to be set unless its name is added here.
        if (name.starts_with("battle_") || name == "levelGrowthRate" || name == "shopCancel" ||
            name == "notEnoughMoney" || name == "tradeComplete" || name == "sellComplete" ||
            name == "innOK" || name == "innCancel" || name == "buy" || name == "sell" || name == "gameover")
            continue;
        EXPECT_FALSE((g.*Rom::Glossary::allTexts[i]).empty()) << name;
    }
    // The "battle_" prefix skipped this text in the loop, although the menu uses it, so it is
    // checked by itself.
    EXPECT_FALSE(g.battle_cancel.empty()) << "the return boxes' label";

    const std::string common = "assets/resources/samples/common/res/";
    struct Case {
        const char* file;
        int width, height;
    };
    // Sizes are written as columns and rows of 32-pixel cells where the picture is a grid: 8 * 32
    // by 2 * 32 is 256 by 64, room for sixteen icons. The arrows and page icons have sizes of
    // their own. Changing a layout means changing its row here.
    for (const Case& c :
         {Case{"system/equip_icons.png", 6 * 32, 32}, Case{"icon/icon_system.png", 8 * 32, 2 * 32},
          Case{"system/button_guide.png", 4 * 32, 4 * 32}, Case{"system/arrow_selected.png", 24, 32},
          Case{"system/arrow.png", 24, 32}, Case{"system/page_icons.png", 32, 16}}) {
        SCOPED_TRACE(c.file);
        const auto image = picture(common + c.file);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->width(), c.width);
        EXPECT_EQ(image->height(), c.height);
    }
}

} // namespace
} // namespace Morva::Host
