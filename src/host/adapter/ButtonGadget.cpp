/*
 * Runs the on-screen touch controls: a button that fades and slides between shown, disabled and
 * hidden, and a stick and a slider built on it. setState starts a move, and update advances it by
 * the frame time into mAnimNow, which draw uses. Touches go through trackTouch, which holds on to
 * one touch point until it is lifted; the stick and slider turn that point's place relative to
 * their centre into a direction. Their update runs the base update first, because the knob is
 * placed from mAnimNow.
 */
#include "host/adapter/ButtonGadget.h"

#include "host/Entry.h"
#include "host/GameSituation.h"
#include "host/adapter/ControllerVirtual.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace BrisalIO {

using BrisalMath::Vector2;
using BrisalMath::Vector3;
using BrisalMath::Vector4;
using Parts = ResourceManager::Image::Parts;
using PointState = Touch::Point::StateEnum;

namespace {

// Whether the game's message or choices window is up (false without a game or field scene).
bool eventWindowVisible(const ControllerVirtual* controller) {
    const Morva::Engine::GameSituation* game = controller ? controller->GameMain() : nullptr;
    Morva::Engine::GameSituation::Field field;
    return game && game->situationField(field) && (field.messageOpen || field.choicesOpen);
}

// Coordinates lose their fraction before the subtraction, and the square is capped at the largest
// int so that a far touch cannot wrap to a negative distance.
int squaredDistance(Vector2 c, Vector2 t) {
    const long long dx = static_cast<long long>(c.x) - static_cast<long long>(t.x);
    const long long dy = static_cast<long long>(c.y) - static_cast<long long>(t.y);
    const long long d2 = dx * dx + dy * dy;
    return static_cast<int>(std::min<long long>(d2, 0x7FFFFFFF));
}

bool tracking(const Touch::PointPtr& point) {
    return point && (point->State == PointState::Down || point->State == PointState::Hold);
}

} // namespace

float ButtonGadget::frameTime() {
    return Brisal::Entry::getFrameTime();
}

// ---- ButtonGadget ----

void ButtonGadget::setShowAnim(const AnimData& anim) {
    mAnimShow = anim;
    mState = State::Show;
    mMoveElapsedTime = 0;
}

// None stands for the current state. A move towards a state already counts as that state, here and
// in the two tests below.
bool ButtonGadget::isShow(State state) const {
    if (state == State::None) state = mState;
    return state == State::ShowMove || state == State::Show;
}

bool ButtonGadget::isDisable(State state) const {
    if (state == State::None) state = mState;
    return state == State::DisableMove || state == State::Disable;
}

bool ButtonGadget::isHide(State state) const {
    if (state == State::None) state = mState;
    return state == State::HideMove || state == State::Hide;
}

void ButtonGadget::setState(float time, State target) {
    // Asking again for the state already reached or under way changes nothing, so repeated calls
    // do not restart a move.
    if ((target == State::Show && isShow()) || (target == State::Disable && isDisable()) ||
        (target == State::Hide && isHide()))
        return;
    // The start is the resting animation of the state being left, even in mid-move; the elapsed
    // time set below makes up for that.
    if (isShow())
        mMoveSrc = mAnimShow;
    else if (isDisable())
        mMoveSrc = mAnimDisable;
    else if (isHide())
        mMoveSrc = mAnimHide;
    switch (target) {
    case State::Show:
        mState = State::ShowMove;
        mMoveDst = mAnimShow;
        break;
    case State::Disable:
        mState = State::DisableMove;
        mMoveDst = mAnimDisable;
        break;
    case State::Hide:
        mState = State::HideMove;
        mMoveDst = mAnimHide;
        break;
    default:
        return;
    }
    mMoveStartTime = 0;
    // A move turned back midway starts as far along as the old one had left to go. With 1.0 second
    // moves, hiding for 0.3 and then showing starts at 0.7, which is the same place on the path. A
    // finished move has gone past its end, so the result is 0.
    mMoveElapsedTime = std::max(0.0f, mMoveEndTime - mMoveElapsedTime);
    mMoveEndTime = time;
}

Vector4 ButtonGadget::baseColor() const {
    return mColor ? *mColor : ResourceManager::Image::getColor(mParts);
}

void ButtonGadget::update() {
    if (mState != State::ShowMove && mState != State::DisableMove && mState != State::HideMove) return;
    mMoveElapsedTime += frameTime();
    // The last step takes the target itself, so no rounding is left over. A target without a
    // colour clears mAnimNow.Color, and drawColor then falls back to mColor.
    if (mMoveElapsedTime > mMoveEndTime) {
        mState = mState == State::ShowMove      ? State::Show
                 : mState == State::DisableMove ? State::Disable
                                                : State::Hide;
        mAnimNow.Pos = mMoveDst.Pos;
        mAnimNow.Color = mMoveDst.Color ? std::optional<Vector4>(*mMoveDst.Color * 255.0f) : std::nullopt;
        return;
    }
    const float span = mMoveEndTime - mMoveStartTime;
    // From 0 to 0.5 with 0.2 elapsed, t is 0.4. A zero span counts as finished, which avoids a
    // division by zero when the frame time is 0 too.
    const float t = span != 0 ? 1 - (mMoveEndTime - mMoveElapsedTime) / span : 1;
    mAnimNow.Pos = mMoveSrc.Pos + (mMoveDst.Pos - mMoveSrc.Pos) * t;
    // Animation colours run from 0 to 1, while the base colour and mAnimNow.Color are on the 0 to
    // 255 scale, hence the division here and the multiplication below. An end without a colour
    // uses the base colour, so the blend has two ends.
    const Vector4 base = baseColor() / 255.0f;
    const Vector4 a = mMoveSrc.Color ? *mMoveSrc.Color : base;
    const Vector4 b = mMoveDst.Color ? *mMoveDst.Color : base;
    mAnimNow.Color = (a + (b - a) * t) * 255.0f;
}

std::optional<Vector4> ButtonGadget::drawColor() const {
    if (mAnimNow.Color) return mAnimNow.Color;
    return mColor;
}

void ButtonGadget::draw() {
    ResourceManager::Image::draw(mParts, mAnimNow.Pos, 0, drawColor());
}

bool ButtonGadget::isRange(float x, float y) {
    // The range holds left, top, right and bottom in x, y, z and w, with the edges included.
    if (mHitRange) return mHitRange->x <= x && x <= mHitRange->z && mHitRange->y <= y && y <= mHitRange->w;
    const Vector2 size = ResourceManager::Image::getSize(mParts);
    // The shown position is used, not the animated one, so the touch area stays put while the
    // image moves.
    const Vector3 p = mAnimShow.Pos;
    return p.x <= x && x <= p.x + size.x && p.y <= y && y <= p.y + size.y;
}

bool ButtonGadget::trackTouch() {
    if (mTouchPoint) {
        // A held point is kept even when it slides out of range: the button then reads as
        // untouched, and as touched again once the finger returns.
        if (mTouchPoint->State != PointState::Up) return isRange(mTouchPoint->Pos.x, mTouchPoint->Pos.y);
        mTouchPoint.reset();
    }
    if (!mController) return false;
    // Only a point that has just gone down can be taken up, so a finger dragged in from elsewhere
    // does not press the button.
    for (const auto& point : mController->Touch().GetPoint())
        if (point->State == PointState::Down && isRange(point->Pos.x, point->Pos.y)) mTouchPoint = point;
    return mTouchPoint != nullptr;
}

bool ButtonGadget::isTouch() {
    if (!isShow()) return false;
    return trackTouch();
}

// ---- StickGadget ----

bool StickGadget::isRange(float x, float y) {
    // While the finger is down or held, every position counts, so the stick can be pushed beyond
    // its image.
    if (tracking(mTouchPoint)) return true;
    return ButtonGadget::isRange(x, y);
}

bool StickGadget::isTouch() {
    // The forced mode skips the isShow test, which lets getTouchButton serve a disabled stick.
    if (!IsForceTouchDown) return ButtonGadget::isTouch();
    return trackTouch();
}

// Returns the direction number, counted from 1 at the right and going counter-clockwise. Screen y
// grows downwards, so dy is negated. Half a sector is added so that each direction lies in the
// middle of its sector: in four-way mode straight up is 90 degrees, becomes 135, falls in sector 1
// and gives 3.
StickGadget::Button StickGadget::sectorOf(float dx, float dy, bool fourWay) {
    constexpr double pi = std::numbers::pi;
    double a = std::atan2(-static_cast<double>(dy), static_cast<double>(dx)) + 2 * pi;
    if (a > 2 * pi) a -= 2 * pi;
    const double g = fourWay ? pi / 2 : pi / 4;
    a += g / 2;
    if (a > 2 * pi) a -= 2 * pi;
    if (fourWay) return static_cast<Button>(2 * static_cast<int>(a / g) + 1);
    const int k0 = static_cast<int>(a / g);
    // Trying a quarter sector to either side favours the straight directions over the diagonals. A
    // touch at 30 degrees becomes 52.5, so k0 is 1, a diagonal; 11.25 less falls in sector 0, and
    // the result is 1, straight right.
    const int candidates[] = {k0, static_cast<int>((a - g / 4) / g), static_cast<int>((a + g / 4) / g)};
    for (int k : candidates)
        if (k == 0 || k == 2 || k == 4 || k == 6) return static_cast<Button>(k + 1);
    return static_cast<Button>(k0 + 1);
}

StickGadget::Button StickGadget::getTouchButton() {
    // isTouch comes first because it refreshes mTouchPoint. A disabled stick answers only in the
    // forced mode and while no message or choices window is up.
    const bool usable =
        isTouch() && (isShow() || (mState == State::Disable && !eventWindowVisible(mController)));
    if (!usable || !mTouchPoint) {
        axis = Vector2();
        return Button::None;
    }
    const Vector2 size = ResourceManager::Image::getSize(mParts);
    const Vector2 c(mAnimShow.Pos.x + size.x / 2, mAnimShow.Pos.y + size.y / 2);
    const Vector2 t = mTouchPoint->Pos;
    const int d2 = squaredDistance(c, t);
    // Closer than 15 pixels is the dead zone, and 540 or more is too far. The axis is cleared with
    // the direction so that no old push remains.
    if (d2 < 225 || d2 >= 540 * 540) {
        axis = Vector2();
        return Button::None;
    }
    calculateAxix(c, t);
    return sectorOf(t.x - c.x, t.y - c.y, IsFourWay);
}

void StickGadget::calculateAxix(Vector2 center, Vector2 touch) {
    const float dx = touch.x - center.x, dy = touch.y - center.y;
    const float n = std::sqrt(dx * dx + dy * dy);
    // A unit vector with y pointing up: a touch 3 right and 4 above the centre gives (0.6, 0.8). A
    // touch on the centre gives zero instead of dividing by zero.
    axis = n > 0 ? Vector2(dx / n, -dy / n) : Vector2();
}

bool StickGadget::checkIncideCircle(int centerX, int centerY, int radius, int x, int y) {
    const long long dx = centerX - x, dy = centerY - y;
    // The rim itself is outside, and the squares are taken in 64 bits so that large coordinates do
    // not overflow.
    return dx * dx + dy * dy < static_cast<long long>(radius) * radius;
}

void StickGadget::update() {
    ButtonGadget::update();
    if (mState != State::DisableMove) mPosCenter = mAnimNow.Pos;
    // While a message or choices window is up the knob rests on the base, whatever the finger
    // does.
    if (eventWindowVisible(mController)) {
        mPosCenter = mAnimNow.Pos;
        return;
    }
    mPosCenter.z -= 1;
    ButtonGadget* dash = mController ? mController->getButton(ControllerVirtual::Button::DASH) : nullptr;
    const bool dashing = dash && dash->isTouch();
    const float s = dashing ? 40.0f : 20.0f;
    if (!IsFourWay) {
        // The axis is the one left by the last getTouchButton call, as this branch makes none. Its
        // y points up, so it is subtracted from the screen position.
        mPosCenter.x += s * axis.x;
        mPosCenter.y -= s * axis.y;
        return;
    }
    // The push divided by the square root of 2, so a diagonal moves the knob as far as a straight
    // direction: 20 becomes 14.14 on both axes.
    const float q = dashing ? 28.284271f : 14.142136f;
    switch (getTouchButton()) {
    case Button::RIGHT:
        mPosCenter.x += s;
        break;
    case Button::UP:
        mPosCenter.y -= s;
        break;
    case Button::LEFT:
        mPosCenter.x -= s;
        break;
    case Button::DOWN:
        mPosCenter.y += s;
        break;
    case Button::RIGHT_UP:
        mPosCenter.x += q;
        mPosCenter.y -= q;
        break;
    case Button::LEFT_UP:
        mPosCenter.x -= q;
        mPosCenter.y -= q;
        break;
    case Button::LEFT_DOWN:
        mPosCenter.x -= q;
        mPosCenter.y += q;
        break;
    case Button::RIGHT_DOWN:
        mPosCenter.x += q;
        mPosCenter.y += q;
        break;
    case Button::None:
        break;
    }
}

void StickGadget::draw() {
    ButtonGadget::draw();
    ResourceManager::Image::draw(mPartsCenter, mPosCenter, 0, drawColor());
}

// ---- SliderGadget ----

SliderGadget::Button SliderGadget::getTouchButton() {
    if (!isShow() || !isTouch() || !mTouchPoint) return Button::None;
    const Vector2 size = ResourceManager::Image::getSize(Parts::SLIDER);
    // An upright slider is the same image turned by 90 degrees, so its width and height change
    // places.
    const Vector2 half = mIsVertical ? Vector2(size.y / 2, size.x / 2) : Vector2(size.x / 2, size.y / 2);
    const Vector2 c(mAnimShow.Pos.x + half.x, mAnimShow.Pos.y + half.y);
    const Vector2 t = mTouchPoint->Pos;
    const int d2 = squaredDistance(c, t);
    // The same 15 pixel dead zone as the stick's, with an outer limit just under 1000 pixels.
    if (d2 < 225 || d2 > 999999) return Button::None;
    const float dx = t.x - c.x, dy = t.y - c.y;
    // The larger offset must lie along the track: 20 right and 10 down is PLUS, while an exact
    // diagonal such as 20 and 20 is None. On an upright slider, up is PLUS.
    if (!mIsVertical) {
        if (dx < -std::abs(dy)) return Button::MINUS;
        if (dx > std::abs(dy)) return Button::PLUS;
    } else {
        if (dy < -std::abs(dx)) return Button::PLUS;
        if (dy > std::abs(dx)) return Button::MINUS;
    }
    return Button::None;
}

bool SliderGadget::isRange(float x, float y) {
    if (tracking(mTouchPoint)) return true;
    float left, top, right, bottom;
    if (mHitRange) {
        left = mHitRange->x, top = mHitRange->y, right = mHitRange->z, bottom = mHitRange->w;
    } else {
        const Vector2 size = ResourceManager::Image::getSize(mParts);
        const Vector2 extent = mIsVertical ? Vector2(size.y, size.x) : size;
        left = mAnimShow.Pos.x, top = mAnimShow.Pos.y;
        right = left + extent.x, bottom = top + extent.y;
    }
    // The margin widens a set hit range as well as the image's own box.
    return left - mHitMargin.x <= x && x <= right + mHitMargin.x && top - mHitMargin.y <= y &&
           y <= bottom + mHitMargin.y;
}

void SliderGadget::update() {
    ButtonGadget::update();
    const float w = ResourceManager::Image::getSize(mParts).x;
    const Vector2 knob = ResourceManager::Image::getSize(mPartsCenter);
    // c centres the knob on the track and m is its travel to either side. A track 200 long with a
    // 40 by 40 knob gives 80 for both, so PLUS puts the knob at 160, its far edge on the track's
    // end.
    const float c = w / 2 - knob.x / 2;
    const float m = w / 2 - knob.y / 2;
    // Starting from the resting place on each update brings the knob back to the middle once the
    // touch ends.
    mPosCenter = mAnimNow.Pos;
    mPosCenter.z -= 2;
    const Button button = getTouchButton();
    if (!mIsVertical) {
        mPosCenter.x += c;
        if (button == Button::PLUS) mPosCenter.x += m;
        if (button == Button::MINUS) mPosCenter.x -= m;
    } else {
        mPosCenter.y += c;
        if (button == Button::PLUS) mPosCenter.y -= m;
        if (button == Button::MINUS) mPosCenter.y += m;
    }
}

void SliderGadget::draw() {
    const Vector2 size = ResourceManager::Image::getSize(mParts);
    if (!mIsVertical) {
        ResourceManager::Image::draw(mParts, mAnimNow.Pos, 0, std::nullopt);
        ResourceManager::Image::draw(mPartsCenter, mPosCenter, 0, std::nullopt);
        return;
    }
    // The shift keeps the turned image centred on its upright box. A 200 by 40 image gives 80, so
    // its centre lands 20 right of and 100 below p, the middle of a 40 by 200 box. The knob below
    // is shifted in the same way by its own size.
    const float a = size.x / 2 - size.y / 2;
    const Vector3 p = mAnimNow.Pos;
    ResourceManager::Image::draw(mParts, Vector3(p.x - a, p.y + a, p.z), 90, std::nullopt);
    const Vector2 knob = ResourceManager::Image::getSize(mPartsCenter);
    const float b = knob.x / 2 - knob.y / 2;
    ResourceManager::Image::draw(mPartsCenter, Vector3(mPosCenter.x - b, mPosCenter.y + b, mPosCenter.z), 90,
                                 std::nullopt);
}

} // namespace BrisalIO
