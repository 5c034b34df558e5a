/*
 * Checks the float, vector and colour tweens, and the queue that chains them, against values
 * worked out by hand. Begin sets the ends, the pass length in frames and the number of passes;
 * each Update then moves CurrentValue on by the current frame step and clears IsPlayTween when the
 * run is over. The step comes from one shared elapsed time, so the fixture sets it before each
 * test and puts it back afterwards. The queue tests do the same through Add, Begin and Update.
 */
#include "battle/TweenColor.h"
#include "battle/TweenFloat.h"
#include "battle/TweenListManager.h"
#include "battle/TweenVector2.h"
#include "game/GameMain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Morva::Engine;
using BrisalGfx::ColorValue;
using BrisalMath::Vector2;

namespace {

constexpr float k60fps = 1.0f / 60.0f;
constexpr float k30fps = 1.0f / 30.0f;
constexpr float k10fps = 1.0f / 10.0f; // clamped to 1/15 s: a step of 4 frames

// Tweens step by the game main object's frame length, which is process-wide.
class TweenTest : public ::testing::Test {
protected:
    // One update is one frame here, so a pass of n frames takes n updates unless a test sets
    // another time.
    void SetUp() override { GameMain::setElapsedTime(k60fps); }
    // Tests that run later in the same process would otherwise inherit the last elapsed time set
    // here.
    void TearDown() override { GameMain::setElapsedTime(GameMain::INITIAL_ELAPSED); }
};

// The step is the elapsed time times 60, at most 4: 1/30 s gives 2, 1/15 s just reaches the limit,
// and 1/10 s would give 6 but is held at 4.
TEST_F(TweenTest, FrameStepIsClampedToFourFrames) {
    struct Case {
        float elapsed, step;
    };
    for (const Case c :
         {Case{k60fps, 1.0f}, Case{k30fps, 2.0f}, Case{1.0f / 15.0f, 4.0f}, Case{k10fps, 4.0f}}) {
        GameMain::setElapsedTime(c.elapsed);
        EXPECT_FLOAT_EQ(GameMain::getRelativeParam60FPS(), c.step) << c.elapsed;
    }
}

// Each case runs one float tween update by update until it stops; every update's value is
// listed, and the tween must play until exactly the last one.
TEST_F(TweenTest, PassesOfAFloatRun) {
    // The length of values is also the expected number of updates, so a longer or shorter run
    // fails as well as a wrong value.
    struct Case {
        std::string what;
        float elapsed;
        float from, to;
        int frames, passes;
        TweenStyle style;
        std::vector<float> values;
    };
    // With a limit of 0 or less the first step is still made, so 0 to 10 in 10 frames stops at 1
    // and not at the end value. In the last case each update is 2 frames of a 3-frame pass: 2,
    // then 4 held at 3. The spare frame is lost, so the next pass shows 2 again and not 3.
    const Case cases[] = {
        {"a pass of 0 frames ends at the first update", k60fps, 3, 7, 0, 1, TweenStyle::Liner, {7}},
        {"a limit of 0 passes ends at the first update", k60fps, 0, 10, 10, 0, TweenStyle::Liner, {1}},
        {"a negative limit ends at the first update", k60fps, 0, 10, 10, -3, TweenStyle::PingPong, {1}},
        {"Liner restarts from the start value after each pass",
         k60fps,
         0,
         8,
         4,
         3,
         TweenStyle::Liner,
         {2, 4, 6, 8, 2, 4, 6, 8, 2, 4, 6, 8}},
        {"PingPong, 4 frames, 4 passes: 16 updates, rests on the start value",
         k60fps,
         0,
         8,
         4,
         4,
         TweenStyle::PingPong,
         {2, 4, 6, 8, 6, 4, 2, 0, 2, 4, 6, 8, 6, 4, 2, 0}},
        {"PingPong, 3 frames, 5 passes: 15 updates, rests on the end value",
         k60fps,
         0,
         3,
         3,
         5,
         TweenStyle::PingPong,
         {1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0, 1, 2, 3}},
        {"a step of 4 frames: progress 0.4, 0.8, then the end",
         k10fps,
         0,
         10,
         10,
         1,
         TweenStyle::Liner,
         {4, 8, 10}},
        {"the step beyond the end of a pass is dropped, not carried",
         k30fps,
         0,
         3,
         3,
         2,
         TweenStyle::Liner,
         {2, 3, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameMain::setElapsedTime(c.elapsed);
        TweenFloat tween;
        tween.Begin(c.from, c.to, c.frames, c.passes, c.style);
        EXPECT_TRUE(tween.IsPlayTween);
        EXPECT_EQ(tween.CurrentValue, c.from);
        for (size_t i = 0; i < c.values.size(); ++i) {
            // ASSERT leaves the test at the first early stop, as the values after it could only
            // fail for the same reason.
            ASSERT_TRUE(tween.IsPlayTween) << "stopped before update " << i + 1;
            tween.Update();
            EXPECT_FLOAT_EQ(tween.CurrentValue, c.values[i]) << "update " << i + 1;
        }
        EXPECT_FALSE(tween.IsPlayTween);
        tween.Update(); // an idle tween stays where it came to rest
        EXPECT_FLOAT_EQ(tween.CurrentValue, c.values.back());
    }
}

// The Begin without a start value takes CurrentValue as its start, whether the tween is idle or
// running.
TEST_F(TweenTest, ShortBeginGoesOnFromTheCurrentValue) {
    TweenFloat tween;
    EXPECT_FALSE(tween.IsPlayTween);
    tween.Update();
    EXPECT_EQ(tween.CurrentValue, 0.0f);

    // A tween that never ran starts from zero.
    tween.Begin(10.0f, 2, 1, TweenStyle::Liner);
    EXPECT_EQ(tween.CurrentValue, 0.0f);
    tween.Update();
    EXPECT_FLOAT_EQ(tween.CurrentValue, 5.0f);

    // Aimed anew in mid-run, it replaces the run and starts where it stands.
    tween.Begin(25.0f, 2, 1, TweenStyle::Liner);
    EXPECT_FLOAT_EQ(tween.CurrentValue, 5.0f);
    // From 5 to 25 in 2 frames is 10 an update: 15, then 25.
    tween.Update();
    EXPECT_FLOAT_EQ(tween.CurrentValue, 15.0f);
    tween.Update();
    EXPECT_FLOAT_EQ(tween.CurrentValue, 25.0f);
    EXPECT_FALSE(tween.IsPlayTween);

    // A long Begin on a playing tween restarts it from its own start value.
    tween.Begin(0.0f, 10, 4, TweenStyle::PingPong);
    tween.Update();
    // The running tween would stand at 22.5 here, but the given start value replaces it at once,
    // before the next update.
    tween.Begin(100.0f, 200.0f, 4, 1, TweenStyle::Liner);
    EXPECT_FLOAT_EQ(tween.CurrentValue, 100.0f);
    tween.Update();
    EXPECT_FLOAT_EQ(tween.CurrentValue, 125.0f);
}

TEST_F(TweenTest, Vector2MovesEachComponentAndRunsBack) {
    // A hero's shake: 3 frames a pass, PingPong.
    TweenVector2 tween;
    // Each frame adds 10 to x and takes 2 from y; the second pass undoes this and ends on the
    // start value.
    tween.Begin(Vector2(-10, 6), Vector2(20, 0), 3, 2, TweenStyle::PingPong);
    const Vector2 expected[] = {{0, 4}, {10, 2}, {20, 0}, {10, 2}, {0, 4}, {-10, 6}};
    for (const Vector2& e : expected) {
        tween.Update();
        // Thirds are not exact in floating point, and near 0 a comparison relative to the value
        // would be too strict, so a fixed tolerance is used.
        EXPECT_NEAR(tween.CurrentValue.x, e.x, 1e-5);
        EXPECT_NEAR(tween.CurrentValue.y, e.y, 1e-5);
    }
    EXPECT_FALSE(tween.IsPlayTween);
}

// Half of 255 is 127.5 and gives 127 in both directions; 0.999 * 255 = 254.745 gives 254.
// Converting NaN to an integer is undefined in C++, so the expected 0 cannot be left to the cast.
TEST_F(TweenTest, ColourChannelsAreTruncatedNotRounded) {
    const ColorValue opaqueBlack(0, 0, 0, 255), opaqueWhite(255, 255, 255, 255);
    struct Case {
        std::string what;
        ColorValue from, to;
        float parcent;
        ColorValue expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"half-way from black to white", opaqueBlack, opaqueWhite, 0.5f, {127, 127, 127, 255}},
        {"half-way from white to black", opaqueWhite, opaqueBlack, 0.5f, {127, 127, 127, 255}},
        {"just short of the end", opaqueBlack, opaqueWhite, 0.999f, {254, 254, 254, 255}},
        {"each channel on its own", {0, 100, 200, 0}, {200, 0, 100, 100}, 0.25f, {50, 75, 175, 25}},
        {"the start", {10, 20, 30, 40}, {200, 0, 100, 100}, 0.0f, {10, 20, 30, 40}},
        {"a progress beyond the end is clamped", opaqueBlack, opaqueWhite, 2.0f, opaqueWhite},
        {"a channel pushed below 0 is clamped", opaqueWhite, opaqueBlack, 2.0f, opaqueBlack},
        {"a progress that is not a number gives 0", opaqueWhite, opaqueWhite, nan, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TweenColor tween;
        tween.Begin(c.from, c.to, 10, 1, TweenStyle::Liner);
        // The value is worked out from the progress passed in, so no Update is needed and the 10
        // frames play no part.
        const ColorValue v = tween.GetTweenValue(c.parcent);
        EXPECT_EQ(v.r, c.expected.r);
        EXPECT_EQ(v.g, c.expected.g);
        EXPECT_EQ(v.b, c.expected.b);
        EXPECT_EQ(v.a, c.expected.a);
    }

    // Through Update: a new tween holds transparent black; half of a 2-frame pass is 127.
    TweenColor fade;
    EXPECT_EQ(fade.CurrentValue, ColorValue(0, 0, 0, 0));
    fade.Begin(opaqueBlack, opaqueWhite, 2, 1, TweenStyle::Liner);
    fade.Update();
    EXPECT_EQ(fade.CurrentValue, ColorValue(127, 127, 127, 255));
    fade.Update();
    EXPECT_EQ(fade.CurrentValue, opaqueWhite);
}

using FloatQueue = TweenListManager<float, TweenFloat>;

// The update that finishes a segment also begins the next one and shows its start value. The first
// segment gives 2, then 10 in place of 4; the second gives 15, 20, 15, then 50 in place of 10; the
// third has 0 frames and goes straight to 60.
TEST_F(TweenTest, QueueShowsTheNextSegmentsStartWhereASegmentEnds) {
    FloatQueue queue;
    queue.Add(0, 4, 2, 1, TweenStyle::Liner);
    queue.Add(10, 20, 2, 2, TweenStyle::PingPong);
    queue.Add(50, 60, 0, 1, TweenStyle::Liner);
    EXPECT_FALSE(queue.IsPlayTween); // Add starts nothing
    queue.Begin();
    EXPECT_TRUE(queue.IsPlayTween);
    EXPECT_EQ(queue.CurrentValue, 0.0f);

    // The first segment's end (4) and the second's (10, back where it began) are never shown.
    const float expected[] = {2, 10, 15, 20, 15, 50, 60};
    for (size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(queue.IsPlayTween) << "stopped before update " << i + 1;
        queue.Update();
        EXPECT_FLOAT_EQ(queue.CurrentValue, expected[i]) << "update " << i + 1;
    }
    EXPECT_FALSE(queue.IsPlayTween);
    // With no segment left, a further update keeps the last value.
    queue.Update();
    EXPECT_FALSE(queue.IsPlayTween);
    EXPECT_FLOAT_EQ(queue.CurrentValue, 60.0f);
}

TEST_F(TweenTest, QueueWithoutSegments) {
    // Nothing queued: Begin does nothing and Update reports not playing.
    FloatQueue empty;
    empty.Begin();
    EXPECT_FALSE(empty.IsPlayTween);
    empty.CurrentValue = 7;
    // The flag is forced on by hand to show that Update itself clears it, and that it leaves the
    // value alone.
    empty.IsPlayTween = true;
    empty.Update();
    EXPECT_FALSE(empty.IsPlayTween);
    EXPECT_EQ(empty.CurrentValue, 7.0f);

    // Cleared while playing: the next update stops it where it stands.
    FloatQueue cleared;
    cleared.Add(0, 10, 10, 1, TweenStyle::Liner);
    cleared.Begin();
    cleared.Update();
    ASSERT_TRUE(cleared.IsPlayTween);
    // Clear empties the list but not the playing flag, so code that reads IsPlayTween straight
    // afterwards still sees true. The value stays at 1, one tenth of the way to 10.
    cleared.Clear();
    EXPECT_TRUE(cleared.IsPlayTween);
    cleared.Update();
    EXPECT_FALSE(cleared.IsPlayTween);
    EXPECT_FLOAT_EQ(cleared.CurrentValue, 1.0f);

    // Begun again after new segments, it plays them from their own start.
    cleared.Add(30, 40, 2, 1, TweenStyle::Liner);
    cleared.Begin();
    EXPECT_EQ(cleared.CurrentValue, 30.0f);
    cleared.Update();
    EXPECT_FLOAT_EQ(cleared.CurrentValue, 35.0f);
}

// Update takes a segment that is not playing as finished. Without Begin the first segment never
// plays, so the first update moves on to the second and shows its start, 10.
TEST_F(TweenTest, QueueNeverBegunDropsItsFirstSegmentUnplayed) {
    FloatQueue queue;
    queue.Add(0, 4, 2, 1, TweenStyle::Liner);
    queue.Add(10, 20, 2, 1, TweenStyle::Liner);
    queue.Update();
    EXPECT_TRUE(queue.IsPlayTween);
    EXPECT_EQ(queue.CurrentValue, 10.0f);
    queue.Update();
    EXPECT_FLOAT_EQ(queue.CurrentValue, 15.0f);
    queue.Update();
    EXPECT_FLOAT_EQ(queue.CurrentValue, 20.0f);
    EXPECT_FALSE(queue.IsPlayTween);
}

} // namespace
