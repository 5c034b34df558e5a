#pragma once
// The pieces of the on-screen controller. A gadget knows three resting poses (shown, disabled,
// hidden: a position and a colour), moves between them in a given time, draws itself from the
// controller's part images and decides from the touch points whether it is pressed: only a touch
// that starts on it presses it, and a finger that slides off keeps it without pressing it until
// it comes back. The move stick answers directions in four or eight sectors; the camera sliders
// answer minus or plus. Main thread only.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ResourceManager.h"
#include "host/adapter/Touch.h"

#include <optional>

namespace BrisalIO {

class ControllerVirtual;

class ButtonGadget {
public:
    enum class State {
        None = 0,
        ShowMove = 1,
        Show = 2,
        DisableMove = 3,
        Disable = 4,
        HideMove = 5,
        Hide = 6
    };

    // A pose: x, y on the canvas (top-left of the image), z the layer; the colour's components
    // run 0 to 1 (a factor of 255), none meaning the gadget's base colour.
    struct AnimData {
        BrisalMath::Vector3 Pos;
        std::optional<BrisalMath::Vector4> Color;
        AnimData() = default;
        AnimData(BrisalMath::Vector3 pos, std::optional<BrisalMath::Vector4> color)
            : Pos(pos), Color(color) {}
    };

    explicit ButtonGadget(ControllerVirtual* owner) : mController(owner) {}
    virtual ~ButtonGadget() = default;
    ButtonGadget(const ButtonGadget&) = delete;
    ButtonGadget& operator=(const ButtonGadget&) = delete;

    // A fixed hit rectangle: x = left, y = top, z = right, w = bottom.
    virtual void setHitRange(BrisalMath::Vector4 range) { mHitRange = range; }
    virtual void setHitMargin(BrisalMath::Vector2 margin) { mHitMargin = margin; }
    // Advances the current move by the frame time.
    virtual void update();
    virtual void draw();
    // Hit test against the shown pose (edges included).
    virtual bool isRange(float x, float y);
    // Press test: tracks the touch that started on the gadget.
    virtual bool isTouch();

    ResourceManager::Image::Parts Parts() const { return mParts; }
    void setParts(ResourceManager::Image::Parts parts) { mParts = parts; }
    BrisalMath::Vector3 Pos() const { return mAnimNow.Pos; }
    const std::optional<BrisalMath::Vector4>& Color() const { return mColor; }
    void setColor(std::optional<BrisalMath::Vector4> color) { mColor = color; }

    void setShowAnim(const AnimData& anim);
    void setDisableAnim(const AnimData& anim) { mAnimDisable = anim; }
    void setHideAnim(const AnimData& anim) { mAnimHide = anim; }
    const AnimData& GetAnimShow() const { return mAnimShow; }
    const AnimData& GetAnimNow() const { return mAnimNow; }

    // State None means the gadget's own state.
    bool isShow(State state = State::None) const;
    bool isDisable(State state = State::None) const;
    bool isHide(State state = State::None) const;
    void show(float time) { setState(time, State::Show); }
    void disable(float time) { setState(time, State::Disable); }
    void hide(float time) { setState(time, State::Hide); }
    // Starts a move to Show, Disable or Hide over the time, unless already moving to or resting
    // in that pose; a move that interrupts an unfinished one starts where that one had reached.
    void setState(float time, State target);
    State getState() const { return mState; }
    const Touch::PointPtr& touchPoint() const { return mTouchPoint; }
    float moveElapsedTime() const { return mMoveElapsedTime; }
    float moveEndTime() const { return mMoveEndTime; }

    // Seconds since the previous frame, which drives the moves.
    static float frameTime();

protected:
    friend class ControllerVirtual;
    // The pose's colour as drawn: the current colour, else the gadget's own, else the part's.
    std::optional<BrisalMath::Vector4> drawColor() const;
    BrisalMath::Vector4 baseColor() const;
    // The press test without the "must be shown" rule.
    bool trackTouch();

    ControllerVirtual* mController;
    ResourceManager::Image::Parts mParts = ResourceManager::Image::Parts::None;
    AnimData mAnimNow;
    AnimData mAnimShow, mAnimHide, mAnimDisable;
    std::optional<BrisalMath::Vector4> mHitRange;
    BrisalMath::Vector2 mHitMargin;
    std::optional<BrisalMath::Vector4> mColor;
    float mMoveStartTime = -1;
    float mMoveEndTime = -1;
    float mMoveElapsedTime = 0;
    AnimData mMoveSrc, mMoveDst;
    Touch::PointPtr mTouchPoint;
    State mState = State::None;
};

class StickGadget : public ButtonGadget {
public:
    enum class Button {
        None = 0,
        RIGHT = 1,
        RIGHT_UP = 2,
        UP = 3,
        LEFT_UP = 4,
        LEFT = 5,
        LEFT_DOWN = 6,
        DOWN = 7,
        RIGHT_DOWN = 8
    };

    explicit StickGadget(ControllerVirtual* owner) : ButtonGadget(owner) {}

    void update() override;
    void draw() override;
    bool isRange(float x, float y) override;
    bool isTouch() override;
    // The direction of the pressing touch; also sets axis.
    virtual Button getTouchButton();

    ResourceManager::Image::Parts PartsCenter() const { return mPartsCenter; }
    void setPartsCenter(ResourceManager::Image::Parts parts) { mPartsCenter = parts; }
    BrisalMath::Vector3 PosCenter() const { return mPosCenter; }
    BrisalMath::Vector2 getAxis() const { return axis; }
    static bool checkIncideCircle(int centerX, int centerY, int radius, int x, int y);
    void calculateAxix(BrisalMath::Vector2 center, BrisalMath::Vector2 touch);

    // The sector of a touch at (dx, dy) from the centre (canvas pixels, y downwards), outside
    // the dead zone: what getTouchButton decides once the stick is pressed.
    static Button sectorOf(float dx, float dy, bool fourWay);

    bool IsFourWay = false;
    bool IsForceTouchDown = false;
    BrisalMath::Vector2 axis;

private:
    ResourceManager::Image::Parts mPartsCenter = ResourceManager::Image::Parts::None;
    BrisalMath::Vector3 mPosCenter;
};

class SliderGadget : public ButtonGadget {
public:
    enum class Button { None = 0, MINUS = 1, PLUS = 2 };

    explicit SliderGadget(ControllerVirtual* owner) : ButtonGadget(owner) {}

    void update() override;
    void draw() override;
    bool isRange(float x, float y) override;
    Button getTouchButton();

    ResourceManager::Image::Parts PartsCenter() const { return mPartsCenter; }
    void setPartsCenter(ResourceManager::Image::Parts parts) { mPartsCenter = parts; }
    BrisalMath::Vector3 PosCenter() const { return mPosCenter; }
    bool IsVertical() const { return mIsVertical; }
    void setIsVertical(bool vertical) { mIsVertical = vertical; }
    static bool checkIncideCircle(int centerX, int centerY, int radius, int x, int y) {
        return StickGadget::checkIncideCircle(centerX, centerY, radius, x, y);
    }

private:
    ResourceManager::Image::Parts mPartsCenter = ResourceManager::Image::Parts::None;
    BrisalMath::Vector3 mPosCenter;
    bool mIsVertical = false;
};

} // namespace BrisalIO
