/*
 * Adds the game-over picture, two pieces of music and the encounter settings to a demo database
 * that other builders have already filled. Existing records are found by their demo id and changed
 * in place, while the music gets new records in the resources file. The encounter values overwrite
 * those the start map was built with, so the maps and monsters must be made first. A second run
 * would append the music records and the boss area again.
 */
#include "demo/DemoEncounterContent.h"

#include "data/CatalogDirs.h"
#include "data/GameSettings.h"
#include "data/resource/Bgm.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "demo/DemoBattleContent.h"
#include "demo/DemoMedia.h"

#include <array>
#include <string>
#include <vector>

namespace Morva::Demo {

namespace {

namespace Rom = Common::Rom;
namespace Res = Common::Resource;

// The first record with the id decides: if it is not a T the cast gives null and the search ends.
// The file keeps ownership of the record returned.
template <class T> T* findRecord(DatabaseFile& file, int id) {
    for (auto& record : file.records)
        if (record->guId == demoId(id)) return dynamic_cast<T*>(record.get());
    return nullptr;
}

// Map files also hold events and scripts, so each file is searched by id and kind.
Rom::Map* findMap(DemoDatabase& db, int id) {
    for (DatabaseFile& file : db.maps)
        if (auto* map = findRecord<Rom::Map>(file, id)) return map;
    return nullptr;
}

// ---- The game-over picture ----

// Letters of 5 x 7 cells, a row a string ('#' filled).
using Glyph = std::array<const char*, 7>;
// Each row must be five characters wide, since the drawing loop reads columns 0 to 4. Characters
// without a case, such as the space, come out blank.
Glyph glyphOf(char c) {
    switch (c) {
    case 'G': return {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ### "};
    case 'A': return {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
    case 'M': return {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"};
    case 'E': return {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"};
    case 'O': return {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "};
    case 'V': return {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "};
    case 'R': return {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"};
    default: return {"     ", "     ", "     ", "     ", "     ", "     ", "     "};
    }
}

// "GAME OVER" in red block letters with a dark outline, on a black band that fades out at its
// ends: 640 x 200.
Image gameOverPicture() {
    constexpr int W = 640, H = 200, CELL = 10;
    Image img(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int edge = std::min(x, W - 1 - x);
            // Alpha climbs from 0 at either end to 200 at 120 pixels in; 60 pixels in, it is 60 *
            // 200 / 120 = 100.
            const auto a = static_cast<std::uint8_t>(edge >= 120 ? 200 : edge * 200 / 120);
            img.setPixel(x, y, {0, 0, 0, a});
        }
    const std::string text = "GAME OVER";
    // A letter takes six cells, five drawn and one gap, and the last gap is dropped: 9 * 60 - 10 =
    // 530 pixels, which puts left at 55 and top at 65.
    const int textWidth = static_cast<int>(text.size()) * 6 * CELL - CELL;
    const int left = (W - textWidth) / 2, top = (H - 7 * CELL) / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Glyph g = glyphOf(text[i]);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (g[static_cast<std::size_t>(row)][col] != '#') continue;
                const int x0 = left + (static_cast<int>(i) * 6 + col) * CELL, y0 = top + row * CELL;
                for (int y = y0; y < y0 + CELL; ++y)
                    for (int x = x0; x < x0 + CELL; ++x) {
                        // The rim belongs to each cell, not to the whole letter, so touching cells
                        // show a dark line two pixels wide between them.
                        const bool rim = x == x0 || y == y0 || x == x0 + CELL - 1 || y == y0 + CELL - 1;
                        // Brighter towards the top of each letter.
                        const auto red = static_cast<std::uint8_t>(230 - row * 12);
                        img.setPixel(x, y, rim ? Rgba8{70, 0, 0, 255} : Rgba8{red, 24, 24, 255});
                    }
            }
    }
    return img;
}

// ---- Music ----

struct JingleRow {
    int id;
    const char* name;
    const char* file;
    std::vector<Note> notes;
    bool loop;
};

std::vector<JingleRow> jingleRows() {
    return {
        // A rising fanfare, played once.
        {EncounterIds::BGM_VICTORY, "victory", "res/bgm/victory.ogg",
         {{392, 0.15}, {392, 0.15}, {392, 0.15}, {523, 0.5}, {466, 0.3}, {523, 0.3}, {659, 0.8}},
         false},
        // A slow falling line that repeats.
        {EncounterIds::BGM_GAMEOVER, "game over", "res/bgm/gameover.ogg",
         {{330, 0.6}, {294, 0.6}, {262, 0.6}, {247, 1.2}, {0, 0.6}},
         true},
    };
}

// A record is added only once its file is in the pack. A failure on the second piece leaves the
// first one's file and record in place.
bool addMusic(DemoPack& pack, DemoDatabase& db) {
    for (const JingleRow& row : jingleRows()) {
        const Sound sound = tune(row.notes, 0.35);
        std::string file = row.file;
        std::vector<std::uint8_t> bytes = encodeSound(sound, file);
        if (bytes.empty()) { // a libsndfile without Vorbis: the same music as WAV
            // Cuts the four characters of ".ogg", so the names in jingleRows must end in a
            // three-letter extension. The record's path below is built from the changed name too.
            file = file.substr(0, file.size() - 4) + ".wav";
            bytes = encodeSound(sound, file);
        }
        if (bytes.empty() || !pack.addFile(file, bytes)) return false;
        auto& bgm = addRecord<Res::Bgm>(db.resources, row.id, row.name);
        bgm.path = Common::CatalogDirs::sResourceDir + file;
        bgm.source = Res::ResourceSource::RES_USER;
        bgm.isLoop = row.loop;
    }
    return true;
}

// ---- The boss and the start map's encounters ----

void addEncounters(DemoDatabase& db) {
    // Without the boss's record only this tuning is skipped; the ledge below is still added and
    // names the boss by id.
    if (auto* tusk = findRecord<Rom::Monster>(db.monsters, BattleIds::MONSTER_OLD_TUSK)) {
        // The boss fights alone, and it is meant to win against a party fresh from the start.
        tusk->encountType = 0;
        // Quick and heavy-handed, so that the battle is short.
        tusk->hitpoint = 400;
        tusk->attack = 90;
        tusk->speed = 60;
    }
    Rom::Map* lakeside = findMap(db, Ids::MAP_START);
    if (!lakeside) return;
    Rom::Map::BattleSetting& whole = lakeside->mapBattleSetting;
    // Replaces the step range makeMap worked out from the plan; the monsters it listed stay.
    whole.encountMinSteps = kEncounterMinSteps;
    whole.encountMaxSteps = kEncounterMaxSteps;

    Rom::Map::AreaBattleSetting ledge;
    ledge.guId = demoId(3510);
    ledge.name = "Old Tusk's ledge";
    // The area starts at 1 because row and column 0 are the border wall. It ends at x 1 + 6 - 1 =
    // 6, well west of the stairs at x 14 to 16, so climbing them does not lead straight into it.
    ledge.areaRect = {kBossAreaX, kBossAreaZ, kBossAreaWidth, kBossAreaDepth};
    ledge.encountMinSteps = ledge.encountMaxSteps = 1;
    ledge.encountPercent = 100;
    ledge.maxMonsters = 1;
    ledge.encounts = {{Rom::Map::defaultEncountWeight, demoId(BattleIds::MONSTER_OLD_TUSK)}};
    lakeside->areaBattleSettings.push_back(std::move(ledge));
}

} // namespace

bool addEncounterContent(DemoPack& pack, DemoDatabase& db) {
    auto* settings = findRecord<Rom::GameSettings>(db.settings, Ids::SETTINGS);
    // Checked before anything is added, so a missing settings record leaves the pack and database
    // untouched.
    if (!settings) return false;
    if (!addMusic(pack, db)) return false;
    settings->battleWinBgm = demoId(EncounterIds::BGM_VICTORY);
    settings->gameoverBgm = demoId(EncounterIds::BGM_GAMEOVER);
    const std::vector<std::uint8_t> png = gameOverPicture().encodePng();
    if (png.empty() || !pack.addFile("samples/common/res/system/gameover.png", png)) return false;
    addEncounters(db);
    return true;
}

} // namespace Morva::Demo
