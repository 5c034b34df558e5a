/*
 * Drives the app state singleton with the lifecycle notices a host would send and checks which
 * callbacks, log lines and pause effects follow. Notices arrive through AppLifecycle or by direct
 * calls on the instance, and what it already knows of pause and focus decides whether anything is
 * passed on. The later tests cover where the instance comes from when scenes change, and the
 * global pause, which zeroes the time scale and the pitch of listed sounds until it is lifted.
 */
#include "PublisherFixture.h"

#include "platform/Log.h"
#include "publisher/PFAppState.h"
#include "publisher/SoundPauseComponents.h"

#include <string>
#include <vector>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::AppLifecycle;
using Morva::Platform::GameTime;
using Morva::Platform::LogCapture;
using Morva::Platform::SceneManager;

using AppStateTest = PublisherTest;

TEST_F(AppStateTest, HostNoticesBecomeTheBackgroundAndForegroundCallbacks) {
    std::vector<std::string> trace;
    PFAppState& state = PFAppState::Instance();
    state.BindEvent_OnGameInBackgroud([&] { trace.push_back("background"); }, "bg");
    state.BindEvent_OnGameIsFocused([&] { trace.push_back("old"); }, "RavioRec->OnGameRefocused");
    // The same name replaces the callback.
    state.BindEvent_OnGameIsFocused([&] { trace.push_back("foreground"); }, "RavioRec->OnGameRefocused");

    struct Step {
        const char* what;
        void (*notice)();
        std::vector<std::string> expected;
    };
    // The rows share one state object and run in order, each starting where the row before left
    // off. That is why the second background is silent, and why the last row needs no resume
    // notice: the focus gain alone ends the background begun just before it.
    const Step steps[] = {
        // Another window takes the focus while the app runs on: nothing.
        {"focus lost", AppLifecycle::focusLost, {}},
        {"focus gained", AppLifecycle::focusGained, {}},
        // Minimised: pause, then focus lost.
        {"background", AppLifecycle::enterBackground, {"background"}},
        {"background again", AppLifecycle::enterBackground, {}},
        // Back: focus gained, then resume.
        {"foreground", AppLifecycle::enterForeground, {"foreground"}},
        {"background after focus lost",
         [] {
             AppLifecycle::focusLost();
             AppLifecycle::enterBackground();
         },
         {"background"}},
        {"back through the focus", AppLifecycle::focusGained, {"foreground"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        trace.clear();
        s.notice();
        EXPECT_EQ(trace, s.expected);
    }
    EXPECT_FALSE(state.isPause);
    EXPECT_TRUE(state.isFocus);

    // Callbacks are removed by the name they were bound under. With this one gone, a full round
    // trip leaves only the entry of "bg".
    state.UnBindEvent("RavioRec->OnGameRefocused");
    trace.clear();
    AppLifecycle::enterBackground();
    AppLifecycle::enterForeground();
    EXPECT_EQ(trace, (std::vector<std::string>{"background"}));
}

TEST_F(AppStateTest, FocusNoticesSendTheBusEventsOnlyWhilePaused) {
    PFAppState& state = PFAppState::Instance();
    LogCapture log;
    state.OnApplicationFocus(true); // not paused: nothing
    EXPECT_FALSE(log.contains("[PFAppState]"));
    state.OnApplicationPause(true);
    state.OnApplicationFocus(false);
    EXPECT_TRUE(log.contains("[PFAppState]应用切入到了后台"));
    EXPECT_FALSE(log.contains("[PFAppState]应用回到了前台"));
    state.OnApplicationFocus(true);
    EXPECT_TRUE(log.contains("[PFAppState]应用回到了前台"));
}

TEST_F(AppStateTest, SceneSingletonIsKeptAcrossLoadsAndMadeAgainAfterItsObjectGoes) {
    auto& scenes = SceneManager::main();
    scenes.addToBuild("Assets/Title.scene", nullptr);
    scenes.loadScene("Title");
    PFAppState& first = PFAppState::Instance();
    EXPECT_EQ(&PFAppState::Instance(), &first);
    EXPECT_EQ(first.object()->name(), "[Singleton]PFAppState");
    // A full switch leaves the kept object alone.
    scenes.loadScene("Title");
    scenes.endFrame();
    EXPECT_EQ(&PFAppState::Instance(), &first);
    EXPECT_EQ(scenes.activeScene()->name(), "Title");

    first.object()->destroy();
    // A destroyed object stops counting at once: Existing gives null before the frame has ended,
    // and Instance afterwards builds a fresh object.
    EXPECT_EQ(PFAppState::Existing(), nullptr);
    scenes.endFrame();
    PFAppState& second = PFAppState::Instance();
    EXPECT_EQ(second.object()->name(), "[Singleton]PFAppState");
    EXPECT_FALSE(second.object()->isDestroyed());

    // A component placed by a scene is found rather than made.
    clearScenes();
    auto* placed = scenes.createObject("Placed")->addComponent<PFAppState>();
    EXPECT_EQ(&PFAppState::Instance(), placed);
}

// Keeps the last pitch it was given and starts at 1, so a stopped sound reads 0 and a resumed one
// 1.
struct FakeSound : PitchedSound {
    float pitch = 1;
    void setPitch(float p) override { pitch = p; }
};

TEST_F(AppStateTest, GamePauseStopsTimeAndSoundAndTheResumeRestoresThem) {
    // A scale other than the usual 1 shows that the resume brings back the saved value rather than
    // a fixed one.
    GameTime::setTimeScale(0.5f);
    FakeSound a, b;
    auto* sounds = SceneManager::main().createObject("Sounds")->addComponent<SoundPauseComponents>();
    // The null entry stands between two sounds, so passing over it must not end the walk before b
    // is reached.
    sounds->CAudiosources = {&a, nullptr, &b};

    PlayforgeSystem::SetGamePauseActive(true);
    EXPECT_TRUE(PlayforgeSystem::IsGamePause());
    EXPECT_EQ(GameTime::timeScale(), 0.0f);
    EXPECT_EQ(a.pitch, 0.0f);
    EXPECT_EQ(b.pitch, 0.0f);
    // A second request before the resume keeps the scale saved first.
    PlayforgeSystem::SetGamePauseActive(true);
    // One resume undoes both requests, so pauses are not counted. Had the second request saved the
    // scale again, it would have stored 0 and time would stay stopped here.
    PlayforgeSystem::SetGamePauseActive(false);
    EXPECT_FALSE(PlayforgeSystem::IsGamePause());
    EXPECT_EQ(GameTime::timeScale(), 0.5f);
    EXPECT_EQ(a.pitch, 1.0f);
    EXPECT_EQ(b.pitch, 1.0f);

    // Without sound sources nothing happens.
    sounds->CAudiosources.clear();
    PlayforgeSystem::SetGamePauseActive(true);
    PlayforgeSystem::SetGamePauseActive(false);
    EXPECT_EQ(GameTime::timeScale(), 0.5f);
}

} // namespace
} // namespace com::varnok::playforge::testing
