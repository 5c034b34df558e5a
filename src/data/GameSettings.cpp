/*
 * Reads and writes the game-wide settings record as one run of fields without names or tags, so a
 * value is known only by its position. Each load here has a save that walks the same fields in the
 * same order, and a change to one needs the same change in the other. GameSettings::load and save
 * drive the run, handing the title screen, cameras and export settings to chunks of their own. The
 * glossary groups go through tables of member pointers that both directions share. Loading also
 * links the title screen to its owner, which its two text getters rely on.
 */
#include "data/GameSettings.h"

#include "data/Exceptions.h"
#include "data/rom/StoredForms.h"

#include <array>
#include <charconv>
#include <span>

namespace Morva::Common::Rom {
namespace {

using G = Glossary;

// The glossary is stored in groups between the other fields, each in an order of its own.
constexpr G::Text kShopTexts[] = {&G::moneyName,      &G::innOK,         &G::innCancel,
                                  &G::notEnoughMoney, &G::buy,           &G::sell,
                                  &G::shopCancel,     &G::tradeComplete, &G::sellComplete};
// Stored between route and battleBgm. The place in the table is the place in the file: moving,
// adding or removing an entry makes existing files load their texts into the wrong fields from
// that point on.
constexpr G::Text kMenuTexts[] = {&G::battle_result,
                                  &G::saved,
                                  &G::askOverwrite,
                                  &G::askExitGame,
                                  &G::decide,
                                  &G::moveCursor,
                                  &G::changeCharacter,
                                  &G::changeSetting,
                                  &G::close,
                                  &G::dexterity,
                                  &G::skillCostStr,
                                  &G::noItem,
                                  &G::expendableItem,
                                  &G::weapon,
                                  &G::attackPower,
                                  &G::armor,
                                  &G::defense,
                                  &G::shield,
                                  &G::evasion,
                                  &G::head,
                                  &G::accessory,
                                  &G::holdNum,
                                  &G::item,
                                  &G::skill,
                                  &G::equipment,
                                  &G::status,
                                  &G::save,
                                  &G::exit,
                                  &G::use,
                                  &G::throwaway,
                                  &G::level,
                                  &G::hp,
                                  &G::mp,
                                  &G::ailments,
                                  &G::normal,
                                  &G::poison,
                                  &G::dead,
                                  &G::skillUser,
                                  &G::noSkill,
                                  &G::equipTarget,
                                  &G::removeItem,
                                  &G::nothing,
                                  &G::showStatus,
                                  &G::power,
                                  &G::vitarity,
                                  &G::magic,
                                  &G::speed,
                                  &G::exp,
                                  &G::nextLevel,
                                  &G::gameover};
// Stored between battleBgm and the block of GUIDs that begins with battleWinBgm.
constexpr G::Text kBattleTexts[] = {
    &G::battle_attacktarget, &G::battle_target,   &G::battle_wait,    &G::battle_sleep,
    &G::battle_paralysis,    &G::battle_critical, &G::battle_guard,   &G::battle_charge,
    &G::battle_attack,       &G::battle_skill,    &G::battle_item,    &G::battle_start,
    &G::battle_win,          &G::battle_lose,     &G::battle_escape,  &G::battle_get_money,
    &G::battle_get_item,     &G::battle_get_exp,  &G::battle_levelup, &G::battle_escape_command,
    &G::battle_cancel,       &G::battle_miss,     &G::battle_back};
// A group of its own because description is stored between these two texts and the configuration
// texts.
constexpr G::Text kAnswerTexts[] = {&G::yes, &G::no};
// Stored between description and dlcList. If bgm and se changed places here, for instance, an
// existing file would load each of the two labels into the other's field.
constexpr G::Text kConfigTexts[] = {&G::message_moment,
                                    &G::message_fast,
                                    &G::message_normal,
                                    &G::message_slow,
                                    &G::config_memory,
                                    &G::config_not_memory,
                                    &G::bgm,
                                    &G::se,
                                    &G::message_speed,
                                    &G::cursor_position,
                                    &G::restore_defaults,
                                    &G::config,
                                    &G::elementAttackPower};
// Stored between dlcList and subTitle.
constexpr G::Text kMoneyTexts[] = {&G::money, &G::playTime};
// Stored between subTitle and seEscape, apart from the other battle texts, so a new battle text
// cannot simply join whichever table looks closest.
constexpr G::Text kBattleStateTexts[] = {&G::battle_result_continue,
                                         &G::battle_poison,
                                         &G::battle_confusion,
                                         &G::battle_fascination,
                                         &G::battle_enemy_escape,
                                         &G::battle_recover_confusion,
                                         &G::battle_recover_dead,
                                         &G::battle_recover_fascination,
                                         &G::battle_recover_paralysis,
                                         &G::battle_recover_poison,
                                         &G::battle_recover_sleep,
                                         &G::battle_escape_failed,
                                         &G::battle_lv,
                                         &G::battle_exp};
// A table of one, so that the same two helpers serve it; its text lies between gameFont and the
// default cameras.
constexpr G::Text kSaveTexts[] = {&G::saveData};
// Stored after the reserved texts and before inventoryMax.
constexpr G::Text kInventoryTexts[] = {&G::inventoryFull, &G::inventoryWitchItemThrowAway,
                                       &G::inventoryAllOfStackThrowAway, &G::inventoryAbandonItem};
// Stored after the string variable names, with only the two volumes and the font flag behind it.
constexpr G::Text kLastTexts[] = {&G::inventoryFullRemoveEquip};

// Every text but levelGrowthRate is stored exactly once.
static_assert(std::size(kShopTexts) + std::size(kMenuTexts) + std::size(kBattleTexts) +
                  std::size(kAnswerTexts) + std::size(kConfigTexts) + std::size(kMoneyTexts) +
                  std::size(kBattleStateTexts) + std::size(kSaveTexts) + std::size(kInventoryTexts) +
                  std::size(kLastTexts) + 1 ==
              std::size(G::allTexts));

// The four texts after the text-entry sounds are reserved: read and dropped, written empty.
constexpr int kReservedTexts = 4;

// Fills the glossary members that the table points to, one stored text each. No count is stored,
// so the table's length alone decides how many texts are taken; an empty stored text replaces
// whatever the member held.
void readTexts(BinaryReader& r, Glossary& g, std::span<const G::Text> texts) {
    for (G::Text t : texts)
        g.*t = r.ReadString();
}

// The counterpart of readTexts. Given the same table it puts out the texts in the order they are
// read back, again without a count.
void writeTexts(BinaryWriter& w, const Glossary& g, std::span<const G::Text> texts) {
    for (G::Text t : texts)
        w.WriteString(g.*t);
}

// An Int32 count, then index and text per entry. An index outside the table would leave the
// stream inside the entry, so that everything after it would be misread: it refuses the rest.
template <std::size_t N> void readNames(BinaryReader& r, NameArray<N>& names, const char* what) {
    // A zero or negative count runs no turn of the loop and leaves the table empty.
    std::int32_t n = r.ReadInt32();
    // Emptied before the entries are read, so names from an earlier load do not survive, not even
    // when a bad index ends this one.
    names.clear();
    // The 5 is the least an entry can take: four bytes for the Int32 index and one for an empty
    // text. The count comes from the file, so it is checked against the stored data on each turn.
    for (std::int32_t i = 0; i < n && r.entryStored(n - i, 5); ++i) {
        std::int32_t index = r.ReadInt32();
        // The sign is tested before the cast, since -1 would turn into a huge unsigned value. For
        // the 1000 switch names, 999 is the last index accepted, and 1000 raises "switch name
        // index 1000 is outside 0..999".
        if (index < 0 || static_cast<std::size_t>(index) >= N)
            throw FormatError(std::string(what) + " index " + std::to_string(index) + " is outside 0.." +
                              std::to_string(N - 1));
        // An index stored twice keeps the later text, because set replaces an entry that is
        // already there.
        names.set(static_cast<std::size_t>(index), r.ReadString());
    }
}

// Only entries that are set are written, each with its index, so gaps cost nothing: names at 3 and
// 10 give the count 2, then 3 and its text, then 10 and its text. An entry set to an empty text
// still counts as set.
template <std::size_t N> void writeNames(BinaryWriter& w, const NameArray<N>& names) {
    w.WriteInt32(static_cast<std::int32_t>(names.entries().size()));
    for (const auto& [index, text] : names.entries()) {
        w.WriteInt32(index);
        w.WriteString(text);
    }
}

} // namespace

// ---- The title screen ----

GameSettings::TitleScreen::Color GameSettings::TitleScreen::convertFromOldColor(std::string_view text) {
    constexpr Color white{255, 255, 255, 255};
    // The length test comes first and guarantees that the six characters after "#" can be read
    // below.
    if (text.size() < 7 || text[0] != '#') return white;
    std::array<std::uint8_t, 3> rgb{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Exactly two hex digits (an unsigned value takes no sign).
        const char* at = text.data() + 1 + 2 * i;
        // For "#FF8000" the three turns read "FF", "80" and "00", giving 255, 128 and 0.
        auto [end, ec] = std::from_chars(at, at + 2, rgb[i], 16);
        // Testing the end as well as the error refuses a half-valid pair: "1G" parses as 1 without
        // an error but stops after one character, so the whole colour becomes white.
        if (ec != std::errc() || end != at + 2) return white;
    }
    return {rgb[0], rgb[1], rgb[2], 255};
}

// Each byte becomes its high and then its low hex digit: 200 gives 12 and 8, so "C8". As alpha is
// left out, a colour with alpha 128 comes back from convertFromOldColor with 255.
void GameSettings::TitleScreen::saveColorToString(const Color& color, BinaryWriter& w) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (std::uint8_t v : {color.R, color.G, color.B}) {
        text.push_back(digits[v >> 4]);
        text.push_back(digits[v & 15]);
    }
    w.WriteString(text);
}

// Asks the owner on each call instead of keeping a copy, so a later change of the record's name
// shows up at once.
std::string GameSettings::TitleScreen::TitleMainText() const {
    return gs ? gs->name : std::string();
}

std::string GameSettings::TitleScreen::TitleSubText() const {
    return gs ? gs->subTitle : std::string();
}

void GameSettings::TitleScreen::load(BinaryReader& r) {
    titleLogoDisplayPosition = readEnum<ContentAlignment>(r);
    titleAnimation = readEnum<TitleAnimation>(r);
    titleMode = readEnum<TitleMode>(r);
    titleGraphics = r.ReadGuid();
    // Read although unused; without it the colour text that follows would be taken from the wrong
    // place.
    r.ReadString(); // reserved
    titleTextColor = convertFromOldColor(r.ReadString());
    titleTextPosition = readEnum<TitleTextPosition>(r);
    titleTextSize = readEnum<TitleTextSize>(r);
    titleTextEffect = readEnum<TitleTextEffect>(r);
    titleTextDisplayWindow = r.ReadGuid();
    titleBackgroundImage = r.ReadGuid();
    bgm = r.ReadGuid();
    bgs = r.ReadGuid();
    selectItemNewGameText = r.ReadString();
    selectItemContinueText = r.ReadString();
    selectItemOptionText = r.ReadString();
    selectItemSortOrientation = readEnum<SelectItemSortOrientation>(r);
    selectItemPosition = readEnum<ContentAlignment>(r);
    selectItemTextColor = convertFromOldColor(r.ReadString());
    selectItemTextOutline = readEnum<SelectItemTextOutline>(r);
    cursorAnimation = readEnum<CursorAnimation>(r);
    cursorGraphics = r.ReadGuid();
    // Titles written before the splash image existed show the built-in one.
    splashImage = DEFAULT_SPLASH_GUID;
    if (!r.atEnd()) splashImage = r.ReadGuid();
}

void GameSettings::TitleScreen::save(BinaryWriter& w) {
    writeEnum(w, titleLogoDisplayPosition);
    writeEnum(w, titleAnimation);
    writeEnum(w, titleMode);
    w.WriteGuid(titleGraphics);
    // Holds the place of the reserved text that load reads and drops.
    w.WriteString("");
    saveColorToString(titleTextColor, w);
    writeEnum(w, titleTextPosition);
    writeEnum(w, titleTextSize);
    writeEnum(w, titleTextEffect);
    w.WriteGuid(titleTextDisplayWindow);
    w.WriteGuid(titleBackgroundImage);
    w.WriteGuid(bgm);
    w.WriteGuid(bgs);
    w.WriteString(selectItemNewGameText);
    w.WriteString(selectItemContinueText);
    w.WriteString(selectItemOptionText);
    writeEnum(w, selectItemSortOrientation);
    writeEnum(w, selectItemPosition);
    saveColorToString(selectItemTextColor, w);
    writeEnum(w, selectItemTextOutline);
    writeEnum(w, cursorAnimation);
    w.WriteGuid(cursorGraphics);
    // Written unconditionally, so a title saved here takes its splash image from the chunk when
    // read again, not from the built-in default.
    w.WriteGuid(splashImage);
}

// ---- The battle camera ----

void GameSettings::BattleCamera::load(BinaryReader& r) {
    // The data is grouped by kind, not by move: ten poses, then five times, then five tweens. The
    // order inside each list is the stored order and has to match the list in save.
    for (ThirdPersonCameraSettings* pose : {&start, &normal, &attackStart, &attackEnd, &skillStart, &skillEnd,
                                            &itemStart, &itemEnd, &resultStart, &resultEnd})
        readChunk(r, *pose);
    for (std::int32_t* time : {&startTime, &attackTime, &skillTime, &itemTime, &resultTime})
        *time = r.ReadInt32();
    for (TweenType* tween : {&startTween, &attackTween, &skillTween, &itemTween, &resultTween})
        *tween = readEnum<TweenType>(r);
}

void GameSettings::BattleCamera::save(BinaryWriter& w) {
    for (ThirdPersonCameraSettings* pose : {&start, &normal, &attackStart, &attackEnd, &skillStart, &skillEnd,
                                            &itemStart, &itemEnd, &resultStart, &resultEnd})
        writeChunk(w, *pose);
    for (std::int32_t time : {startTime, attackTime, skillTime, itemTime, resultTime})
        w.WriteInt32(time);
    for (TweenType tween : {startTween, attackTween, skillTween, itemTween, resultTween})
        writeEnum(w, tween);
}

// ---- Export settings ----

void GameSettings::ExportSettings::load(BinaryReader& r) {
    // Both structs have an exportDestination; the host's is stored first and the Windows one
    // fifth, so only the order tells them apart.
    for (std::string* text : {&host.exportDestination, &host.companyName, &host.productName,
                              &host.applicationIdentifier, &windows.exportDestination, &windows.iconPath})
        *text = r.ReadString();
}

void GameSettings::ExportSettings::save(BinaryWriter& w) {
    for (const std::string* text :
         {&host.exportDestination, &host.companyName, &host.productName, &host.applicationIdentifier,
          &windows.exportDestination, &windows.iconPath})
        w.WriteString(*text);
}

// ---- The record ----

GameSettings::GameSettings() = default;

// Needed only to drop the names without reading new ones, since readNames empties each table
// itself.
void GameSettings::resetSwVarNames() {
    switchNames.clear();
    variableNames.clear();
    strVariableNames.clear();
}

void GameSettings::load(BinaryReader& r) {
    RomItem::load(r);
    readGuidList(r, party);
    // Emptied first, so loading into a record that already has stacks replaces them.
    items.clear();
    // An entry takes exactly 20 bytes: 16 for the GUID and 4 for the Int32 number.
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 20); ++i) {
        ItemStack stack;
        stack.guid = r.ReadGuid();
        stack.num = r.ReadInt32();
        items.push_back(stack);
    }
    money = r.ReadInt32();
    startX = r.ReadInt32();
    startY = r.ReadInt32();
    startMap = r.ReadGuid();
    readNames(r, switchNames, "switch name");
    readNames(r, variableNames, "variable name");
    // The order of this list is the stored order; save repeats it.
    for (Guid* g : {&messageWindow, &selectedBox, &worldMapCursor, &pageIcon, &scrollIcon, &equipEffectIcon})
        *g = r.ReadGuid();
    readTexts(r, glossary, kShopTexts);
    // The table has 13 attribute names; more stored ones are read and dropped.
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 1); ++i) {
        // Read before the index is tested, so that a surplus name is still consumed and route
        // begins at the right byte.
        std::string text = r.ReadString();
        // When fewer names are stored than the table holds, the remaining entries keep their
        // earlier texts.
        if (static_cast<std::size_t>(i) < glossary.attrNames.size()) glossary.attrNames[i] = std::move(text);
    }
    route = r.ReadGuid();
    readTexts(r, glossary, kMenuTexts);
    battleBgm = r.ReadGuid();
    readTexts(r, glossary, kBattleTexts);
    for (Guid* g : {&battleWinBgm, &gameoverBgm, &seBuy, &seCancel, &seDecide, &seSelect, &seItem, &seLevelUp,
                    &menuWindow, &choicesWindow})
        *g = r.ReadGuid();
    // Files from before skills had a sound of their own play the item sound for them.
    seSkill = seItem;
    readChunk(r, title);
    // The pointer is set only here, after the chunk has been read; until then the title's main and
    // sub text are empty.
    title.gs = this;
    readTexts(r, glossary, kAnswerTexts);
    description = r.ReadString();
    readTexts(r, glossary, kConfigTexts);
    dlcList.clear();
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 16); ++i) {
        if (r.atEnd()) throw EndOfData();
        Guid g = r.ReadGuid();
        // The first occurrence keeps its place and repeats are dropped: A, B, A becomes A, B. The
        // next save then writes two entries.
        if (std::find(dlcList.begin(), dlcList.end(), g) == dlcList.end()) dlcList.push_back(g);
    }
    readTexts(r, glossary, kMoneyTexts);
    subTitle = r.ReadString();
    readTexts(r, glossary, kBattleStateTexts);
    seEscape = r.ReadGuid();
    seDefeat = r.ReadGuid();
    innJingle = r.ReadGuid();
    gameFont = r.ReadString();
    readTexts(r, glossary, kSaveTexts);
    readChunk(r, tpCamera);
    readChunk(r, fpCamera);
    tpCameraPresets.clear();
    fpCameraPresets.clear();
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 5); ++i) {
        CameraPreset preset;
        preset.name = r.ReadString();
        // The pose is newly made for each preset, so nothing carries over from the one before.
        readChunk(r, preset.tpPreset.emplace());
        tpCameraPresets.push_back(std::move(preset));
    }
    // The smallest entry is one byte larger than in the list above, 6 instead of 5, for the
    // Boolean that tells whether a third-person pose comes before the first-person one.
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 6); ++i) {
        CameraPreset preset;
        preset.name = r.ReadString();
        if (r.ReadBoolean()) readChunk(r, preset.tpPreset.emplace());
        readChunk(r, preset.fpPreset.emplace());
        fpCameraPresets.push_back(std::move(preset));
    }
    controlMode = readEnum<ControlMode>(r);
    battleType = readEnum<BattleType>(r);
    // Fields added later: a record that ends here keeps seSkill = seItem and the default icons.
    if (!r.atEnd()) seSkill = r.ReadGuid();
    // One test covers all three icons: they are read together or all keep what they had.
    if (!r.atEnd()) {
        escapeIcon.load(r);
        returnIcon.load(r);
        newItemIcon.load(r);
    }
    // From here on no field tests for the end of the data. If a read throws, the fields after it
    // keep the values they had before the load.
    readChunk(r, battleCamera);
    vrEnabled = r.ReadBoolean();
    readGuidList(r, commonEvents);
    allowExport = r.ReadBoolean();
    readGuidList(r, notAllowExportResources);
    screenWidth = r.ReadInt32();
    screenHeight = r.ReadInt32();
    gridMode = readEnum<GridMode>(r);
    readChunk(r, exportSettings);
    seTextInput = r.ReadGuid();
    seTextDelete = r.ReadGuid();
    for (int i = 0; i < kReservedTexts; ++i)
        r.ReadString();
    readTexts(r, glossary, kInventoryTexts);
    inventoryMax = r.ReadInt32();
    // Stored far behind the other two name tables, and with a smaller range: the last index
    // accepted is 255.
    readNames(r, strVariableNames, "string variable name");
    readTexts(r, glossary, kLastTexts);
    defaultBgmVolume = r.ReadInt32();
    defaultSeVolume = r.ReadInt32();
    gameFontUseOldMethod = r.ReadBoolean();
}

// Walks the fields in the order load reads them. The parts load treats as optional are written
// unconditionally, so a saved record always has the full, newest form.
void GameSettings::save(BinaryWriter& w) {
    RomItem::save(w);
    writeGuidList(w, party);
    w.WriteInt32(static_cast<std::int32_t>(items.size()));
    for (const ItemStack& stack : items) {
        w.WriteGuid(stack.guid);
        w.WriteInt32(stack.num);
    }
    w.WriteInt32(money);
    w.WriteInt32(startX);
    w.WriteInt32(startY);
    w.WriteGuid(startMap);
    writeNames(w, switchNames);
    writeNames(w, variableNames);
    for (const Guid* g :
         {&messageWindow, &selectedBox, &worldMapCursor, &pageIcon, &scrollIcon, &equipEffectIcon})
        w.WriteGuid(*g);
    writeTexts(w, glossary, kShopTexts);
    // The count is the table's full size, so unset attribute names are written as empty texts.
    w.WriteInt32(static_cast<std::int32_t>(glossary.attrNames.size()));
    for (const std::string& text : glossary.attrNames)
        w.WriteString(text);
    w.WriteGuid(route);
    writeTexts(w, glossary, kMenuTexts);
    w.WriteGuid(battleBgm);
    writeTexts(w, glossary, kBattleTexts);
    for (const Guid* g : {&battleWinBgm, &gameoverBgm, &seBuy, &seCancel, &seDecide, &seSelect, &seItem,
                          &seLevelUp, &menuWindow, &choicesWindow})
        w.WriteGuid(*g);
    writeChunk(w, title);
    writeTexts(w, glossary, kAnswerTexts);
    w.WriteString(description);
    writeTexts(w, glossary, kConfigTexts);
    // load takes this list apart itself, as an Int32 count followed by 16-byte GUIDs, so the two
    // forms have to stay alike.
    writeGuidList(w, dlcList);
    writeTexts(w, glossary, kMoneyTexts);
    w.WriteString(subTitle);
    writeTexts(w, glossary, kBattleStateTexts);
    w.WriteGuid(seEscape);
    w.WriteGuid(seDefeat);
    w.WriteGuid(innJingle);
    w.WriteString(gameFont);
    writeTexts(w, glossary, kSaveTexts);
    writeChunk(w, tpCamera);
    writeChunk(w, fpCamera);
    w.WriteInt32(static_cast<std::int32_t>(tpCameraPresets.size()));
    for (CameraPreset& preset : tpCameraPresets) {
        w.WriteString(preset.name);
        // This list has no flag for a missing pose and load expects one for each preset, so a
        // preset without a pose is written with a default one and has that pose after reading.
        ThirdPersonCameraSettings tp = preset.tpPreset.value_or(ThirdPersonCameraSettings{});
        writeChunk(w, tp);
    }
    w.WriteInt32(static_cast<std::int32_t>(fpCameraPresets.size()));
    for (CameraPreset& preset : fpCameraPresets) {
        w.WriteString(preset.name);
        // Tells load whether a third-person chunk follows; without it the first-person chunk could
        // be read as the wrong pose.
        w.WriteBoolean(preset.tpPreset.has_value());
        if (preset.tpPreset) writeChunk(w, *preset.tpPreset);
        // The first-person pose has no flag, so a missing one is replaced by a default pose, as in
        // the list above.
        FirstPersonCameraSettings fp = preset.fpPreset.value_or(FirstPersonCameraSettings{});
        writeChunk(w, fp);
    }
    writeEnum(w, controlMode);
    writeEnum(w, battleType);
    // A record from a file without a skill sound holds the item sound here. Saving makes that a
    // value of its own, so later changes to seItem no longer reach it.
    w.WriteGuid(seSkill);
    escapeIcon.save(w);
    returnIcon.save(w);
    newItemIcon.save(w);
    writeChunk(w, battleCamera);
    w.WriteBoolean(vrEnabled);
    writeGuidList(w, commonEvents);
    w.WriteBoolean(allowExport);
    writeGuidList(w, notAllowExportResources);
    w.WriteInt32(screenWidth);
    w.WriteInt32(screenHeight);
    writeEnum(w, gridMode);
    writeChunk(w, exportSettings);
    w.WriteGuid(seTextInput);
    w.WriteGuid(seTextDelete);
    // Must write as many texts as load drops, or inventoryFull and everything after it would be
    // read from the wrong place.
    for (int i = 0; i < kReservedTexts; ++i)
        w.WriteString("");
    writeTexts(w, glossary, kInventoryTexts);
    w.WriteInt32(inventoryMax);
    writeNames(w, strVariableNames);
    writeTexts(w, glossary, kLastTexts);
    w.WriteInt32(defaultBgmVolume);
    w.WriteInt32(defaultSeVolume);
    w.WriteBoolean(gameFontUseOldMethod);
}

} // namespace Morva::Common::Rom
