// Runs the result screen on arbitrary bytes for a bounded number of updates: any EXP and money
// (negative and at the 32-bit limits), members at any level (outside 1 .. 99 too), with any EXP,
// ailments and learned-skill lists (GUIDs that name nothing among them), or without a hero at
// all; any experience table (flat, falling, overflowing); any drops (repeats, items without an
// icon sheet) into an inventory of any limit; the discard flow opening and closing at any time;
// decide and presses anywhere; either layout. Every few updates the screen is drawn.
#include "battle/BattlePlayerData.h"
#include "battle/BattleSequenceManager.h"
#include "battle/ResultViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Icon.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Touch.h"
#include "platform/Log.h"
#include "platform/Overlay.h"
#include "script/FakeScriptContext.h"

#include "FuzzRecords.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace Morva;
using Fuzz::small;
using Fuzz::add;
using Common::Guid;
namespace Rom = Common::Rom;
using Engine::Input;

// At 1/60 of a second an update this is 100 seconds of screen time. Reaching the limit is not
// reported as a failure; the loop just ends.
constexpr int kMaxUpdates = 6000;

// Answers the battle's questions from plain fields: decide is rewritten before every update, twoD
// is chosen once for each input.
struct FuzzHost : Engine::BattleHost {
    bool isDecideTriggered() override { return decide; }
    bool isBattle2D() override { return twoD; }
    bool decide = false;
    bool twoD = true;
};

// Three of the four branches favour values where arithmetic tends to break: within 3 of either
// 32-bit limit, or in a small range around zero. A draw of 2 in the first branch gives 2147483645.
// The last branch may give any value.
std::int32_t anyInt(FuzzedDataProvider& in) {
    switch (small(in, 0, 3)) {
    case 0:
        return std::numeric_limits<std::int32_t>::max() - small(in, 0, 3);
    case 1:
        return std::numeric_limits<std::int32_t>::min() + small(in, 0, 3);
    case 2:
        return small(in, -200, 5000);
    default:
        return in.ConsumeIntegral<std::int32_t>();
    }
}

// Each row a line from any start by any step (wrapping at 32 bits), with a few entries replaced.
Common::GameData::ExpTable anyTable(FuzzedDataProvider& in) {
    if (in.ConsumeBool()) return Common::GameData::Party::expTable;
    Common::GameData::ExpTable t{};
    for (auto& row : t) {
        // The line is computed in 64 bits and cut to 32 only when stored, so the sum itself can't
        // overflow: start 2147483647 with step 1 gives 2147483648 at k = 1, stored as -2147483648.
        const std::int64_t start = anyInt(in), step = small(in, -100000, 100000);
        for (std::size_t k = 0; k < row.size(); ++k)
            row[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(start + step * std::int64_t(k)));
    }
    // The bounds 4 and 98 are the last row and column this may write; they must follow the table
    // if its size changes.
    for (int n = small(in, 0, 8); n > 0; --n)
        t[static_cast<std::size_t>(small(in, 0, 4))][static_cast<std::size_t>(small(in, 0, 98))] = anyInt(in);
    return t;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Platform::Log::setEnabled(false);
    Engine::Graphics::Initialize("", false, false);
    Input::Initialize(nullptr);
    Engine::FrameStep::setElapsed(1.0f / 60.0f);
    return 0;
}

// Builds the records, the party and the members, then drives the viewer. The viewer and the
// members are given raw pointers to these locals, so all of them have to stay alive until the
// viewer has released its resources.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Common::Catalog catalog;
    Rom::GameSettings* settings = catalog.getGameSettings();
    settings->glossary.battle_levelup = "Level up!";
    settings->glossary.battle_result = "Result";

    std::vector<Guid> skills;
    // The count is drawn once, as the loop's start value; a draw in the condition would be
    // repeated on every pass.
    for (int i = small(in, 0, 3); i > 0; --i) {
        auto s = std::make_unique<Rom::Skill>();
        s->name = in.ConsumeBool() ? "a skill with a name long enough to take two lines or more" : "";
        skills.push_back(add(catalog, std::move(s))->guId);
    }
    // An index equal to the list's size gives a GUID that names nothing. With an empty list the
    // only index is 0, so the result is always such a GUID.
    auto pick = [&](const std::vector<Guid>& among) {
        const int i = small(in, 0, static_cast<int>(among.size()));
        return i < static_cast<int>(among.size()) ? among[static_cast<std::size_t>(i)] : Guid::NewGuid();
    };
    auto sheet = std::make_unique<Common::Resource::Icon>();
    sheet->path = "res/icon/none.png";
    const Guid sheetGuid = add(catalog, std::move(sheet))->guId;
    if (in.ConsumeBool()) settings->newItemIcon = {sheetGuid, in.ConsumeIntegral<std::uint8_t>(), 0};

    Common::GameData::Party party(catalog);
    // The limit may be negative or zero, and at most 6 against up to 16 kinds of item, so a full
    // inventory comes up often.
    party.inventoryMax = small(in, -2, 6);
    std::vector<Rom::Item*> kinds;
    for (int i = small(in, 0, 16); i > 0; --i) {
        auto item = std::make_unique<Rom::Item>();
        item->name = "item";
        item->maxNum = small(in, -1, 120);
        item->icon = {in.ConsumeBool() ? sheetGuid : Guid::NewGuid(), in.ConsumeIntegral<std::uint8_t>(), 0};
        Rom::Item* raw = add(catalog, std::move(item));
        kinds.push_back(raw);
        // The amount is drawn without regard to maxNum, so 120 of an item with a maximum of 1 may
        // be asked for.
        if (in.ConsumeBool()) party.AddItem(raw->guId, small(in, 0, 120));
    }
    std::vector<Rom::Item*> drops;
    // Without any kinds the upper bound would be -1, below the lower one, so the loop is skipped.
    // Drops point at catalog items and may repeat.
    for (int i = small(in, 0, 40); i > 0 && !kinds.empty(); --i)
        drops.push_back(kinds[static_cast<std::size_t>(small(in, 0, static_cast<int>(kinds.size()) - 1))]);

    const Common::GameData::ExpTable table = anyTable(in);
    // These three lists own what the raw pointers refer to. Holding each object by unique_ptr
    // keeps its address fixed while the lists grow.
    std::vector<std::unique_ptr<Rom::Hero>> records;
    std::vector<std::unique_ptr<Common::GameData::Hero>> heroes;
    std::vector<std::unique_ptr<Engine::BattlePlayerData>> members;
    for (int i = small(in, 0, 4); i > 0; --i) {
        auto& member = members.emplace_back(std::make_unique<Engine::BattlePlayerData>());
        member->Name = "member";
        member->Status = static_cast<Common::GameData::Hero::StatusAilments>(small(in, 0, 63));
        member->isCharacterImageReverse = in.ConsumeBool();
        member->statusWindowDrawPosition = {static_cast<float>(small(in, -200, 1200)),
                                            static_cast<float>(small(in, -200, 800))};
        if (!in.ConsumeBool()) continue; // a member without a hero
        auto& rom = records.emplace_back(std::make_unique<Rom::Hero>());
        // Runs from -3 to 8, while the table's rows are filled from index 0 to 4 above, so rates
        // without a row occur.
        rom->levelGrowthRate = small(in, -3, 8);
        for (int s = small(in, 0, 6); s > 0; --s)
            rom->skillLearnLevelsList.emplace_back(pick(skills), small(in, -2, 101));
        auto& hero = heroes.emplace_back(std::make_unique<Common::GameData::Hero>());
        hero->rom = rom.get();
        // About one time in four the level is any integer; otherwise it stays near the usual
        // range, from -2 to 101. The EXP below is drawn separately and need not fit the level.
        hero->level = small(in, 0, 3) == 0 ? anyInt(in) : small(in, -2, 101);
        hero->exp = anyInt(in);
        member->player = hero.get();
    }

    Engine::BattleSequenceManager manager(&catalog, &party);
    FuzzHost host;
    host.twoD = in.ConsumeBool();
    manager.host = &host;
    Morva::Test::FakeScriptContext field;
    Engine::ResultViewer viewer(nullptr, &manager);
    viewer.field = &field;
    viewer.expTable = &table;
    viewer.LoadResourceData(&catalog);
    Engine::BattleViewerHooks::Players players;
    for (auto& m : members)
        players.push_back(m.get());
    viewer.SetResultData(players, anyInt(in), anyInt(in), drops);
    viewer.Start();

    bool pressing = false;
    float pressX = 0, pressY = 0;
    // The reader captures the three locals by reference, so it must be removed before they go out
    // of scope; the reset at the end does that. Only index 0 ever gives a point, which makes one
    // finger.
    BrisalIO::Touch::setPointReader([&](int index) -> BrisalIO::Touch::PointPtr {
        if (!pressing || index != 0) return nullptr;
        auto point = std::make_shared<BrisalIO::Touch::Point>();
        point->Pos = BrisalMath::Vector2(pressX, pressY);
        return point;
    });
    for (int i = 0; i < kMaxUpdates && !viewer.IsEnd(); ++i) {
        // One byte an update while they last; then decide every update, so the count finishes.
        const std::uint8_t keys = in.remaining_bytes() > 0 ? in.ConsumeIntegral<std::uint8_t>() : 1;
        // Bit 0 is decide, bit 1 closes the discard flow, bit 2 is the press, and the upper five
        // bits place the pointer. 45 (binary 00101101) decides and presses at x = 200 + 5 * 18 =
        // 290, y = 300 + 5 * 6 = 330.
        host.decide = keys & 1;
        if (keys & 2) field.trashShown = false;
        const bool press = keys & 4;
        pressX = static_cast<float>(200 + (keys >> 3) * 18);
        pressY = static_cast<float>(300 + (keys >> 3) * 6);
        // The input step only when the pointer goes down or up: it is the costly part.
        if (press != pressing) {
            // Set before the input step, which learns of the press through the reader above.
            pressing = press;
            Input::Update();
        }
        viewer.Update();
        // Once the bytes are gone, keys stays 1 and bit 1 can no longer close the discard flow. It
        // is closed here instead, so that the screen doesn't wait in this state until the update
        // limit.
        if (viewer.resultState == Engine::ResultViewer::ResultState::InventoryMax && in.remaining_bytes() == 0)
            field.trashShown = false;
        // Draws at updates 0, 97, 194 and so on, and once more when the screen has ended. The
        // queued sprites are flushed into a queue that is thrown away.
        if (i % 97 == 0 || viewer.IsEnd()) {
            viewer.Draw();
            Platform::OverlayQueue flushed;
            BrisalGfx::SpriteBatch::DrawAll(flushed, 960, 540);
        }
    }
    // Reached both when the viewer has ended and when the update limit stopped it, so closing and
    // releasing are tried from unfinished states too.
    viewer.takeCloseRequest();
    viewer.ReleaseResourceData();
    BrisalIO::Touch::reset();
    // Input is shared by all inputs. One more step after the reset lets it see the pointer gone,
    // so a press still held here doesn't carry over to the next input.
    Input::Update();
    return 0;
}
