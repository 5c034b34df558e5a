// The battle's drawing: by state, the background, the screen, the result screen and the fade.
#include "battle/BattleSequenceManager.h"

#include "battle/BattleViewer3D.h"

#include "host/Graphics.h"

namespace Morva::Engine {

using State = BattleSequenceManager::BattleState;

// Layers are painted back to front, so the order of calls within a case matters: background, then
// fighters or result, then the fade rectangle over everything. The viewer and resultViewer are
// used without a null check and must exist in the states that draw them, while battleViewer3D may
// be null.
void BattleSequenceManager::Draw() {
    Graphics::BeginDraw();
    switch (battleState) {
    case State::StartFlush:
    case State::StartFadeOut:
    case State::FinishFadeIn:
        // Nothing but the rectangle is drawn in these states, so the viewer is not needed yet.
        drawFadeRectangle();
        break;
    case State::StartFadeIn:
        DrawBackground();
        viewer->Draw(playerData, enemyMonsterData);
        drawFadeRectangle();
        break;
    case State::Result:
        DrawBackground();
        // The stage stays in view under the result screen and the closing fade.
        if (battleViewer3D) battleViewer3D->DrawField(playerData, enemyMonsterData);
        resultViewer->Draw();
        break;
    case State::SetFinishEffect:
    case State::FinishFadeOut:
        DrawBackground();
        if (battleViewer3D) battleViewer3D->DrawField(playerData, enemyMonsterData);
        // Drawn last so that the fade colour covers the stage too.
        drawFadeRectangle();
        break;
    default:
        DrawBackground();
        viewer->Draw(playerData, enemyMonsterData);
        break;
    }
    Graphics::EndDraw();
}

void BattleSequenceManager::drawFadeRectangle() {
    // The tweener's current value is only read here; advancing it is left to other code.
    const BrisalGfx::ColorValue c = fadeScreenColorTweener.CurrentValue;
    Graphics::DrawFillRect(0, 0, Graphics::ViewportWidth(), Graphics::ViewportHeight(), c.r, c.g, c.b, c.a,
                           1);
}

void BattleSequenceManager::DrawBackground() {
    // Outside 2D battles no background is painted, whatever the style.
    if (!host->isBattle2D()) return;
    switch (backGroundStyle) {
    case BackGroundStyle::FillColor: {
        const BrisalGfx::ColorValue c = backGroundColor;
        Graphics::DrawFillRect(0, 0, Graphics::ViewportWidth(), Graphics::ViewportHeight(), c.r, c.g, c.b,
                               c.a, 1);
        break;
    }
    case BackGroundStyle::Image: {
        // Once the opening tween has stopped, the image is drawn unscaled from the top left
        // corner.
        if (!openingBackgroundImageScaleTweener.IsPlayTween) {
            Graphics::DrawImage(backGroundImageId, 0, 0, 1);
            break;
        }
        const float s = openingBackgroundImageScaleTweener.CurrentValue;
        const float w = static_cast<float>(Graphics::GetImageWidth(backGroundImageId));
        const float h = static_cast<float>(Graphics::GetImageHeight(backGroundImageId));
        // Keeps the scaled image centred on the viewport. With a viewport and image both 960 wide
        // and a scale of 1.5, left is 480 - 720 = -240 and the drawn width is 1440, so 240 pixels
        // hang over each side.
        const int left = truncToInt(static_cast<float>(Graphics::ViewportWidth() / 2) - w * s * 0.5f);
        const int top = truncToInt(static_cast<float>(Graphics::ViewportHeight() / 2) - h * s * 0.5f);
        Graphics::DrawImage(backGroundImageId,
                            BrisalMath::Rectangle(static_cast<float>(left), static_cast<float>(top),
                                                  static_cast<float>(truncToInt(w * s)),
                                                  static_cast<float>(truncToInt(h * s))),
                            BrisalMath::Rectangle(0, 0, w, h), 1);
        break;
    }
    // This style paints nothing here, even in a 2D battle.
    case BackGroundStyle::Model:
        break;
    }
}

} // namespace Morva::Engine
