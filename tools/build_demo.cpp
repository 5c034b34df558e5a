// Builds the demo game into a folder, as the game builder packages a game:
//   build_demo OUTPUT_FOLDER FONT_FILE
// The folder is made afresh (a folder that holds anything but an earlier demo is refused). It
// gets the "assets" index, the database files written by the records' own writers, and the
// generated pictures and sounds those records name; the font file is copied in as "font.ttf".
#include "data/CatalogDirs.h"
#include "demo/DemoBattleContent.h"
#include "demo/DemoBattleScreenContent.h"
#include "demo/DemoContent.h"
#include "demo/DemoEncounterContent.h"
#include "demo/DemoEvents.h"
#include "demo/DemoGameFlowContent.h"
#include "demo/DemoMenuContent.h"
#include "demo/DemoPack.h"
#include "demo/DemoTitleContent.h"
#include "demo/DemoPortalContent.h"
#include "demo/DemoPublisherFiles.h"
#include "demo/DemoShopContent.h"
#include "demo/DemoTextEntryContent.h"
#include "demo/DemoResultContent.h"
#include "demo/DemoBattleTestContent.h"
#include "demo/Demo3DContent.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;
using namespace Morva;

namespace {

// An earlier demo is replaced; any other folder with something in it is left alone.
bool prepareFolder(const fs::path& out) {
    std::error_code ec;
    if (fs::exists(out, ec)) {
        if (!fs::is_empty(out, ec) && !fs::exists(out / "assets", ec)) {
            std::fprintf(stderr, "build_demo: %s is not empty and holds no earlier demo\n",
                         out.string().c_str());
            return false;
        }
        fs::remove_all(out, ec);
    }
    fs::create_directories(out, ec);
    if (ec)
        std::fprintf(stderr, "build_demo: cannot make %s: %s\n", out.string().c_str(), ec.message().c_str());
    return !ec;
}

bool copyFont(Demo::DemoPack& pack, const fs::path& font) {
    std::ifstream in(font, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return false;
    if (bytes.empty()) {
        std::fprintf(stderr, "build_demo: cannot read the font %s\n", font.string().c_str());
        return false;
    }
    return pack.addFile("font.ttf", bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: build_demo OUTPUT_FOLDER FONT_FILE\n");
        return 2;
    }
    const fs::path out = argv[1];
    if (!prepareFolder(out)) return 1;

    // The folders the game is booted with, so that the resources store their paths relative to them.
    Common::CatalogDirs::sResourceDir = "assets/resources/";
    Common::CatalogDirs::sCommonResourceDir = "assets/resources/samples/common/";

    Demo::DemoPack pack(out);
    Demo::DemoDatabase db;
    if (!copyFont(pack, argv[2]) || !Demo::buildResources(pack, db)) return 1;
    Demo::buildRecords(db);
    if (!Demo::addMenuContent(pack, db)) return 1;
    Demo::buildMaps(db);
    if (!Demo::buildBattleContent(pack, db)) return 1;
    if (!Demo::addTitleContent(pack, db)) return 1;
    if (!Demo::buildBattleScreenContent(pack, db)) return 1;
    if (!Demo::addPublisherFiles(pack)) return 1;
    if (!Demo::addShopContent(pack, db)) return 1;
    if (!Demo::addTextEntryContent(pack, db)) return 1;
    if (!Demo::addPortalContent(pack)) return 1;
    if (!Demo::buildResultContent(pack, db)) return 1;
    if (!Demo::addEncounterContent(pack, db)) return 1;
    if (!Demo::addBattleTestContent(pack, db)) return 1;
    if (!Demo::addGameFlowContent(pack, db)) return 1;
    if (!Demo::writeDatabase(pack, db) || !pack.writeIndex()) return 1;
    // The 3D variant beside it changes the records, so it comes after the demo is written.
    if (!Demo::buildDemo3D(pack, db)) return 1;
    return 0;
}
