// Whole headless frames of a recorded talk with the demo's guide (tools/demo/guide_story.txt), as
// `morva --input` plays it: the guide's choices over its greeting, and the story that the guide's
// tale starts, with Aldo and Mira's dialogue and the chapter's caption. Each frame is compared
// with its committed image (MORVA_UPDATE_GOLDEN=1 writes them anew), and the windows, texts and
// pictures a player reads in it are checked on the field.
#include "field/StartMap.h"
#include "support/GoldenFrame.h"

#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/SystemData.h"
#include "field/MapScene.h"
#include "host/SpriteManager.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"
#include "ui/ChoicesWindow.h"
#include "ui/MessageWindow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Morva::Host::Testing {
namespace {

using Engine::SpriteManager;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
const std::string kTalk = std::string(MORVA_SOURCE_DIR) + "/tools/demo/guide_story.txt";

// The frames looked at: the choices open over the greeting; the first line of the dialogue; the
// caption once it has faded in.
constexpr int kChoicesFrame = 760;
constexpr int kDialogueFrame = 1000;
constexpr int kCaptionFrame = 1180;
constexpr int kLastFrame = 1300;

// What one frame showed: its picture, its texts, and the windows and pictures that stood.
struct Shot {
    Platform::Image frame;
    std::vector<std::string> texts;
    bool choices = false;
    int selected = -1;
    bool message = false;
    bool speakers = false;
    // The caption's band and its lines.
    bool band = false;
    std::vector<std::string> caption;
};

bool showsText(const Shot& shot, const std::string& text) {
    for (const std::string& t : shot.texts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

struct TalkRun {
    std::map<int, Shot> shots;
    bool storySeen = false;
};

TalkRun replayTalk() {
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    TalkRun run;
    if (!game.hasDevice()) return run;
    std::string error;
    auto events = Platform::InputRecording::load(kTalk, error);
    EXPECT_TRUE(events) << error;
    if (!events) return run;
    Platform::InputReplay replay(std::move(*events));
    for (int frame = 0; frame <= kLastFrame; ++frame) {
        for (const Platform::InputEvent& e : replay.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        if (frame != kChoicesFrame && frame != kDialogueFrame && frame != kCaptionFrame) continue;
        Engine::MapScene* field = game.game() ? game.game()->mapScene.get() : nullptr;
        if (!field) continue;
        Shot& shot = run.shots[frame];
        Platform::OverlayRenderer overlay;
        overlay.draw(game.lastOverlay, game.device()->frame());
        shot.frame = game.device()->readFrame();
        // The window's text as far as it has been typed, and the options of the choices.
        shot.texts.push_back(field->messageWindow->messageText);
        for (const std::string& option : field->choicesWindow->choices)
            shot.texts.push_back(option);
        shot.choices = field->choicesWindow->IsActive();
        shot.selected = field->choicesWindow->nowSelected;
        shot.message = field->messageWindow->isVisible();
        SpriteManager& pictures = field->GetSpriteManager();
        shot.speakers = pictures.isVisible(SpriteManager::DIALOGUE_SPRITE_A) &&
                        pictures.isVisible(SpriteManager::DIALOGUE_SPRITE_B);
        shot.band = pictures.isVisible(SpriteManager::TELOP_SPRITE_BG);
        if (pictures.isVisible(SpriteManager::TELOP_SPRITE_TEXT))
            if (auto* text =
                    dynamic_cast<SpriteManager::TextSprite*>(pictures.get(SpriteManager::TELOP_SPRITE_TEXT)))
                shot.caption = text->texts;
    }
    run.storySeen = game.game() && game.game()->data->system->GetSwitch(2);
    Platform::InputDevices::reset();
    return run;
}

// Each golden frame is compared (or, with MORVA_UPDATE_GOLDEN=1, written); true when written.
bool golden(const Shot& shot, const std::string& name) {
    bool written = false;
    EXPECT_TRUE(Test::matchesGolden(shot.frame, kGoldenDir + name + ".png", name, written));
    return written;
}

// One test for the whole run, which is long: one replay serves every frame looked at.
TEST(RecordedStory, TheGuidesChoicesTheDialogueAndTheCaptionShowAtTheirFrames) {
    const TalkRun run = replayTalk();
    if (run.shots.empty()) GTEST_SKIP() << "no graphics device";
    ASSERT_EQ(run.shots.size(), 3u);
    bool written = false;

    // The guide's greeting in its window, the three options over it, the first one marked.
    const Shot& choices = run.shots.at(kChoicesFrame);
    EXPECT_TRUE(choices.message);
    EXPECT_TRUE(choices.choices);
    EXPECT_EQ(choices.selected, 0);
    EXPECT_TRUE(showsText(choices, "Welcome to the lake, traveller."));
    for (const char* option : {"Tell me about this place", "Who made this place?", "Goodbye"})
        EXPECT_TRUE(showsText(choices, option)) << option;
    written |= golden(choices, "story_choices");

    // Aldo speaks, with Mira's picture across from him.
    const Shot& dialogue = run.shots.at(kDialogueFrame);
    EXPECT_TRUE(dialogue.message);
    EXPECT_FALSE(dialogue.choices);
    EXPECT_TRUE(dialogue.speakers);
    EXPECT_TRUE(showsText(dialogue, "Aldo: A chest by the water"));
    written |= golden(dialogue, "story_dialogue");

    // The chapter's caption on its band.
    const Shot& caption = run.shots.at(kCaptionFrame);
    EXPECT_TRUE(caption.band);
    EXPECT_EQ(caption.caption, std::vector<std::string>{"Chapter 1: The Cellar Key"});
    EXPECT_FALSE(caption.choices);
    written |= golden(caption, "story_caption");

    EXPECT_TRUE(run.storySeen) << "the story has played to its end";
    if (written) GTEST_SKIP() << "wrote the golden frames";
}

} // namespace
} // namespace Morva::Host::Testing
