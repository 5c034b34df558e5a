#include "ui/LogoScene.h"
#include "support/SceneWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace Morva::Test {
namespace {

using Engine::GameMain;
using Engine::LogoScene;

struct LogoCase {
    const char* name;
    float dt;                    // 60-fps frames per update
    std::optional<int> decideAt; // the update in which decide is triggered, counting from 1
    int holdFrom, fadeOutFrom, doneAt;
};

// Runs the logo until it changes the scene; the updates in which each state was entered.
struct LogoRun {
    int hold = 0, fadeOut = 0, done = 0, title = 0;
};
LogoRun run(SceneWorld& w, LogoScene& logo, const LogoCase& c) {
    LogoRun r;
    for (int frame = 1; frame <= 1000 && w.game.getScenes() != GameMain::Scenes::TITLE; ++frame) {
        const int before = logo.state;
        logo.step(c.dt, c.decideAt == frame);
        if (logo.state != before) {
            if (logo.state == 1) r.hold = frame;
            if (logo.state == 2) r.fadeOut = frame;
            if (logo.state == 3) r.done = frame;
        }
        if (w.game.getScenes() == GameMain::Scenes::TITLE) r.title = frame;
    }
    return r;
}

TEST(LogoScene, FadesInHoldsFadesOutThenChangesToTheTitle) {
    const LogoCase cases[] = {
        // 64 frames of 4 alpha units reach 255; the hold ends after 60 frames; 64 frames of fade-out.
        {"no key", 1, std::nullopt, 64, 124, 188},
        {"decide in the fade-in shows the logo at once", 1, 10, 10, 70, 134},
        {"decide in the hold starts the fade-out", 1, 80, 64, 80, 144},
        {"decide in the fade-out changes nothing", 1, 130, 64, 124, 188},
        {"30 fps takes half the updates", 2, std::nullopt, 32, 62, 94},
    };
    for (const LogoCase& c : cases) {
        SCOPED_TRACE(c.name);
        SceneWorld w;
        LogoScene logo(&w.game);
        const LogoRun r = run(w, logo, c);
        EXPECT_EQ(r.hold, c.holdFrom);
        EXPECT_EQ(r.fadeOut, c.fadeOutFrom);
        EXPECT_EQ(r.done, c.doneAt);
        EXPECT_EQ(r.title, c.doneAt + 1) << "the scene changes in the update after the fade-out ends";
        EXPECT_EQ(logo.imgAlpha, 255);
        EXPECT_EQ(logo.screenAlpha, 255);
        EXPECT_EQ(logo.logoImageId, -1);
    }
}

TEST(LogoScene, WithoutASplashRecordThereIsNoImage) {
    SceneWorld w;
    w.settings->title.splashImage = Common::Guid::NewGuid();
    LogoScene logo(&w.game);
    EXPECT_EQ(logo.logoImageId, -1);
    EXPECT_EQ(logo.state, 0);
    logo.finalize();
    EXPECT_EQ(logo.logoImageId, 0);
}

} // namespace
} // namespace Morva::Test
