/*
 * Runs the slide of the button guide on one counter that is both timer and running flag: Show and
 * Hide set it to 0, Update advances it and sets it back to -1 at the end.
 */
#include "ui/HintDisplay.h"

#include "game/GameMain.h"
#include "host/Graphics.h"

namespace Morva::Engine {

HintDisplay::HintDisplay(CommonWindow::ParamSet* res) : p(res) {
    imgId = Graphics::LoadImageDiv("./res/system/button_guide.png", 4, 4);
    imgHeight = imgId >= 0 ? Graphics::GetDivHeight(imgId) : 0;
}

HintDisplay::~HintDisplay() {
    if (imgId > 0) Graphics::UnloadImage(imgId);
}

void HintDisplay::Show(HintType type) {
    closing = false;
    state = type;
    count = 0;
}

void HintDisplay::Hide() {
    closing = true;
    count = 0;
}

void HintDisplay::Update() {
    if (count < 0) return;
    count += GameMain::getRelativeParam60FPS();
    if (count < ANIM_TIME) return;
    // The type is kept until the slide out has ended, so it still tells which guide is leaving.
    if (closing) state = HintType::NONE;
    count = -1;
}

// Cubic easing: at count 10 of 20, t is 0.5 and a is 0.125, so a guide sliding in is an eighth of
// its height down and one sliding out seven eighths.
void HintDisplay::addOffsetY(BrisalMath::Vector2& pos) const {
    if (count < 0) return;
    const float t = 1 - count / ANIM_TIME;
    const float a = t * t * t;
    pos.y += (closing ? 1 - a : a) * float(imgHeight);
}

} // namespace Morva::Engine
