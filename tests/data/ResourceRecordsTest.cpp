// Resource records: the stored path forms and how they resolve against the packaged files,
// the missing-file rule, and each kind's own fields and file rules.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/resource/BattleBackground.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/resource/Character.h"
#include "data/resource/EffectSource.h"
#include "data/resource/Face.h"
#include "data/resource/Icon.h"
#include "data/resource/Item.h"
#include "data/resource/MapBackground.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapChipOld.h"
#include "data/resource/MapObject.h"
#include "data/resource/Monster.h"
#include "data/resource/Se.h"
#include "data/resource/Sprite.h"
#include "data/resource/Window.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <set>
#include <typeindex>

namespace Morva::Test {
namespace {

using namespace Common::Resource;
using Common::EndOfData;
using Common::FileNotFound;
using Common::FileUtil;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// Loads, saves and reloads resource records against a small made-up file index and checks which
// packaged file each one ends up naming. The fixture installs that index, the resource roots and
// one piece of extra content in program-wide state, then puts it all back. Most tests build a
// record through its stored path or from hand-written bytes, load it, and compare fields or a
// second round trip. Because paths are resolved while loading, the index and the current source
// mode must be set before a record is read.
const Guid kDlc = *Guid::Parse("d1c00000-0000-4000-8000-0000000000d1");
// This id is not entered in the dictionary by the fixture, so a path naming it stands for content
// that is not installed.
const Guid kOtherDlc = *Guid::Parse("d1c00000-0000-4000-8000-0000000000d2");

// The packaged files every test sees, below the resource root.
const std::vector<std::string> kFiles = {
    "res/bgm/theme.ogg",
    "res/bgm/field.wav",
    "res/se/hit.wav",
    "res/image/title.png",
    "res/deep/a/b/found.png",
    "res/character/2d/hero.png",
    "res/character/2d/hero_walk.png",
    "res/character/2d/hero_run.png",
    "res/character/2d/superhero_x.png",
    "res/character/3d/boss.fbx",
    "res/character/3d/fire.ptcl",
    "res/character/3d/texture/fire.png",
    "res/face/alice/alice_anger.png",
    "res/face/alice/alice_normal.png",
    "res/face/bob/bob.png",
    "res/face/carol/",
    "res/map/terrain/012_grass_uw_sq.png",
    "res/map/terrain/003_water_lq_wv.png",
    "res/map/artifact/005_rock_st.png",
    "res/mapobject/house/house.fbx",
    "res/mapobject/house/house.def",
    "res/mapobject/house/motion/open.fbx",
    "res/oldchip/set1/terrain/001_sand_lq.png",
    "res/oldchip/set1/terrain/002_rock_uw.png",
    "res/oldchip/set1/terrain/grass.png",
    "res/oldchip/set1/terrain/x_y.png",
    "res/oldchip/set1/artifact/004_tree.png",
    "res/oldchip/set1/stair/003_steps_st.png",
    "samples/common/res/se/click.wav",
    "samples/common/res/map/terrain/001_snow.png",
    "samples/dlc1/res/image/extra.png",
};

// The index text of the files above: a file line for each, a folder line for each folder
// (a path ending in "/" is a folder alone).
std::string indexText() {
    std::string text;
    // Folders already written, since many files share them and each folder should get one line.
    std::set<std::string> folders;
    auto addFolders = [&](const std::string& path) {
        // Cuts the path at each slash, so res/bgm/theme.ogg gives the folders res and res/bgm,
        // parents first.
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1)) {
            std::string folder = path.substr(0, slash);
            if (folders.insert(folder).second) text += "D\t" + folder + "\n";
        }
    };
    for (const std::string& f : kFiles) {
        addFolders(f);
        // A folder entry such as res/face/carol/ has had its folder lines written by now and has
        // no file line to add.
        if (f.ends_with('/')) continue;
        // The last field is the folder with its slash kept: for res/bgm/theme.ogg it is res/bgm/.
        text += "F\t" + f + "\t" + f.substr(0, f.rfind('/') + 1) + "\n";
    }
    return text;
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // The roots, the index and the dictionary are static, so a value left behind would leak
        // into every later test in the same program.
        savedRoot_ = Catalog::sResourceDir;
        savedCommon_ = Catalog::sCommonResourceDir;
        Catalog::sResourceDir = "assets/resources/";
        Catalog::sCommonResourceDir = "assets/resources/samples/common/";
        // The index names files without the assets/resources/ root, which the resolved paths in
        // the tests carry in front.
        FileUtil::initializeFromText(indexText());
        Catalog::sDlcDictionary.clear();
        Catalog::sDlcDictionary.tryAdd(kDlc, Common::DlcInfo{kDlc, "assets/resources/samples/dlc1", "Extra", true, std::nullopt});
    }
    void TearDown() override {
        Catalog::sDlcDictionary.clear();
        FileUtil::initializeFromText({});
        Catalog::sResourceDir = savedRoot_;
        Catalog::sCommonResourceDir = savedCommon_;
        // SetUp does not touch this mode or the flag below; single tests change them, and
        // resetting both here covers a test that stops early on a failed assertion.
        ResourceItem::sCurrentSourceMode = ResourceSource::RES_USER;
        Common::Util::file.skipUnexistedFiles = false;
    }

    // A new record of kind T whose path is set as a stored path would be.
    template <class T> static T make(const std::string& storedPath, std::string name = "r") {
        // Setting the path resolves it against the fixture's index, so this works only while that
        // index is installed.
        T record;
        record.name = std::move(name);
        record.setPath(storedPath);
        return record;
    }

private:
    std::string savedRoot_;
    std::optional<std::string> savedCommon_;
};

// A record header, the stored path, then extra bytes of the kind.
Bytes resourceBytes(const std::string& storedPath, const Bytes& extra = {},
                    const Guid& id = Guid::NewGuid()) {
    // The order is fixed by the current record layout: id, name, then path. The kind's own bytes
    // follow, and leaving them out imitates a record that ends early or comes from an older form.
    BinaryWriter w;
    w.WriteGuid(id);
    w.WriteString("res");
    w.WriteString(storedPath);
    w.WriteBytes(extra);
    return w.stream().buffer();
}

std::string writtenPath(ResourceItem& r) {
    Bytes b = savedBytes(r);
    BinaryReader reader(b);
    // The qualified call reads only the common header and leaves the reader at the path. It writes
    // into the record itself, but the values are the ones just saved from it, so the record does
    // not change.
    r.RomItem::load(reader); // past the header
    return reader.ReadString();
}

// ---- Path forms and resolution ----

TEST_F(Resources, StoredPathFormsResolveInsideTheirSourcesFolder) {
    const std::string dlc = "dlc:" + kDlc.ToString() + "|";
    // The path is the resolved file and related the form kept for files outside the user's own
    // source. The last field is what saving writes, which may differ from what was read.
    struct Case {
        std::string stored;
        ResourceSource mode;
        ResourceSource source;
        std::string path; // empty: FileNotFound
        std::string related;
        Guid dlcGuid;
        std::string written;
    };
    const ResourceSource USER = ResourceSource::RES_USER, SYS = ResourceSource::RES_SYSTEM,
                         CUSTOM = ResourceSource::RES_SYSTEM_CUSTOMIZED, DLC = ResourceSource::RES_DLC;
    // Letter case is ignored and the written form names the file that was found, not the text that
    // was read. Theme.OGG is written back as theme.ogg, and res\deep\found.png comes back with the
    // a\b folders in which the file lies.
    const std::vector<Case> cases = {
        {".\\res\\bgm\\Theme.OGG",
         USER,
         USER,
         "assets/resources/res/bgm/theme.ogg",
         "",
         {},
         ".\\res\\bgm\\theme.ogg"},
        // Without ".\" in front, one is added.
        {"res/bgm/theme.ogg",
         USER,
         USER,
         "assets/resources/res/bgm/theme.ogg",
         "",
         {},
         ".\\res\\bgm\\theme.ogg"},
        // A file elsewhere below the named folder.
        {".\\res\\deep\\found.png",
         USER,
         USER,
         "assets/resources/res/deep/a/b/found.png",
         "",
         {},
         ".\\res\\deep\\a\\b\\found.png"},
        {".\\res\\..\\..\\res\\image\\title.png",
         USER,
         USER,
         "assets/resources/res/image/title.png",
         "",
         {},
         ".\\res\\image\\title.png"},
        {".\\res\\se\\click.wav",
         SYS,
         SYS,
         "assets/resources/samples/common/res/se/click.wav",
         ".\\res\\se\\click.wav",
         {},
         ".\\res\\se\\click.wav"},
        {"sys:res\\se\\click.wav",
         USER,
         CUSTOM,
         "assets/resources/samples/common/res/se/click.wav",
         ".\\res\\se\\click.wav",
         {},
         "sys:.\\res\\se\\click.wav"},
        {dlc + ".\\res\\image\\extra.png", USER, DLC, "assets/resources/samples/dlc1/res/image/extra.png",
         ".\\res\\image\\extra.png", kDlc, dlc + ".\\res\\image\\extra.png"},
        // Content that is not installed: one of the game's own files.
        {"dlc:" + kOtherDlc.ToString() + "|.\\res\\image\\title.png",
         USER,
         USER,
         "assets/resources/res/image/title.png",
         ".\\res\\image\\title.png",
         {},
         ".\\res\\image\\title.png"},
        // A ".." never leads out of the source's folder.
        {dlc + ".\\..\\..\\res\\image\\title.png", USER, DLC, "", "", {}, ""},
        {"sys:..\\..\\res\\image\\title.png", USER, CUSTOM, "", "", {}, ""},
        {".\\res\\bgm\\none.ogg", USER, USER, "", "", {}, ""},
        {"", USER, USER, "", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A path without a prefix takes its source from this mode, which is why the plain
        // click.wav entry resolves in the common samples only when the mode is RES_SYSTEM. It has
        // to be set before the load.
        ResourceItem::sCurrentSourceMode = c.mode;
        Bytes bytes = resourceBytes(c.stored);
        if (c.path.empty()) {
            // Loading has to fail here, with no fall-back to a file outside the source. The file
            // title.png exists under the main root, so the two entries with .. would find it if
            // they could climb out.
            EXPECT_THROW(loadAs<ResourceItem>(bytes), FileNotFound);
            continue;
        }
        auto r = loadAs<ResourceItem>(bytes);
        EXPECT_EQ(r->source, c.source);
        EXPECT_EQ(r->path, c.path);
        EXPECT_EQ(r->relatedPath, c.related);
        EXPECT_EQ(r->dlcGuid, c.dlcGuid);
        EXPECT_EQ(writtenPath(*r), c.written);
        // What is written resolves to the same file and writes the same bytes again.
        auto again = roundTrip(*r);
        // Guards against drift: a path that changed its form on each save would slowly move a
        // record to another source.
        EXPECT_EQ(again->path, c.path);
        EXPECT_EQ(again->source, c.source);
    }
}

TEST_F(Resources, SkippingTheExistenceCheckStillNeedsAPackagedName) {
    Common::Util::file.skipUnexistedFiles = true;
    auto r = loadAs<ResourceItem>(resourceBytes(".\\nowhere\\theme.ogg"));
    // With the check off the folder is taken as given, although theme.ogg really lies in res/bgm.
    // The name must still belong to some packaged file, which none.ogg does not.
    EXPECT_EQ(r->path, "assets/resources/nowhere/theme.ogg");
    EXPECT_THROW(loadAs<ResourceItem>(resourceBytes(".\\res\\bgm\\none.ogg")), FileNotFound);
}

TEST_F(Resources, TheCatalogSetsAsideAResourceWhoseFileIsMissing) {
    Bgm missing;
    missing.name = "Lost theme";
    // The field is assigned directly because setPath would look the file up, and this file does
    // not exist.
    missing.path = ".\\res\\bgm\\none.ogg";
    Se present = make<Se>(".\\res\\se\\hit.wav", "Hit");

    // A record cut before its path names no file either.
    Bgm cut = make<Bgm>(".\\res\\bgm\\theme.ogg", "Cut theme");
    Bytes cutBytes = savedBytes(cut);
    // Keeps 16 bytes of id, one length byte and the 9 letters of the name, 26 in all, so the
    // record ends exactly where its path should begin. One length byte is enough because the name
    // is short.
    cutBytes.resize(16 + 1 + cut.name.size());

    LogCapture log;
    Catalog c;
    MemoryStream file(databaseBytes({&missing, &present}));
    // A record without its file does not make the load fail. It is kept apart under its id, and
    // the records after it are still read.
    ASSERT_EQ(c.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    MemoryStream cutFile = RawDatabase().chunk(Catalog::SIGNATURE_BGM, cutBytes).stream();
    ASSERT_EQ(c.load(cutFile, Catalog::NEVER), Catalog::RESULT_NOERROR);
    EXPECT_EQ(c.getItemFromGuid(cut.guId), nullptr);
    EXPECT_NE(c.getRemovedRomInfo(cut.guId), nullptr);
    EXPECT_EQ(c.getItemFromGuid(missing.guId), nullptr);
    ASSERT_NE(c.getRemovedRomInfo(missing.guId), nullptr);
    EXPECT_EQ(c.getRemovedRomInfo(missing.guId)->name, "Lost theme");
    EXPECT_NE(c.getItemFromGuid<Se>(present.guId), nullptr);
    // The look-up takes the path below the resource root with forward slashes, not the stored form
    // with backslashes.
    EXPECT_NE(c.getItemFromPath("res/se/hit.wav"), nullptr);
    EXPECT_TRUE(log.contains("Lost theme : "));
}

TEST_F(Resources, EveryKindComesBackFromItsFileAsItsOwnKind) {
    // The records are held by base pointer so that one list can carry every kind, and they have to
    // outlive the raw pointers collected from it below.
    std::vector<std::unique_ptr<ResourceItem>> records;
    records.push_back(std::make_unique<ResourceItem>(make<ResourceItem>("res\\image\\title.png")));
    records.push_back(std::make_unique<Bgm>(make<Bgm>("res\\bgm\\theme.ogg")));
    records.push_back(std::make_unique<Se>(make<Se>("res\\se\\hit.wav")));
    records.push_back(std::make_unique<Bgs>(make<Bgs>("res\\bgm\\field.wav")));
    // Chip sets, like faces further down, name a folder and not a single file.
    records.push_back(std::make_unique<MapChipOld>(make<MapChipOld>("res\\oldchip\\set1")));
    records.push_back(std::make_unique<Character>(make<Character>("res\\character\\2d\\hero.png")));
    records.push_back(std::make_unique<Icon>(make<Icon>("res\\image\\title.png")));
    records.push_back(std::make_unique<Monster>(make<Monster>("res\\image\\title.png")));
    records.push_back(std::make_unique<Sprite>(make<Sprite>("res\\image\\title.png")));
    records.push_back(std::make_unique<Window>(make<Window>("res\\image\\title.png")));
    records.push_back(std::make_unique<EffectSource>(make<EffectSource>("res\\image\\title.png")));
    records.push_back(std::make_unique<MapObject>(make<MapObject>("res\\mapobject\\house\\house.fbx")));
    records.push_back(std::make_unique<Face>(make<Face>("res\\face\\alice")));
    records.push_back(std::make_unique<BattleBackground>(make<BattleBackground>("res\\image\\title.png")));
    records.push_back(std::make_unique<MapChip>(make<MapChip>("res\\map\\terrain\\012_grass_uw_sq.png")));
    records.push_back(std::make_unique<Item>(make<Item>("res\\character\\3d\\boss.fbx")));
    records.push_back(std::make_unique<MapBackground>(make<MapBackground>("res\\character\\3d\\boss.fbx")));

    std::vector<Common::Rom::RomItem*> raw;
    for (auto& r : records)
        raw.push_back(r.get());
    Catalog c;
    MemoryStream file(databaseBytes(raw));
    ASSERT_EQ(c.load(file, Catalog::NEVER), Catalog::RESULT_NOERROR);
    for (auto& r : records) {
        SCOPED_TRACE(Catalog::getTypeFullName(typeid(*r)));
        auto* loaded = c.getItemFromGuid(r->guId);
        // Stops here on a null result, because typeid on a dereferenced null pointer throws and
        // would hide which kind was lost.
        ASSERT_NE(loaded, nullptr);
        // Compares the dynamic types, so a record that came back as a plain ResourceItem would not
        // pass.
        EXPECT_EQ(std::type_index(typeid(*loaded)), std::type_index(typeid(*r)));
        // Equal bytes cover the fields of every kind without listing them one by one.
        EXPECT_EQ(savedBytes(*loaded), savedBytes(*r));
    }
}

// ---- The kinds' own fields ----

TEST_F(Resources, SoundsKnowTheirTypeFromTheExtension) {
    // The extension is recognised in capitals too.
    EXPECT_EQ(make<Bgm>(".\\res\\bgm\\Theme.OGG").soundType, SoundType::SOUND_OGG);
    EXPECT_EQ(make<Bgm>(".\\res\\bgm\\field.wav").soundType, SoundType::SOUND_WAV);
    EXPECT_EQ(make<Se>(".\\res\\se\\hit.wav").soundType, SoundType::SOUND_WAV);
    EXPECT_EQ(make<Bgs>(".\\res\\bgm\\theme.ogg").soundType, SoundType::SOUND_OGG);

    Bgm bgm = make<Bgm>(".\\res\\bgm\\theme.ogg");
    EXPECT_TRUE(bgm.isLoop);
    // Looping is on by default, so only the value false can show that the flag is really stored.
    bgm.isLoop = false;
    auto copy = roundTrip(bgm);
    EXPECT_FALSE(copy->isLoop);
    EXPECT_EQ(copy->soundType, SoundType::SOUND_OGG);
}

TEST_F(Resources, WindowAndEffectSourceFields) {
    Window w = make<Window>(".\\res\\image\\title.png");
    // Four different values, so that two edges swapped in saving or loading would show.
    w.top = 8;
    w.bottom = 9;
    w.left = 10;
    w.right = 11;
    w.fillType = Window::FillType::FILL_REPEAT;
    roundTrip(w, {Common::RomVersion::CURRENT}, [](const Window&, const Window& b) {
        EXPECT_EQ(std::vector<std::int32_t>({b.top, b.bottom, b.left, b.right}),
                  std::vector<std::int32_t>({8, 9, 10, 11}));
        EXPECT_EQ(b.fillType, Window::FillType::FILL_REPEAT);
    });

    EffectSource e = make<EffectSource>(".\\res\\image\\title.png");
    EXPECT_EQ(e.xDiv, 1);
    EXPECT_EQ(e.yDiv, 1);
    // Moved away from the default of 1, and different from each other, for the same reason.
    e.xDiv = 5;
    e.yDiv = 3;
    auto copy = roundTrip(e);
    EXPECT_EQ(copy->xDiv, 5);
    EXPECT_EQ(copy->yDiv, 3);
}

// ---- Characters ----

std::vector<std::string> subNames(const Character& c) {
    std::vector<std::string> out;
    for (const auto& s : c.subItemList)
        out.push_back(s.name);
    return out;
}

TEST_F(Resources, CharacterSheetsFindTheirSubSheetsBesideThem) {
    Character hero;
    hero.animationFrame = 3;
    hero.directionType = Character2DAnimSet::DirectionType::DIRTYPE_SINGLE;
    // The path comes last because setting it searches for the sub-sheets, and they take over the
    // frame count and direction type the character has at that moment.
    hero.setPath(".\\res\\character\\2d\\hero.png");
    EXPECT_EQ(hero.getDisplayType(), Character::DisplayType::BILLBOARD);
    // superhero_x.png matches the file pattern but is not a sheet of this one.
    ASSERT_EQ(subNames(hero), (std::vector<std::string>{"walk", "run"}));
    // The sub-sheet's name is what follows hero_ in the file name, so hero_walk.png is listed as
    // walk.
    EXPECT_EQ(hero.subItemList[0].path, "assets/resources/res/character/2d/hero_walk.png");
    EXPECT_EQ(hero.subItemList[0].animationFrame, 3);
    EXPECT_EQ(hero.subItemList[0].getDivY(), 1);
    // The character's own sheet plus its two sub-sheets.
    EXPECT_EQ(hero.getPathList().size(), 3u);
    EXPECT_EQ(hero.getRelatedFiles(), hero.getPathList());

    // Read back, the stored sub-sheets are not found a second time.
    auto copy = roundTrip(hero);
    EXPECT_EQ(subNames(*copy), (std::vector<std::string>{"walk", "run"}));
    Catalog c;
    Character* loaded = roundTripInCatalog(c, hero);
    ASSERT_NE(loaded, nullptr);
    // A sub-sheet has no record of its own, so looking up its path gives the character that owns
    // it.
    EXPECT_EQ(c.getItemFromPath("res/character/2d/hero_run.png"), loaded);
}

TEST_F(Resources, CharacterRecordsOfOlderAndDamagedForms) {
    // An old record ends after the sheet's own fields: no stored list, the found sheets only.
    Character2DAnimSet sheet = make<Character2DAnimSet>(".\\res\\character\\2d\\hero.png");
    // These bytes are a valid start of a character record, since the stored sub-sheet list comes
    // after the sheet's fields.
    auto old = loadAs<Character>(savedBytes(sheet));
    EXPECT_EQ(subNames(*old), (std::vector<std::string>{"walk", "run"}));

    // Cut inside the sheet's own fields, it still takes the sheets found beside it: written
    // and read again it is the same record.
    Bytes cut = savedBytes(sheet);
    // Removing the last 6 bytes ends the data within the sheet's fields, before any sub-sheet list
    // could begin.
    cut.resize(cut.size() - 6);
    Character partial;
    Common::BinaryReaderWrapper r(cut);
    // The error still reaches the caller, but only after the search for sub-sheets has run, so the
    // half-read record can be used.
    EXPECT_THROW(partial.load(r), EndOfData);
    EXPECT_EQ(subNames(partial), (std::vector<std::string>{"walk", "run"}));

    // A stored sub-sheet whose file is gone is left out, with a message.
    Character hero = make<Character>(".\\res\\character\\2d\\hero.png");
    Character2DAnimSet gone;
    gone.name = "gone";
    gone.path = "assets/resources/res/character/2d/hero_gone.png";
    // Put at the front, so the entries after it show that dropping one does not end the reading of
    // the list.
    hero.subItemList.insert(hero.subItemList.begin(), gone);
    LogCapture log;
    auto read = loadAs<Character>(savedBytes(hero));
    // The two sheets are both stored in the record and present in the folder, yet each is listed
    // once.
    EXPECT_EQ(subNames(*read), (std::vector<std::string>{"walk", "run"}));
    EXPECT_TRUE(log.contains("Not Found : "));
}

TEST_F(Resources, ModelsAndParticlesHaveNoSubSheets) {
    // The capital extension still makes it a model, which has no sheets to search for and reports
    // no related files.
    Character boss = make<Character>(".\\res\\character\\3d\\BOSS.FBX");
    EXPECT_EQ(boss.getDisplayType(), Character::DisplayType::MODEL);
    EXPECT_TRUE(boss.subItemList.empty());
    EXPECT_TRUE(boss.getRelatedFiles().empty());

    Character fire = make<Character>(".\\res\\character\\3d\\fire.ptcl");
    EXPECT_EQ(fire.getDisplayType(), Character::DisplayType::PARTICLE);
    EXPECT_TRUE(fire.subItemList.empty());
    // A particle file brings its texture along: fire.ptcl is listed with the fire.png in the
    // texture folder beside it.
    EXPECT_EQ(fire.getRelatedFiles(),
              (std::vector<std::string>{"assets/resources/res/character/3d/fire.ptcl",
                                        "assets/resources/res/character/3d/texture/fire.png"}));
    EXPECT_THROW(fire.containsMotions("walk"), Common::NotImplemented);
}

// ---- Faces ----

TEST_F(Resources, FaceExpressionsFromTheFolder) {
    const std::string alice = "assets/resources/res/face/alice/";
    struct Case {
        std::string folder;
        std::array<std::string, 4> paths;
        bool single;
    };
    // Alice has pictures for normal and anger only, so index 2 gets its own file and the other
    // three fall back to the normal one. The empty list given for bob is filled in below, and
    // carol's folder holds no picture at all.
    for (const Case& c : {
             Case{".\\res\\face\\alice",
                  {alice + "alice_normal.png", alice + "alice_normal.png", alice + "alice_anger.png",
                   alice + "alice_normal.png"},
                  false},
             Case{".\\res\\face\\bob", {}, true},
             Case{".\\res\\face\\carol", {"", "", "", ""}, true},
         }) {
        SCOPED_TRACE(c.folder);
        Face face = make<Face>(c.folder);
        std::array<std::string, 4> expected = c.paths;
        // One picture named after the folder serves all four expressions.
        if (c.folder.ends_with("bob")) expected.fill("assets/resources/res/face/bob/bob.png");
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(face.getFacePath(static_cast<Face::FaceType>(t)), expected[t]);
        EXPECT_EQ(face.isSingle, c.single);
        // The list always has four entries in expression order, so it can hold repeated paths and,
        // for an empty folder, empty strings.
        EXPECT_EQ(face.getRelatedFiles(), std::vector<std::string>(expected.begin(), expected.end()));
    }
}

// ---- Chips ----

TEST_F(Resources, ChipFlagByte) {
    // The flag byte decides and the file name is not consulted: 0x41 turns on walkable and poison,
    // although the name carries uw and sq. For the same reason the name stays res, as stored, and
    // does not become grass.
    auto chip = loadAs<MapChip>(resourceBytes(".\\res\\map\\terrain\\012_grass_uw_sq.png", {0x41}));
    EXPECT_TRUE(chip->walkable);
    EXPECT_TRUE(chip->poison);
    EXPECT_FALSE(chip->squareShape || chip->liquid || chip->wave || chip->stair || chip->slope);
    EXPECT_EQ(chip->type, MapChip::ChipType::TERRAIN);
    EXPECT_EQ(chip->name, "res");
    // The category is the name of the folder the image lies in, and the option filter below
    // compares against it.
    EXPECT_EQ(chip->category, "terrain");
    EXPECT_TRUE(chip->isOptionMatched("terrain"));
    EXPECT_FALSE(chip->isOptionMatched("artifact"));

    auto slope = loadAs<MapChip>(resourceBytes(".\\res\\map\\terrain\\003_water_lq_wv.png", {0x20}));
    // The slope bit alone, 0x20, is enough to change the type. The lq and wv in the file name
    // again have no effect.
    EXPECT_EQ(slope->type, MapChip::ChipType::STAIR_OR_SLOPE);
    EXPECT_FALSE(slope->walkable);
    EXPECT_EQ(roundTrip(*slope)->flagByte(), 0x20);

    // Must precede the load, as the source goes into the category: the same folder name gets _sys
    // at its end, which keeps common chips apart from the user's own.
    ResourceItem::sCurrentSourceMode = ResourceSource::RES_SYSTEM;
    auto system = loadAs<MapChip>(resourceBytes(".\\res\\map\\terrain\\001_snow.png", {0x01}));
    EXPECT_EQ(system->category, "terrain_sys");
}

// An old chip record has no flag byte: index, name and flags come from the file name.
TEST_F(Resources, OldChipRecordsReadTheirFileName) {
    struct Case {
        std::string path;
        std::int32_t index;
        std::string name;
        bool walkable, square, liquid, wave;
        MapChip::ChipType type;
    };
    const auto TERRAIN = MapChip::ChipType::TERRAIN, STAIR = MapChip::ChipType::STAIR_OR_SLOPE;
    // A leading 012 gives index 12, while chips in the artifact folder get 100 added, so 005
    // becomes 105. The marks after the name set the flags: uw not walkable, sq square, lq liquid,
    // wv wave, and st makes the chip a stair.
    for (const Case& c : {
             Case{".\\res\\map\\terrain\\012_grass_uw_sq.png", 12, "grass", false, true, false, false,
                  TERRAIN},
             Case{".\\res\\map\\terrain\\003_water_lq_wv.png", 3, "water", true, false, true, true, TERRAIN},
             Case{".\\res\\map\\artifact\\005_rock_st.png", 105, "rock", true, false, false, false, STAIR},
         }) {
        SCOPED_TRACE(c.path);
        auto chip = loadAs<MapChip>(resourceBytes(c.path));
        EXPECT_EQ(chip->_index, c.index);
        EXPECT_EQ(chip->name, c.name);
        EXPECT_EQ(chip->walkable, c.walkable);
        EXPECT_EQ(chip->squareShape, c.square);
        EXPECT_EQ(chip->liquid, c.liquid);
        EXPECT_EQ(chip->wave, c.wave);
        EXPECT_EQ(chip->type, c.type);
        // None of these file names carries a mark for poison, so it stays at its default.
        EXPECT_FALSE(chip->poison);
    }
    MapChip fresh;
    EXPECT_TRUE(fresh.walkable);
    EXPECT_EQ(fresh.flagByte(), MapChip::FLAG_WALKABLE);
}

TEST_F(Resources, OldChipSets) {
    // The attribute grid keeps at most its 1600 bytes; the rest are read past.
    Bytes extra;
    BinaryWriter w;
    // The stored count is 100 more than the grid can hold.
    w.WriteInt32(1700);
    // A remainder by 251 keeps each value within a byte and makes the pattern differ from one
    // repeating every 256 bytes. The last byte kept is 1599 % 251 = 93.
    for (int i = 0; i < 1700; ++i)
        w.WriteByte(static_cast<std::uint8_t>(i % 251));
    extra = w.stream().buffer();
    std::string folder = ".\\res\\oldchip\\set1";
    {
        LogCapture log;
        MapChipOld set;
        Bytes bytes = resourceBytes(folder, extra);
        Common::BinaryReaderWrapper r(bytes);
        set.load(r);
        // The surplus must be consumed, or whatever follows the grid would be read from the wrong
        // position.
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(set.attributes[1599], 1599 % 251);
        EXPECT_FALSE(log.messages().empty());
    }
    BinaryWriter few;
    few.WriteInt32(3);
    for (std::uint8_t b : {7, 8, 9})
        few.WriteByte(b);
    auto set = loadAs<MapChipOld>(resourceBytes(folder, few.stream().buffer()));
    EXPECT_EQ(set->attributes[2], 9);
    // With only 3 bytes stored, the rest of the grid stays at zero.
    EXPECT_EQ(set->attributes[3], 0);
    EXPECT_EQ(roundTrip(*set)->attributes, set->attributes);

    auto chips = set->getChipPathList();
    // The three are sand, rock and tree. The stair image is left out here and has its own list
    // below.
    ASSERT_EQ(chips.size(), 3u); // grass.png and x_y.png are no chip images
    EXPECT_EQ(chips[0].index, 1);
    EXPECT_EQ(chips[0].name, "sand");
    EXPECT_TRUE(chips[0].liquid && chips[0].walkable);
    // The folder keeps its resolved slashes while the parts below it are joined with backslashes,
    // so the path is mixed and code comparing it has to expect that.
    EXPECT_EQ(chips[0].path, "assets/resources/res/oldchip/set1\\terrain\\001_sand_lq.png");
    EXPECT_FALSE(chips[1].walkable);
    // Artifacts again get 100 added, 004 becoming 104, while the stair below keeps its plain
    // number 3.
    EXPECT_EQ(chips[2].index, 104);
    EXPECT_EQ(chips[2].type, ChipTypeOld::ARTIFACT);
    auto stairs = set->getStairPathList();
    ASSERT_EQ(stairs.size(), 1u);
    EXPECT_EQ(stairs[0].index, 3);
    EXPECT_EQ(stairs[0].name, "steps");
    EXPECT_TRUE(stairs[0].stair);
}

// ---- Map objects ----

// A map object's own fields after the path, in the sparse form: half size, cells, the ignored
// byte and the three flags.
Bytes objectFields(std::int32_t h, const std::vector<std::array<std::int32_t, 3>>& cells, bool full = true) {
    BinaryWriter w;
    w.WriteInt32(h);
    // Only cells with content are stored, each with its two indexes and a 32-bit value, so their
    // number comes first.
    w.WriteInt16(static_cast<std::int16_t>(cells.size()));
    for (const auto& [i, j, v] : cells) {
        w.WriteInt16(static_cast<std::int16_t>(i));
        w.WriteInt16(static_cast<std::int16_t>(j));
        w.WriteInt32(v);
    }
    // Leaving this part out gives a record that ends right after its cells.
    if (full) {
        w.WriteByte(0);
        // Animated, then the billboard and foothold flags. False for the first and true for the
        // last are the opposite of their defaults, so a skipped read would show.
        w.WriteBoolean(false);
        w.WriteBoolean(true);
        w.WriteBoolean(true);
    }
    return w.stream().buffer();
}

const std::string kHouse = ".\\res\\mapobject\\house\\house.fbx";

TEST_F(Resources, MapObjectCollisionAndBounds) {
    // Cells at i = h + 2 .. h + 4 on the centre row; one outside the grid, one at a negative
    // index: both skipped.
    const std::int32_t h = 5;
    // Half size 5 gives a grid of 10 by 10 with indexes 0 to 9, so index 10 is just outside. The
    // value 0x10000 | 9 packs two things: height 9 in the low 16 bits and a flag in the bit above
    // them.
    auto o = loadAs<MapObject>(resourceBytes(
        kHouse, objectFields(h, {{7, 5, 3}, {8, 5, 0x10000 | 9}, {9, 5, 4}, {10, 5, 50}, {-1, 2, 60}})));
    EXPECT_EQ(o->heightMapHalfSize, 5);
    EXPECT_EQ(o->cell(8, 5), (MapObject::CollisionInfo{9, true}));
    // Asking for a cell outside the grid gives an empty one, so callers may probe beyond the edge.
    EXPECT_EQ(o->cell(10, 5), (MapObject::CollisionInfo{}));
    EXPECT_EQ(o->occupiedCells().size(), 3u);
    // Positions are index minus half size: 7 to 9 become 2 to 4, so maxx is 4, while minx stays at
    // 0, the centre. Row 5 becomes 0, and maxy is the greatest height, 9.
    EXPECT_EQ(std::vector<std::int32_t>({o->minx, o->maxx, o->minz, o->maxz, o->maxy}),
              std::vector<std::int32_t>({0, 4, 0, 0, 9}));
    EXPECT_FALSE(o->isAnimated);
    EXPECT_TRUE(o->isBillboard && o->isFoothold);
    EXPECT_EQ(o->category, "house");
    EXPECT_TRUE(o->isOptionMatched("house"));
    // The model comes first, then the definition file beside it and the file in its motion folder.
    EXPECT_EQ(o->getRelatedFiles(),
              (std::vector<std::string>{"assets/resources/res/mapobject/house/house.fbx",
                                        "assets/resources/res/mapobject/house/house.def",
                                        "assets/resources/res/mapobject/house/motion/open.fbx"}));
    auto copy = roundTrip(*o);
    EXPECT_EQ(copy->cell(8, 5), (MapObject::CollisionInfo{9, true}));

    auto empty = loadAs<MapObject>(resourceBytes(kHouse, objectFields(4, {})));
    // With no cells the bounds shrink to the centre, but the height stays at 1 and does not become
    // 0.
    EXPECT_EQ(std::vector<std::int32_t>({empty->minx, empty->maxx, empty->minz, empty->maxz, empty->maxy}),
              std::vector<std::int32_t>({0, 0, 0, 0, 1}));
}

TEST_F(Resources, MapObjectGridIsAtMost256Wide) {
    LogCapture log;
    // All three cells fit the stored width of 600, but the grid is cut to 256, so index 255 is the
    // last one kept and the other two are dropped.
    auto o = loadAs<MapObject>(
        resourceBytes(kHouse, objectFields(300, {{255, 0, 2}, {256, 0, 2}, {599, 599, 2}})));
    EXPECT_EQ(o->heightMapHalfSize, 128);
    EXPECT_EQ(o->gridSize(), 256);
    EXPECT_EQ(o->occupiedCells().size(), 1u);
    EXPECT_EQ(o->cell(255, 0).height, 2);
    EXPECT_TRUE(log.contains("cut to 128"));
    // A negative half size gives a grid without cells, and the cell stored for it is dropped.
    EXPECT_EQ(loadAs<MapObject>(resourceBytes(kHouse, objectFields(-3, {{0, 0, 1}})))->gridSize(), 0);
}

TEST_F(Resources, MapObjectOlderLayouts) {
    // Before version 2 every cell's height is stored, row by row (first index outer). (A
    // version-1 header has the name first.)
    BinaryWriter dense;
    dense.WriteString("crate");
    dense.WriteGuid(Guid::NewGuid());
    dense.WriteString(kHouse);
    // Half size 1 means a grid of 2 by 2, so exactly four heights follow. The second of them, 5,
    // belongs to cell (0, 1).
    dense.WriteInt32(1);
    for (std::int32_t v : {0, 5, 0, 0})
        dense.WriteInt32(v);
    for (std::uint8_t b : {0, 1, 0, 0})
        dense.WriteByte(b);
    // The version is passed in because the bytes themselves do not tell which layout they use.
    auto o = loadAs<MapObject>(dense.stream().buffer(), 1);
    EXPECT_EQ(o->cell(0, 1).height, 5);
    EXPECT_EQ(o->occupiedCells().size(), 1u);
    // Cell (0, 1) lies at x = 0 - 1 = -1 and z = 1 - 1 = 0. The upper bound is -1 as well, so it
    // comes from the cells alone and does not reach to the centre.
    EXPECT_EQ(std::vector<std::int32_t>({o->minx, o->maxx, o->minz, o->maxz, o->maxy}),
              std::vector<std::int32_t>({-1, -1, 0, 0, 5}));

    // A record that ends after its cells keeps its flags at their defaults, with bounds from
    // the cells read.
    EXPECT_THROW(
        {
            MapObject cut;
            Bytes b = resourceBytes(kHouse, objectFields(2, {{3, 3, 7}}, false));
            Common::BinaryReaderWrapper r(b);
            try {
                cut.load(r);
            } catch (const EndOfData&) {
                // The half-read object exists only inside this block, so it is checked here before
                // the exception is passed on to the outer expectation.
                EXPECT_EQ(cut.maxy, 7);
                // Cell index 3 with half size 2 lies at x = 1.
                EXPECT_EQ(cut.maxx, 1);
                EXPECT_TRUE(cut.isAnimated);
                EXPECT_FALSE(cut.isFoothold);
                // Without this the outer check would see no exception and fail.
                throw;
            }
        },
        EndOfData);
}

TEST_F(Resources, IconCells) {
    Icon::Ref ref;
    EXPECT_EQ(ref.getRect(), (Icon::Rect{0, 0, 32, 32}));
    ref.x = 6;
    ref.y = 1;
    // Cells are 32 wide and high, so column 6 starts at 6 * 32 = 192 and row 1 at 32.
    EXPECT_EQ(ref.getRect(), (Icon::Rect{192, 32, 32, 32}));
    BinaryWriter w;
    ref.save(w);
    Bytes b = w.stream().buffer();
    // The size is part of the stored layout; a change would shift everything saved after the
    // reference.
    EXPECT_EQ(b.size(), 18u);
    BinaryReader r(b);
    EXPECT_EQ(Icon::Ref(r), ref);
}

} // namespace
} // namespace Morva::Test

namespace Morva::Test {
namespace {

TEST(ResourceFolders, DefaultFolderOfEachKind) {
    using Common::Resource::ResourceItem;
    namespace R = Common::Resource;
    struct Case {
        // A type index names a kind without needing a record of it, so kinds can be listed in a
        // table.
        std::type_index kind;
        std::string path, folder;
    };
    // Characters are the one kind listed here whose folder depends on the file: a picture goes to
    // 2D, in capitals too, and a model to 3D. Kinds without a folder of their own give an empty
    // string.
    for (const Case& c : {
             Case{typeid(R::Bgm), "a.ogg", "res\\bgm"},
             Case{typeid(R::Character), "hero.PNG", "res\\character\\2D"},
             Case{typeid(R::Character), "boss.fbx", "res\\character\\3D"},
             Case{typeid(R::MapObject), "", "res\\mapobject"},
             Case{typeid(R::MapBackground), "", "res\\map_bg"},
             Case{typeid(R::MapChipOld), "", ""},
             Case{typeid(ResourceItem), "", ""},
             Case{typeid(Common::Rom::IgnoreItem), "", ""},
         }) {
        SCOPED_TRACE(Catalog::getTypeFullName(c.kind) + " " + c.path);
        EXPECT_EQ(ResourceItem::getDefaultResourceFolderName(c.path, c.kind), c.folder);
    }
    // This overload takes a record in place of a type index and leads to the folder of that
    // record's kind.
    EXPECT_EQ(ResourceItem::getDefaultResourceFolderName("", R::Face{}), "res\\face");
}

} // namespace
} // namespace Morva::Test
