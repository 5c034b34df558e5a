// The process-wide reset takes the drawing, input and audio services back to how a run starts.
#include "game/RunState.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/Controller.h"
#include "host/adapter/SpriteBatch.h"

#include <gtest/gtest.h>

namespace Morva::Engine {
namespace {

// Each service is first moved away from its starting state, because a check after the reset proves
// nothing about a value that never changed.
TEST(ServicesResetTest, TheResetLeavesNoServiceAndAnEmptyQueue) {
    Graphics::Initialize("", false, false);
    Graphics::ClearResourceServer();
    Graphics::SetCommonResourceDir("common/");
    Graphics::LoadImage("x.png", 0, 0);
    Graphics::DrawFillRect(0, 0, 1, 1, 0, 0, 0, 255, 0);
    Input::Initialize(nullptr);
    Touch::Initialize(nullptr);
    // This source reports each key as held, so the later isKeyHeld check passes only if the reset
    // drops it.
    BrisalIO::Controller::setKeySource([](BrisalIO::Key) { return true; });
    Input::Update();
    Audio::Initialize();
    Audio::setMasterVolume(0.2f, 0.3f);
    // Differs from the width of 960 that is expected once the reset has run.
    BrisalGfx::SpriteBatch::setScreenSize(100, 100);

    Game::resetRunState();

    EXPECT_FALSE(Graphics::IsInitialized());
    EXPECT_EQ(Graphics::instance(), nullptr);
    EXPECT_TRUE(Graphics::commonPath().empty());
    EXPECT_TRUE(Graphics::commonServerPath().empty());
    EXPECT_TRUE(BrisalGfx::SpriteBatch::drawCalls().empty());
    EXPECT_EQ(BrisalGfx::SpriteBatch::screenWidth(), 960);
    EXPECT_EQ(Input::instance(), nullptr);
    EXPECT_EQ(Input::GetState(Input::StateType::DIRECT), Input::KeyStates::NONE);
    EXPECT_EQ(BrisalIO::Controller::inputState, BrisalIO::Controller::InputState::BASE);
    EXPECT_FALSE(BrisalIO::Controller::isKeyHeld(BrisalIO::Key::Up));
    EXPECT_EQ(Audio::instance(), nullptr);
    EXPECT_EQ(Audio::masterBgmVolume(), 1);
    // A new run starts its image ids at 1 again.
    Graphics::Initialize("", false, false);
    EXPECT_EQ(Graphics::LoadImage("x.png", 0, 0), 1);
    // Clears the second Initialize and its loaded image too, so that they do not reach tests that
    // run later in the same process.
    Game::resetRunState();
}

} // namespace
} // namespace Morva::Engine
