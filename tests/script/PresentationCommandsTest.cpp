// The presentation commands on the fake field: messages and choices with the exclusive lock,
// the screen's colour changes, shakes and flashes, the pictures and texts of the picture layer,
// and the music and sound commands' bookkeeping.
#include "script/FakeScriptContext.h"

#include "data/resource/Bgm.h"
#include "ui/ChoicesWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;
using Color = Engine::FieldSeam::Color;
using Sprites = Engine::SpriteManager;

// The exclusive lock, the pushed dialogue and the choice window's position are statics, shared by
// all fields, while the runners they point to belong to one field. The fixture therefore pairs a
// field per test with a reset after it.
class Presentation : public testing::Test {
protected:
    // Runs while field still exists. Without it the statics could keep pointing at runners
    // destroyed with the field, and the next test would find the lock taken.
    void TearDown() override {
        ScriptRunner::resetStatics();
        Engine::ChoicesWindow::nextPosition = Engine::ChoicesWindow::SELECTION_POS_CENTER;
    }

    // Only marks the script as running; its first command is executed by the next frame() or by a
    // direct Update().
    ScriptRunner& start(const std::vector<Line>& lines) {
        ScriptRunner& r = field.add(Trigger::NONE, lines);
        r.Run();
        return r;
    }
    // Frames (with the picture layer's step) until the runner stops; the number of frames.
    int runToEnd(ScriptRunner& r, int limit = 200) {
        // The scripts poll first and the pictures move afterwards, so a script notices the end of
        // a movement one frame later. A result equal to `limit` means that the script may not have
        // ended.
        int frames = 0;
        while (r.state == State::Running && frames < limit) {
            field.frame();
            field.sprites.Update();
            ++frames;
        }
        return frames;
    }
    static Line message(const std::string& text, int indent = 0) { return {F::MESSAGE, indent, {text, 0}}; }

    FakeScriptContext field;
};

// ---- Messages and choices ----

TEST_F(Presentation, AMessageWaitsUntilDismissedAndHoldsTheInterfaceLockMeanwhile) {
    // The order of the two calls matters: a is passed before b in each frame, so it wins the free
    // lock here and can take it again for its second message before b gets a turn.
    ScriptRunner& a = start({message("one"), message("two")});
    ScriptRunner& b = start({message("other")});
    field.frame();
    EXPECT_EQ(field.messages, (std::vector<std::string>{"one"}));
    EXPECT_EQ(ScriptRunner::excludedScript, &a);
    field.frame();
    EXPECT_EQ(field.messages.size(), 1u) << "b retries while a holds the lock";
    field.CloseMessageWindow();
    field.frame();
    // a's wait ends, its lock is released and taken again by its next message in the same pass.
    EXPECT_EQ(field.messages, (std::vector<std::string>{"one", "two"}));
    field.CloseMessageWindow();
    // a ends and frees the lock, and b, later in the same frame, gets it without losing a frame.
    field.frame();
    EXPECT_EQ(a.state, State::Stopped);
    EXPECT_EQ(field.messages.back(), "other");
    EXPECT_EQ(ScriptRunner::excludedScript, &b);
    field.CloseMessageWindow();
    field.frame();
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
}

TEST_F(Presentation, AChoiceContinuesAfterItsCommandOrAfterTheChosenBranch) {
    // The attributes are the number of options, their texts and the window's position. The first
    // option has no BRANCH of its own: its lines follow the command directly, one level deeper,
    // and BRANCH 1 and 2 start the others.
    const std::vector<Line> lines{{F::CHOICES, 0, {3, "A", "B", "C", 7}},
                                  message("a", 1),
                                  {F::BRANCH, 0, {1}},
                                  message("b", 1),
                                  {F::BRANCH, 0, {2}},
                                  message("c", 1),
                                  {F::ENDIF, 0, {}},
                                  message("end")};
    struct Case {
        int choice;
        const char* first;
    };
    for (const Case c : {Case{0, "a"}, Case{1, "b"}, Case{2, "c"}}) {
        FakeScriptContext f;
        ScriptRunner& r = f.add(Trigger::NONE, lines);
        r.Run();
        f.frame();
        EXPECT_EQ(f.choices, (std::vector<std::string>{"<A>", "<B>", "<C>"}));
        EXPECT_EQ(Engine::ChoicesWindow::nextPosition, 7);
        f.frame();
        EXPECT_TRUE(f.messages.empty()) << "waits while the player chooses";
        // The result is set only after a frame without an answer, so the jump is made by the
        // waiting command and not when the window opens.
        f.choiceResult = c.choice;
        f.frame();
        EXPECT_EQ(f.messages, (std::vector<std::string>{c.first})) << "choice " << c.choice;
        f.CloseMessageWindow();
        f.frame();
        // After the chosen lines the remaining branches are skipped: choice 0 runs from "a" past
        // both BRANCH lines to the message behind ENDIF.
        EXPECT_EQ(f.messages.back(), "end") << "choice " << c.choice;
        // The "end" message is still open and its runner holds the lock; f is destroyed with this
        // iteration, so the static must be cleared before the next one.
        ScriptRunner::resetStatics();
    }
}

TEST_F(Presentation, AChoiceWithoutOptionsOrWithTooFewTextsDoesNothing) {
    // No options, fewer texts than announced, and a negative count. Each is passed over within the
    // same frame, so "after" appears at once and no window opens.
    for (const Line& bad :
         {Line{F::CHOICES, 0, {0}}, Line{F::CHOICES, 0, {2, "A"}}, Line{F::CHOICES, 0, {-1}}}) {
        FakeScriptContext f;
        ScriptRunner& r = f.add(Trigger::NONE, {bad, message("after")});
        r.Run();
        f.frame();
        EXPECT_TRUE(f.choices.empty());
        EXPECT_EQ(f.messages, (std::vector<std::string>{"after"}));
        ScriptRunner::resetStatics();
    }
}

TEST_F(Presentation, DialoguesInARowKeepTheirSpeakersAndAMessageAfterThemSlidesThemOut) {
    const Common::Guid left = Common::Guid::NewGuid(), right = Common::Guid::NewGuid();
    const auto A = Sprites::DIALOGUE_SPRITE_A, B = Sprites::DIALOGUE_SPRITE_B;
    // The silent speaker is dimmed to three quarters: 255 * 0.75 is 191.25, cut to 191, with the
    // alpha left full.
    const Sprites::ColorValue white(255, 255, 255, 255), grey(191, 191, 191, 255);
    // The last attribute names the speaker, 0 for the left picture and 1 for the right. Both
    // dialogues show the same two pictures, so only the colours have to change between them.
    ScriptRunner& r = start({{F::DIALOGUE, 0, {"a", 0, 0, left, 0, right, 0, 0}},
                             {F::DIALOGUE, 0, {"b", 0, 0, left, 0, right, 0, 1}},
                             message("c")});
    // Enough picture steps to finish a colour change. Checks placed before step() see the state in
    // which the command left the pictures.
    auto step = [&] {
        for (int i = 0; i < 20; ++i)
            field.sprites.Update();
    };
    field.frame();
    step();
    EXPECT_EQ(field.sprites.GetColor(A), white) << "the left one speaks";
    EXPECT_EQ(field.sprites.GetColor(B), grey);
    EXPECT_EQ(ScriptRunner::excludedScript, &r);
    field.CloseMessageWindow();
    field.frame();
    // The next command is again a dialogue, so the runner stays registered and its pictures remain
    // for it. The message that follows clears the registration, and the pictures fade to alpha 0.
    EXPECT_EQ(ScriptRunner::dialoguePushedRunner, &r);
    EXPECT_EQ(field.messages.back(), "b");
    EXPECT_EQ(field.sprites.GetImageGuid(A), left);
    EXPECT_EQ(field.sprites.GetColor(A), white) << "the same picture stays as it was";
    step();
    EXPECT_EQ(field.sprites.GetColor(A), grey);
    EXPECT_EQ(field.sprites.GetColor(B), white);
    field.CloseMessageWindow();
    field.frame();
    EXPECT_EQ(field.messages.back(), "c");
    EXPECT_EQ(ScriptRunner::dialoguePushedRunner, nullptr);
    step();
    EXPECT_EQ(field.sprites.GetColor(A).a, 0);
    EXPECT_EQ(field.sprites.GetColor(B).a, 0);
}

TEST_F(Presentation, ADialogueWaitsForTheInterfaceLockAndNeedsItsEightAttributes) {
    ScriptRunner& holder = start({message("first")});
    ScriptRunner& r = start({{F::DIALOGUE, 0, {"a", 0, 0, Common::Guid{}, 0, Common::Guid{}, 0, 0}},
                             {F::DIALOGUE, 0, {"short", 0}},
                             message("end")});
    field.frame();
    EXPECT_EQ(field.messages.size(), 1u);
    // The line index does not move on a refused lock, so the whole command is run again in the
    // next frame.
    EXPECT_EQ(r.cur, 0) << "retried while the lock is held";
    field.CloseMessageWindow();
    // holder was added first: it ends and frees the lock before r has its turn in this frame.
    field.frame();
    EXPECT_EQ(field.messages.back(), "a");
    EXPECT_EQ(holder.state, State::Stopped);
    field.CloseMessageWindow();
    field.frame();
    EXPECT_EQ(field.messages.back(), "end") << "a dialogue without its attributes is passed over";
}

// ---- Screen ----

TEST_F(Presentation, ScreenChangesLastTheirFramesAndEndOnTheirTarget) {
    struct Case {
        Line line;
        Color start, target;
        int frames; // until the command has finished
    };
    // Screen colours carry premultiplied alpha, so transparent is all zeros and not a colour with
    // alpha 0.
    const Color black{0, 0, 0, 255}, clear{};
    // 1000 milliseconds are 60 frames and one more poll finishes the command, hence 61; 10
    // milliseconds are less than a frame and leave that one poll. SCREEN counts in frames when its
    // third attribute is 0, so 20 gives 21. SCREEN_COLOR reads 0x80FF4020 as alpha, red, green,
    // blue and multiplies by the alpha: 64 * 128 / 255 is 32. SCREEN of kind 2 takes its bytes as
    // red, green, blue, alpha, unmultiplied.
    const std::vector<Case> cases{
        {{F::SCREEN_FADE, 0, {1000, 1, 1}}, clear, black, 61},
        {{F::SCREEN_FADE, 0, {1000, 0, 1}}, black, clear, 61},
        // Shorter than a frame: at its target at the first poll.
        {{F::SCREEN_FADE, 0, {10, 1, 1}}, clear, black, 1},
        {{F::SCREEN_COLOR, 0, {500, static_cast<int>(0x80FF4020u), 1}}, clear, {128, 32, 16, 128}, 31},
        {{F::SCREEN, 0, {0, 20, 0}}, {9, 9, 9, 9}, clear, 21},
        {{F::SCREEN, 0, {1, 1000, 1}}, clear, black, 61},
        {{F::SCREEN, 0, {2, 10, 0, static_cast<int>(0x11223344u)}}, clear, {0x11, 0x22, 0x33, 0x44}, 11},
    };
    for (const Case& c : cases) {
        FakeScriptContext f;
        f.screenColor = c.start;
        ScriptRunner& r = f.add(Trigger::NONE, {c.line});
        r.Run();
        // Starts the command and is left out of the count, which covers the polls only.
        f.frame();
        int frames = 0;
        while (r.state == State::Running && frames < 200) {
            f.frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << Script::Command::funcTypeName(c.line.type);
        EXPECT_EQ(f.screenColor, c.target) << Script::Command::funcTypeName(c.line.type);
    }
}

TEST_F(Presentation, AFadeBlendsEveryChannelAndFreezesDuringABattle) {
    field.screenColor = {200, 100, 0, 0};
    // The target 0xFF0064C8 is (0, 100, 200, 255). After 15 of 60 frames red is 200 - 50 = 150,
    // blue is 50 and alpha is 63.75, cut to 63; green starts on its target and must not drift.
    ScriptRunner& r = start({{F::SCREEN_COLOR, 0, {1000, static_cast<int>(0xFF0064C8u), 1}}});
    field.frame();
    for (int i = 0; i < 15; ++i)
        field.frame();
    EXPECT_EQ(field.screenColor, (Color{150, 100, 50, 63})) << "a quarter of the way";
    field.battle = true;
    for (int i = 0; i < 30; ++i)
        field.frame();
    EXPECT_EQ(field.screenColor, (Color{150, 100, 50, 63}));
    // The thirty battle frames do not count: the next frame is the sixteenth, where red is 200 *
    // 44 / 60, about 146, and not the forty-sixth.
    field.battle = false;
    field.frame();
    // Each channel truncated: within one of the exact blend.
    const Color c = field.screenColor, want{146, 100, 53, 68};
    for (const auto& [got, exact] : {std::pair{c.r, want.r}, {c.g, want.g}, {c.b, want.b}, {c.a, want.a}})
        EXPECT_NEAR(got, exact, 1);
    EXPECT_EQ(r.state, State::Running);
}

TEST_F(Presentation, AChangeApartFromTheScriptGoesOnAfterItAndReachesItsTargetWhenStopped) {
    // The last attribute 0 hands the fade to a task, so the next command runs in the same frame.
    ScriptRunner& r = start({{F::SCREEN_FADE, 0, {1000, 1, 0}}, message("next")});
    field.frame();
    EXPECT_EQ(field.messages, (std::vector<std::string>{"next"})) << "the script does not wait";
    for (int i = 0; i < 30; ++i)
        field.frame();
    EXPECT_GT(field.screenColor.a, 100);
    EXPECT_LT(field.screenColor.a, 160);
    // Stopping the script halfway must not leave the screen half dark, so the finalizer jumps to
    // the target, here full black.
    r.finalize();
    EXPECT_EQ(field.screenColor, (Color{0, 0, 0, 255}));
    // Cleared by hand as a probe: a task that was still alive would write its colour over this in
    // the next frame.
    field.screenColor = {};
    field.frame();
    EXPECT_EQ(field.screenColor, Color{}) << "the task ended with its finalizer";
}

TEST_F(Presentation, AShakeMovesTheImageByItsForceTurningEveryThreeFrames) {
    const BrisalMath::Vector2 directions[] = {{1, 0}, {-0.7f, -0.7f}, {0, 1}, {0.7f, -0.7f}};
    ScriptRunner& r = start({{F::SCREEN_SHAKE, 0, {1000, 1, 1}}});
    field.frame();
    for (int poll = 1; poll < 60; ++poll) {
        field.frame();
        // The direction follows from the frames left. Poll 1 has 59 left, 59 / 3 = 19 and 19 % 4 =
        // 3, the last entry; poll 4 has 56 left and gives entry 2. The table is thus walked
        // backwards and ends on entry 0, which holds for polls 58 and 59 only.
        const BrisalMath::Vector2 d = directions[(60 - poll) / 3 % 4];
        ASSERT_NEAR(field.shake.x, d.x * 0.04f, 1e-6) << "poll " << poll;
        ASSERT_NEAR(field.shake.y, d.y * 0.04f, 1e-6) << "poll " << poll;
    }
    // The sixtieth poll puts the image back to exactly zero, so no offset outlives the shake.
    field.frame();
    EXPECT_EQ(field.shake.x, 0);
    EXPECT_EQ(field.shake.y, 0);
    EXPECT_EQ(r.state, State::Stopped);
}

TEST_F(Presentation, ShakeStrengthsGiveTheirForces) {
    // Strengths 0, 1 and 2 are steps with the forces 1, 4 and 7, while 12 is taken as the force
    // itself. A force is hundredths: 7 moves the image by 0.7 * 0.07 = 0.049 along X.
    for (const auto& [strength, force] : {std::pair{0, 1}, {1, 4}, {2, 7}, {12, 12}}) {
        FakeScriptContext f;
        f.add(Trigger::NONE, {{F::SCREEN_SHAKE, 0, {1000, strength, 0}}, message("next")}).Run();
        f.frame();
        EXPECT_EQ(f.messages.size(), 1u) << "without the wait flag the script goes on";
        f.frame();
        // 59 frames left: the direction (0.7, -0.7).
        EXPECT_FLOAT_EQ(f.shake.x, 0.7f * static_cast<float>(force) * 0.01f) << strength;
    }
}

TEST_F(Presentation, AFlashIsWhiteAtHalfTimeAndClearAtItsEnds) {
    ScriptRunner& r = start({{F::SCREEN_FLASH, 0, {1000}}});
    field.frame();
    std::vector<int> alpha;
    while (r.state == State::Running && alpha.size() < 100) {
        field.frame();
        alpha.push_back(field.screenColor.a);
    }
    // Sixty frames and the finishing poll. The alpha rises over the first thirty by 255 / 30 = 8.5
    // a frame, so the first poll shows 8 and the thirtieth 255, and it falls back to 0 at the
    // sixtieth.
    ASSERT_EQ(alpha.size(), 61u);
    EXPECT_EQ(alpha[0], 8) << "rising from transparent";
    EXPECT_EQ(alpha[29], 255);
    EXPECT_EQ(field.screenColor, Color{}) << "left transparent";
    EXPECT_EQ(alpha[59], 0);
}

TEST_F(Presentation, AFlashShorterThanAFrameEndsAtOnceWithoutDividingByZero) {
    field.screenColor = {1, 2, 3, 4};
    ScriptRunner& r = start({{F::SCREEN_FLASH, 0, {0}}});
    // The starting frame and one poll. With no frames to divide by, the flash writes no colour,
    // and the one from before stays.
    EXPECT_EQ(runToEnd(r), 2);
    EXPECT_EQ(field.screenColor, (Color{1, 2, 3, 4}));
}

// ---- Pictures ----

TEST_F(Presentation, APictureIsShownWhereItsPositionKindSays) {
    struct Case {
        std::vector<AttrValue> attrs;
        bool shown;
        int x, y;
    };
    const Common::Guid picture = Common::Guid::NewGuid();
    // The fifth attribute is the position kind: 1 takes the next two as coordinates, 2 takes them
    // as the numbers of variables, so 3 and 4 give 40 and 50. An unknown kind such as 9 still
    // shows the picture, at (0, 0).
    const std::vector<Case> cases{
        {{1, picture, 100, -1, 1, 10, 20, 0}, true, 10, 20},
        {{1, picture, 100, -1, 2, 3, 4, 0}, true, 40, 50},
        {{1, picture, 100, -1, 9}, true, 0, 0},
        // A position with the type -2 shows nothing.
        {{1, picture, 100, -1, 1, 10, 20, -2}, false, 0, 0},
    };
    for (const Case& c : cases) {
        FakeScriptContext f;
        f.systemData().SetVariable(3, 40, {});
        f.systemData().SetVariable(4, 50, {});
        f.add(Trigger::NONE, {{F::SPPICTURE, 0, c.attrs}}).Run();
        f.frame();
        EXPECT_EQ(f.sprites.get(1) != nullptr, c.shown);
        int x = -1, y = -1;
        if (c.shown && f.sprites.GetPosition(1, x, y)) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST_F(Presentation, APictureFadingInWaitsForItsMoveAndAHidingOneFadesOutFirst) {
    const int white = static_cast<int>(0xFFFFFFFFu);
    ScriptRunner& r = start(
        {{F::SPPICTURE, 0, {5, Common::Guid::NewGuid(), 100, white, 1, 0, 0, 0, 1}}, {F::SPHIDE, 0, {5, 1}}});
    field.frame();
    // frame() does not step the picture layer, so this is the state the command itself left:
    // visible, but with alpha 0.
    EXPECT_EQ(field.sprites.GetColor(5).a, 0) << "a fade-in starts transparent";
    EXPECT_TRUE(field.sprites.isVisible(5));
    const int frames = runToEnd(r);
    // Hiding must wait for the fade-in and then for its own fade-out. Were either wait missing,
    // the script would end after about thirty frames.
    EXPECT_GE(frames, 60) << "thirty frames in, thirty out";
    EXPECT_LE(frames, 66) << "and a poll or two between the moves";
    EXPECT_FALSE(field.sprites.isVisible(5));
    EXPECT_EQ(field.sprites.GetColor(5), Sprites::ColorValue(0, 0, 0, 0));
}

TEST_F(Presentation, AMoveWaitsWhileThePictureMovesAndNotForAnEmptySlot) {
    field.sprites.ShowText(2, "x", 100, {255, 255, 255, 255}, 0, 0, {});
    ScriptRunner& r = start({{F::SPMOVE, 0, {2, 200, 10, 0, static_cast<int>(0xFF0000FFu), 1, 30, 40}},
                             {F::SPMOVE, 0, {9, 200, 10, 0, 0, 1, 30, 40}}});
    const int frames = runToEnd(r);
    // Ten frames for the picture in slot 2. Slot 9 is empty, and waiting for it as well would
    // bring the total to about twenty.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 13);
    // The number is read as red, green, blue, alpha, so 0xFF0000FF is opaque red.
    EXPECT_EQ(field.sprites.GetColor(2), Sprites::ColorValue(255, 0, 0, 255));
    EXPECT_EQ(field.sprites.get(9), nullptr);
}

TEST_F(Presentation, ATextIsShownByItsPositionKindAndNotForAnotherKind) {
    field.systemData().SetVariable(7, 70, {});
    field.systemData().SetVariable(8, 80, {});
    start({{F::SPTEXT, 0, {1, "a", 100, -1, 0, 0}},
           {F::SPTEXT, 0, {2, "b", 100, -1, 1, 11, 22, 0}},
           {F::SPTEXT, 0, {3, "b", 100, -1, 2, 7, 8, 0}},
           {F::SPTEXT, 0, {4, "d", 100, -1, 5}}});
    field.frame();
    EXPECT_NE(field.sprites.get(1), nullptr);
    EXPECT_EQ(field.sprites.get(4), nullptr);
    // The same text at (11, 22) and at the variables' (70, 80).
    int x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    ASSERT_TRUE(field.sprites.GetPosition(2, x2, y2));
    ASSERT_TRUE(field.sprites.GetPosition(3, x3, y3));
    // Only differences are compared: both slots hold the same text, so an offset that its size
    // adds to the position cancels out. What remains is 70 - 11 = 59 and 80 - 22 = 58.
    EXPECT_EQ(x3 - x2, 59);
    EXPECT_EQ(y3 - y2, 58);
}

// ---- Music and sound ----

TEST_F(Presentation, AJingleWithoutWaitingLetsTheScriptGoOnAndTheNextMusicCancelsItsReturn) {
    auto rom = std::make_unique<Common::Resource::Bgm>();
    // Read before the move below, after which rom is empty and the catalog owns the record.
    const Common::Guid jingle = rom->guId;
    field.catalog().addItem(std::move(rom), Common::Catalog::NEVER);
    start({{F::PLAYJINGLE, 0, {jingle, 100, 100, 0}}, message("next")});
    field.frame();
    EXPECT_EQ(field.messages.size(), 1u);
    // The return to the earlier music is left to a named task, since the script has already gone
    // on. The next music command finds it by that name and removes it, so that it cannot replace
    // the new music later.
    EXPECT_EQ(field.namedTaskCount("Fanfare"), 1);
    // Run directly, before the next frame's tasks.
    start({{F::PLAYBGM, 0, {Common::Guid{}}}}).Update();
    EXPECT_EQ(field.namedTaskCount("Fanfare"), 0);
}

TEST_F(Presentation, PlayingASoundRestartsThePassesTimeBudget) {
    // The fake's clock moves one tick per read: a budget of 3 ticks lets three commands run.
    ScriptRunner::sTimeoutTick = 3;
    // Runs one pass over ten lines, the second of them the command under test, and gives the index
    // of the line on which the pass broke off.
    auto linesRun = [&](F second) {
        std::vector<Line> lines(10, Line{F::BLANK, 0, {}});
        lines[1] = {second, 0, {Common::Guid{}}};
        ScriptRunner& r = start(lines);
        r.Update();
        return r.cur;
    };
    EXPECT_EQ(linesRun(F::BLANK), 3);
    EXPECT_EQ(linesRun(F::PLAYSE), 5);
}

TEST_F(Presentation, StoppingASoundThatDoesNotPlayOnlyReleasesTheRunnersOwnSound) {
    // The wait keeps the runner going after STOPSE, so that the end of the script plays no part in
    // what is checked.
    ScriptRunner& r = start({{F::STOPSE, 0, {Common::Guid::NewGuid()}}, {F::WAIT, 0, {5, 0}}});
    // Set by hand, as if an earlier command had loaded a sound. The id is given up at once and
    // becomes -1, while the release itself is left to a task.
    r.loadedSeId = 42;
    field.frame();
    EXPECT_EQ(r.loadedSeId, -1);
    EXPECT_EQ(field.tasks.size(), 1u) << "the release of sound 42 is queued";
}

} // namespace
} // namespace Morva::Test
