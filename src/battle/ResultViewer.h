#pragma once
// The result screen after a won battle: a window that opens, reveals the EXP total, the money
// and the dropped items one after another, adds the drops to the party's inventory (handing an
// item that does not fit to the field's discard flow), counts the EXP up into each member's bar
// with level-up and learned-skill windows, and waits in its last state until the battle closes
// it. Two layouts run the same state machine: the 2D one (a centred window over the heroes'
// panels) and the 3D one (a full-screen picture with texts at fixed places).
//
// The screen adds the drops to the party itself; it changes no hero's level, EXP or skills and
// not the money: the field applies the battle's totals afterwards. The level-ups shown are
// computed from the experience table for display only.
//
// One screen lives as long as its battle manager. Main thread only.
//
// Sections: states and flags; per-member data; life; per battle; per frame; the battle's
// services; drawing; fields.
#include "battle/BattleViewerHooks.h"
#include "battle/ResultStatusWindowDrawer.h"
#include "battle/TweenFloat.h"
#include "battle/TweenVector2.h"
#include "data/Guid.h"
#include "data/OrderedMap.h"
#include "data/gamedata/ExpTable.h"
#include "data/rom/Glossary.h"
#include "host/Blinker.h"
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class GameSettings;
class Item;
} // namespace Morva::Common::Rom
namespace Morva::Common::Resource {
class Window;
}

namespace Morva::Engine {

class BattlePlayerData;
class BattleSequenceManager;
class FieldSeam;
class GameMain;

class ResultViewer : public BattleResultHooks {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;
    using Players = BattleViewerHooks::Players;
    using ExpTable = Common::GameData::ExpTable;

    // ---- States and flags ----

    enum class ResultState : std::int32_t {
        StartWait = 0,
        WindowOpen = 1,
        Exp = 2,
        Money = 3,
        Item = 4,
        InventoryMax = 5,
        ItemNextPage = 6,
        AddExp = 7,
        LevelUpWindowOpen = 8,
        LevelUp = 9,
        LearnSkill = 10,
        LevelUpWindowClose = 11,
        End = 12
    };

    // Which parts of the result window are shown (a set of flags).
    enum class ResultWindowInfo : std::int32_t {
        None = 0,
        Title = 1,
        Exp = 2,
        Money = 4,
        Item = 8,
        NextButton = 16,
        CloseButton = 32
    };

    // ---- Per-member data ----

    // One party member's count on this screen. The derived values read the experience table
    // within its bounds (a level outside 1 .. 99 uses the nearest column).
    struct CharacterLevelUpData {
        BattlePlayerData* player = nullptr;
        ResultStatusWindowDrawer::StatusData resultStatus;
        std::int32_t startLevel = 1;
        std::int32_t upLevel = 0;
        std::int32_t totalExp = 0;
        std::vector<std::string> learnSkills;
        std::set<Common::Guid> displayedSkills;
        bool onLevelUpEffect = false;
        bool onLevelUpText = false;
        // The row of the experience table (the hero's curve) and the table; not owned.
        int growthRate = 2;
        const ExpTable* expTable = nullptr;

        std::int32_t CurrentLevel() const { return startLevel + upLevel; }
        // Total EXP of the current level's start; 0 below level 2.
        std::int64_t CurrentLevelNeedTotalExp() const;
        // The EXP span of the current level.
        std::int64_t NextLevelNeedExp() const;
        std::int64_t CurrentExp() const { return std::int64_t(totalExp) - CurrentLevelNeedTotalExp(); }
        bool IsLevelMax() const;
        // Not knocked out (exactly DOWN) and below the maximum level.
        bool IsAddExp() const;
        // The gauge's fill: 1 at the maximum level or for a span of 0 or less, else the share of
        // the span in hundredths, held to 0 .. 1.
        float gaugeParcent() const;
    };

    // ---- Life ----

    // owner: the game (the level-up sound and the field; null for neither); battle: the manager
    // whose screen this is (its party, catalog, decide key and battle type; null for none). Not
    // owned.
    ResultViewer(GameMain* owner, BattleSequenceManager* battle);
    ~ResultViewer() override;

    // ---- Per battle ----

    // The skins, images and glossary texts of this battle; a missing window record or image
    // draws nothing. The catalog is not owned and may be null.
    void LoadResourceData(Common::Catalog* catalog) override;
    // Releases the icon sheets and pictures LoadResourceData and SetResultData loaded.
    void ReleaseResourceData() override;
    // The members, totals and drops, with the tally of items ever obtained read from the
    // battle's party (none: every item is new).
    void SetResultData(const Players& partyPlayer, int exp, int money,
                       const std::vector<Common::Rom::Item*>& items) override;
    void SetResultData(const Players& partyPlayer, int exp, int money,
                       const std::vector<Common::Rom::Item*>& items,
                       const Common::OrderedMap<Common::Guid, std::int32_t>* itemDictonary);
    // The window starts growing; its contents are hidden until it is open.
    void Start() override;

    // ---- Per frame ----

    void Update() override;
    void Draw() override;
    bool IsEnd() const override { return resultState == ResultState::End; }
    // A press on the close button since the last call; clears it.
    bool takeCloseRequest() override;
    void ChangeResultState(ResultState nextResultState);

    // ---- The battle's services ----

    // The decide key newly pressed (the battle's host, else the input facade).
    bool isDecideTriggered();
    // The 2D layout (the battle's host; 2D without one).
    bool isBattle2D();
    // The field whose discard flow takes an item that does not fit: `field` when set, else the
    // game's field scene; null for none (the item is then left out).
    FieldSeam* fieldSeam();
    // The level-up sound, once.
    virtual void playLevelUpSound();

    // ---- Drawing ----

    void DrawFor2D();
    void DrawFor3D();
    // The result window's top-left for its current size.
    Vector2 resultWindowPosition() const;
    // The button's place on the canvas in the 2D layout.
    BrisalMath::Rectangle buttonRectangle() const;
    bool hasInfo(ResultWindowInfo flag) const;
    // Adds the flag; an absent set stays absent.
    void addInfo(ResultWindowInfo flag);
    void removeInfo(ResultWindowInfo flag);
    // The distinct dropped items, in order of first drop.
    int dropItemKinds() const { return static_cast<int>(dropItemCountTable.size()); }

    // ---- Fields ----

    GameMain* owner;
    Common::Catalog* catalog = nullptr;
    ResultState resultState = ResultState::StartWait;
    std::optional<ResultWindowInfo> resultWindowInfo;
    WindowDrawer resultWindowDrawer, resultButtonDrawer, resultCursolDrawer;
    std::unique_ptr<ResultStatusWindowDrawer> resultStatusWindowDrawer;
    TextDrawer textDrawer{1};
    float resultFrameCount = 0;
    Common::Rom::GameSettings* gameSettings = nullptr;
    std::int32_t systemIconImageId = -1;
    std::int32_t result3dImageId = -1;
    Common::OrderedMap<Common::Rom::Item*, std::int32_t> itemIconTable;
    WindowDrawer levelupWindowDrawer, learnSkillWindowDrawer;
    std::int32_t exp = 0;
    std::int32_t money = 0;
    Common::OrderedMap<Common::Rom::Item*, std::int32_t> dropItemCountTable;
    Common::OrderedMap<Common::Rom::Item*, bool> dropItemFirstGetTable;
    std::vector<CharacterLevelUpData> characterLevelUpData;
    std::int32_t countupExp = 0;
    std::int32_t itemPageCount = 1;
    std::int32_t processedDropItemIndex = 0;
    float alphaForProcessDropItem = 1;
    TweenVector2 resultWindowSizeTweener;
    TweenFloat levelupWindowSizeTweener;
    std::vector<Vector2> resultStatusDrawPosition;
    std::vector<Vector2> resultStatusWindowSize;
    float itemNewIconAnimationFrameCount = 0;
    bool isItemNewIconVisible = false;
    Blinker cursolColor;
    Vector2 ResultWindowSize{560, 440};
    std::int32_t ItemPageDisplayCount = 6;
    bool clickedCloseButton = false;

    // Our own: the manager, the field when another than the game's, and the experience table
    // (the party's unless set); none owned.
    BattleSequenceManager* battle;
    FieldSeam* field = nullptr;
    const ExpTable* expTable;

private:
    // The steps of the states, one each.
    void updateWindowOpen();
    void updateItem();
    void updateInventoryMax();
    void updateItemNextPage();
    void updateAddExp();
    void updateLevelUpWindowOpen();
    void updateLevelUp();
    void updateLevelUpWindowClose();
    void updateEnd();
    // Adds the drops of the page; the discard flow for one that does not fit.
    void addDropItems();
    // One step of the EXP count; true when a member gained a level.
    bool countUpExp();
    void gainLevel(CharacterLevelUpData& data);
    void advanceNewItemBlink();
    // A press of the primary pointer strictly inside the button.
    bool buttonPressed() const;
    // The level-up and learned-skill windows of a member standing on L.
    void drawLevelUpWindows(const CharacterLevelUpData& data, Vector2 L, float v) const;
    // The item entry at P: icon, new-item mark, name with its count.
    void drawItemEntry(Common::Rom::Item* item, std::int32_t count, Vector2 P, ColorValue T) const;
    // The window skin of that name with its image loaded; none when the catalog lacks it.
    WindowDrawer skinNamed(const std::string& name);
    // The glossary text (empty without settings).
    std::string glossary(std::string Common::Rom::Glossary::*text) const;

    // The skins' own records and every image loaded for the skins (released at the next load).
    std::vector<std::unique_ptr<Common::Resource::Window>> ownSkins;
    std::vector<int> skinImages;
};

} // namespace Morva::Engine
