/*
 * Plays the splash image through a timed state machine: fade in, hold, fade out, then the change
 * to the title. Update feeds the frame length and the decide trigger into step, which moves the
 * alphas and the state, and Draw turns the alphas into an image tint and a covering rectangle.
 */
#include "ui/LogoScene.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/ResourceItem.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "host/Input.h"

#include <algorithm>

namespace Morva::Engine {

LogoScene::LogoScene(GameMain* owner) : owner(owner) {
    // The owner is read without a test and must not be null; a missing catalog or settings just
    // leave the image unloaded.
    Common::Catalog* catalog = owner->catalog;
    Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    if (gs) {
        if (auto* image = catalog->getItemFromGuid<Common::Resource::ResourceItem>(gs->title.splashImage)) {
            logoImageId = Graphics::LoadImage(image->path, 0, 0);
            imgWidth = Graphics::GetImageWidth(logoImageId);
            imgHeight = Graphics::GetImageHeight(logoImageId);
        }
    }
    init();
}

void LogoScene::finalize() {
    if (logoImageId >= 0) Graphics::UnloadImage(logoImageId);
    logoImageId = 0;
}

void LogoScene::init() {
    imgAlpha = 0;
    screenAlpha = 0;
    wait = 0;
    state = 0;
}

void LogoScene::Update() {
    step(GameMain::getRelativeParam60FPS(), Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::DECIDE));
}

void LogoScene::step(float dt, bool decide) {
    switch (state) {
    case 0:
        // At 4 units a frame the fade reaches 255 in the 64th full frame.
        imgAlpha += FADE_SPEED * dt;
        if (imgAlpha >= 255 || decide) {
            // Decide jumps to full alpha rather than past the logo, so a second press is needed to
            // end the hold.
            imgAlpha = 255;
            state = 1;
        }
        break;
    case 1:
        wait += dt;
        if (wait >= HOLD_FRAMES || decide) state = 2;
        break;
    case 2:
        // Decide is not looked at here, so the fade-out always runs to its end.
        screenAlpha += FADE_SPEED * dt;
        if (screenAlpha >= 255) {
            screenAlpha = 255;
            state = 3;
            if (logoImageId >= 0) Graphics::UnloadImage(logoImageId);
            logoImageId = -1;
            if (logoImageId2 >= 0) {
                logoImageId = logoImageId2;
                imgWidth = imgWidth2;
                imgHeight = imgHeight2;
                logoImageId2 = -1;
                // Must follow the assignment of state 3 above, since it puts the state back to 0
                // and so starts the fade-in for the next image instead of the title.
                init();
            }
        }
        break;
    case 3: {
        // The scene change runs a whole nested frame; keep this scene alive through it.
        std::shared_ptr<LogoScene> keep = owner->logoScene;
        owner->ChangeScene(GameMain::Scenes::TITLE);
        break;
    }
    default:
        break;
    }
}

void LogoScene::Draw() {
    const int vw = Graphics::ViewportWidth();
    const int vh = Graphics::ViewportHeight();
    Graphics::DrawFillRect(0, 0, vw, vh, 255, 255, 255, 255, ZORDER);
    // Clamped before the cast because a float outside the range of uint8_t has no defined
    // conversion.
    const auto alpha = static_cast<std::uint8_t>(std::clamp(imgAlpha, 0.0f, 255.0f));
    Graphics::DrawImage(logoImageId, (vw - imgWidth) / 2, (vh - imgHeight) / 2, BrisalGfx::ColorValue(alpha, alpha, alpha, alpha),
                       ZORDER);
    const auto a = static_cast<std::uint8_t>(std::clamp(screenAlpha, 0.0f, 255.0f));
    // Through white to a pending second logo, else to black.
    const std::uint8_t v = logoImageId2 >= 0 ? a : 0;
    Graphics::DrawFillRect(0, 0, vw, vh, v, v, v, a, ZORDER);
}

} // namespace Morva::Engine
