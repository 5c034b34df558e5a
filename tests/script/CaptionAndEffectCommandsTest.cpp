// Captions, credits and effect animations on the fake field: the caption shown until its empty
// message is dismissed, credits crossing the screen (faster while decide is held), the
// background picture kept to the game's resource files, and effects drawn on characters, the
// screen and pictures with the character's colour given back at the end.
#include "../data/PackagedFolder.h"
#include "script/FakeScriptContext.h"

#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "data/resource/Sprite.h"
#include "data/rom/Effect.h"
#include "field/EffectDrawer.h"
#include "host/Graphics.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;
using Sprites = Engine::SpriteManager;
// The slots that the TELOP lines draw in; the tests read them back from the sprite manager to see
// what is on the screen.
constexpr int BG = Sprites::TELOP_SPRITE_BG;
constexpr int TEXT = Sprites::TELOP_SPRITE_TEXT;

// The pictures are looked up in the fake's own catalog.
struct CatalogOwner : Engine::PictureOwner {
    explicit CatalogOwner(Common::Catalog* c) : catalog(c) {}
    Common::Catalog* pictureCatalog() const override { return catalog; }
    Common::Catalog* catalog;
};

class Captions : public testing::Test {
protected:
    // The file list names band.png but has no entry for secret.png, although both are in the
    // mounted folder. That difference lets the background test tell a listed picture from one that
    // merely exists.
    Captions() {
        files.add("res/image/band.png", png(64, 32));
        files.add("secret.png", png(8, 8));
        files.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nD\tres/image\nF\tres/image/band.png\tres/image/\n");
        Engine::Graphics::Initialize("", false, false);
        field.sprites.owner = &owner;
    }
    // The runner that holds the interface is kept in a static, so without this reset a caption
    // left open by one test would block the next.
    void TearDown() override { ScriptRunner::resetStatics(); }

    static std::string png(int w, int h) {
        auto bytes = Platform::Image(w, h, {255, 255, 255, 255}).encodePng();
        return {bytes.begin(), bytes.end()};
    }
    // A picture record whose path is the text given, as a record read from any database (or
    // downloaded content) could hold it.
    Common::Guid picture(const std::string& path) {
        auto& record = field.addRecord<Common::Resource::Sprite>();
        record.path = path;
        return record.guId;
    }
    // Run only sets the runner going; its lines are carried out by the frames that follow.
    ScriptRunner& start(const std::vector<Line>& lines) {
        ScriptRunner& r = field.add(Trigger::NONE, lines);
        r.Run();
        return r;
    }
    // One frame of the field with the picture layer's step.
    void frame() {
        field.frame();
        field.sprites.Update();
    }
    // Counts the frames until the runner leaves the Running state. The limit turns a runner that
    // hangs into a failed expectation instead of an endless loop.
    int framesWhileRunning(ScriptRunner& r, int limit = 2000) {
        int n = 0;
        for (; r.state == State::Running && n < limit; ++n)
            frame();
        return n;
    }
    // Null for a slot that nothing has been shown in, so callers check the pointer before they
    // read it.
    const Sprites::SpriteDef* slot(int i) const { return field.sprites.get(i); }

    PackagedFolder files;
    FakeScriptContext field;
    // Declared after the field because its initialiser asks the field for the catalog, and members
    // are built in order of declaration.
    CatalogOwner owner{&field.catalog()};
};

TEST_F(Captions, ACaptionStaysUntilItsMessageIsDismissedThenFadesOutAndFreesTheInterface) {
    // The WAIT line gives curLine somewhere to go once the caption is over, which is how the loop
    // further down notices the end.
    ScriptRunner& r = start({{F::TELOP, 0, {"Chapter", 0, 0}}, {F::WAIT, 0, {1, 0}}});
    ScriptRunner& other = start({{F::MESSAGE, 0, {"later", 0}}});
    // Forty frames are twice the fade-in, so both colours have reached full alpha and the caption
    // is now only waiting.
    for (int i = 0; i < 40; ++i)
        frame();
    EXPECT_EQ(field.messages, (std::vector<std::string>{""})) << "an empty message; the other runner waits";
    EXPECT_EQ(ScriptRunner::excludedScript, &r);
    ASSERT_NE(slot(TEXT), nullptr);
    EXPECT_TRUE(slot(TEXT)->visible);
    EXPECT_EQ(slot(TEXT)->nowColor.a, 255) << "faded in over 20 frames";
    EXPECT_EQ(slot(TEXT)->nowX, 480);
    const auto* text = dynamic_cast<const Sprites::TextSprite*>(slot(TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->texts, (std::vector<std::string>{"<Chapter>"})) << "placeholders replaced";
    ASSERT_NE(slot(BG), nullptr);
    EXPECT_EQ(slot(BG)->nowColor.a, 255);
    EXPECT_EQ(slot(BG)->nowScaleX, 960.0f) << "a band across the screen";

    field.CloseMessageWindow();
    int frames = 0;
    // Stops at the first frame on which the caption's line is left, so the count covers the
    // fade-out. The bound of 100 keeps a stuck caption from looping for ever.
    while (r.curLine == 0 && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 20) << "the text fades out over 20 frames";
    EXPECT_FALSE(slot(TEXT)->visible);
    EXPECT_FALSE(slot(BG)->visible);
    EXPECT_EQ(field.messages.back(), "later") << "the interface is free again";
    EXPECT_EQ(ScriptRunner::excludedScript, &other);
}

TEST_F(Captions, CreditsCrossTheScreenFromBelowAndDecideHurriesThem) {
    // Plays the same credits with the given key held and returns how many frames they took after
    // the first one, which is spent on checking the start and end positions.
    auto run = [this](int key) {
        field.keyDown = key;
        // The last attribute, 1 here and 0 for the captions that stay, selects the scrolling text.
        // No message has to be closed, so the runner ends by itself.
        ScriptRunner& r = start({{F::TELOP, 0, {"Cast\nCrew", 2, 1}}});
        frame();
        const Sprites::SpriteDef* text = slot(TEXT);
        EXPECT_GT(text->nowY, 540) << "starts below the screen";
        EXPECT_LT(text->endY, 0) << "ends above it";
        // The slot may still be empty when no background was ever shown, and that counts as hidden
        // too.
        EXPECT_EQ(slot(BG) ? slot(BG)->visible : false, false) << "background 2 shows nothing";
        return framesWhileRunning(r);
    };
    const int plain = run(-1);
    const int hurried = run(4);
    EXPECT_GT(plain, 1080) << "twice the screen height and the text's";
    // One normal step and three extra make four a frame, so the hurried run takes about a quarter
    // of the time: 1200 frames would become 300, and 900 is still below 1200. Comparing with three
    // leaves room for rounding.
    EXPECT_LT(hurried * 3, plain) << "three extra steps a frame";
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
}

TEST_F(Captions, ABackgroundPictureComesOnlyFromTheGamesResourceFiles) {
    struct Case {
        std::string path;
        bool shown;
    };
    // The second path steps back up but still ends at the listed band.png. The third goes down two
    // folders and up three, so it leaves the resource folder. The last is the full path of a file
    // that does exist, so its refusal is not just a failed lookup.
    const std::vector<Case> cases{
        {"res/image/band.png", true},
        {"res/other/../image/band.png", true},
        {"res/image/../../../secret.png", false},
        {"/etc/passwd", false},
        {files.path().string() + "/secret.png", false},
    };
    for (const Case& c : cases) {
        ScriptRunner& r = start({{F::TELOP, 0, {"x", 1, picture(c.path), 0}}});
        frame();
        const Sprites::SpriteDef* bg = slot(BG);
        // band.png is 64 wide and secret.png only 8, so the width shows which picture was loaded
        // and not merely that some background is visible.
        const bool shown = bg && bg->visible && bg->sizeX == 64;
        EXPECT_EQ(shown, c.shown) << c.path;
        // A refused picture must not hold up the caption itself: it is dismissed and runs to its
        // end as usual, which also frees the interface for the next case.
        field.CloseMessageWindow();
        framesWhileRunning(r);
        EXPECT_EQ(r.state, State::Stopped) << c.path;
    }
}

TEST_F(Captions, AStoppedCaptionHidesItselfAndFreesTheInterface) {
    ScriptRunner& r = start({{F::TELOP, 0, {"x", 1, picture("res/image/band.png"), 0}}});
    frame();
    ASSERT_TRUE(slot(BG)->visible);
    // Stops the runner with the message still open and no frame afterwards, so hiding the sprites
    // and giving up the interface must happen inside finalize, without the fade.
    r.finalize();
    EXPECT_FALSE(slot(BG)->visible);
    EXPECT_FALSE(slot(TEXT)->visible);
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
}

// ---- Effects ----

class Effects : public testing::Test {
protected:
    void TearDown() override { ScriptRunner::resetStatics(); }

    // An effect of key frames at 0 and 4 whose target colour is red.
    Common::Guid effect(Common::Rom::Effect::OrigPos orig = Common::Rom::Effect::OrigPos::ORIG_CENTER) {
        auto& e = field.addRecord<Common::Rom::Effect>();
        // ORIG_CENTER leaves the effect on its target, while ORIG_SCREEN puts it at the middle of
        // the screen whatever the target is.
        e.origPos = orig;
        e.getFrameByTiming(0, true)->targetFlash = Common::Rom::Effect::FlashDef{{255, 0, 0, 255, false}};
        // The later key frame carries no flash; it is there to give the effect a length, so that
        // it plays for more than three frames.
        e.getFrameByTiming(4, true);
        return e.guId;
    }
    ScriptRunner& start(const std::vector<Line>& lines, Engine::MapCharacter* chr = nullptr) {
        ScriptRunner& r = field.add(Trigger::NONE, lines, chr);
        r.Run();
        return r;
    }
    int framesWhileRunning(ScriptRunner& r) {
        int n = 0;
        for (; r.state == State::Running && n < 100; ++n)
            field.frame();
        return n;
    }

    FakeScriptContext field;
    // Away from the hero's position and from the screen's middle, so a draw at 7, 3 can only come
    // from this character.
    Engine::MapCharacter* npc = field.addCharacter(FakeScriptContext::at(7, 3));
};

TEST_F(Effects, AnEffectIsDrawnWhereItsTargetIsUntilItEnds) {
    // Fills picture slot 5 at 100, 50 as the target of the last case.
    field.sprites.ShowRect(5, 1000, 1000, {}, {}, 100, 50);
    struct Case {
        std::vector<AttrValue> attrs;
        int x, y;
    };
    const Common::Guid e = effect();
    // The first attribute picks the target. Target 3 takes the slot number as an extra attribute,
    // which moves the effect's id one place further on.
    const std::vector<Case> cases{
        {{0, e}, 7, 3}, // this event (the fake's screen position is its cell)
        {{1, e}, 0, 0}, // the hero
        {{2, e}, 480, 270},
        {{3, 5, e}, 100, 50},
    };
    for (const Case& c : cases) {
        // Drops the draws of the case before, so that the front entry is the first draw of this
        // runner.
        field.effectDraws.clear();
        ScriptRunner& r = start({{F::EFFECT, 0, c.attrs}}, npc);
        EXPECT_GT(framesWhileRunning(r), 3);
        ASSERT_FALSE(field.effectDraws.empty());
        EXPECT_EQ(field.effectDraws.front().x, c.x);
        EXPECT_EQ(field.effectDraws.front().y, c.y);
        EXPECT_EQ(r.state, State::Stopped);
    }
}

TEST_F(Effects, ACharacterTakesTheEffectsColourWhileItPlays) {
    ScriptRunner& r = start({{F::EMOTE, 0, {0, effect()}}}, npc);
    field.frame();
    field.frame();
    // A reference to the live character, so the checks after the effect has ended read its state
    // at that time.
    const FakeScriptContext::Character& c = FakeScriptContext::of(npc);
    EXPECT_TRUE(c.overrideColor);
    EXPECT_TRUE(c.heroSymbol);
    EXPECT_EQ(c.color.r, 255);
    framesWhileRunning(r);
    EXPECT_FALSE(c.overrideColor);
    EXPECT_FALSE(c.heroSymbol);
}

TEST_F(Effects, TheRunnerKeepsItsPlayerForTheSameEffectAndAScreenEffectIgnoresItsTarget) {
    const Common::Guid screen = effect(Common::Rom::Effect::OrigPos::ORIG_SCREEN);
    // Both lines name this event as the target, yet the effect is expected at x 480 and not at the
    // character's 7.
    ScriptRunner& r = start({{F::EFFECT, 0, {0, screen}}, {F::EFFECT, 0, {0, screen}}}, npc);
    field.frame();
    // Taken while the first line plays; the draws of the second line must come from the same
    // object.
    const Engine::EffectDrawer* first = r.efDrawer.get();
    framesWhileRunning(r);
    for (const auto& d : field.effectDraws) {
        EXPECT_EQ(d.drawer, first);
        EXPECT_EQ(d.x, 480);
    }
    EXPECT_FALSE(FakeScriptContext::of(npc).overrideColor);
}

TEST_F(Effects, NoEffectRecordPlaysNothingAndAnEmptyPictureSlotShowsNothing) {
    // The id belongs to no record, so the line is passed over and the runner has stopped after one
    // frame.
    ScriptRunner& none = start({{F::EFFECT, 0, {0, Common::Guid::NewGuid()}}}, npc);
    field.frame();
    EXPECT_EQ(none.state, State::Stopped);
    // Slot 9 has had no picture, so there is no position to draw at, but the effect still uses up
    // its time.
    ScriptRunner& onSlot = start({{F::EFFECT, 0, {3, 9, effect()}}}, npc);
    field.frame();
    EXPECT_EQ(onSlot.state, State::Running) << "plays on while the slot is empty";
    framesWhileRunning(onSlot);
    EXPECT_TRUE(field.effectDraws.empty()) << "but is drawn nowhere";
}

} // namespace
} // namespace Morva::Test
