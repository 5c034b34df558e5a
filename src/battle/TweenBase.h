#pragma once
// A frame-based linear tween: carries one value from a start to an end value over a number of
// frames of the 60-fps reference, for a number of passes, each pass either restarting from the
// start value (Liner) or running back the way it came (PingPong).
//
// The holder makes the tween once, starts it with Begin when the animation is due, calls Update
// once per frame and reads CurrentValue (and IsPlayTween). There is no callback and no registry;
// an update allocates nothing.
#include "battle/TweenStyle.h"
#include "host/FrameStep.h"

#include <utility>

namespace Morva::Engine {

template <typename T> class TweenBase {
public:
    TweenBase() = default;
    virtual ~TweenBase() = default;
    TweenBase(const TweenBase&) = default;
    TweenBase& operator=(const TweenBase&) = default;

    // Starts a run of `tweenCount` passes of `frameCount` frames each from fromValue to toValue;
    // CurrentValue shows fromValue at once. A playing run is simply replaced.
    void Begin(T fromValue, T toValue, int frameCount, int tweenCount, TweenStyle tweenStyle) {
        IsPlayTween = true;
        this->tweenStyle = tweenStyle;
        this->frameCount = 0;
        from = fromValue;
        to = toValue;
        this->tweenCount = 0;
        tweenCountLimit = tweenCount;
        duration = static_cast<float>(frameCount);
        CurrentValue = fromValue;
    }
    // The same from the present CurrentValue, so a tween aimed anew in mid-run goes on from
    // where it stands.
    void Begin(T toValue, int frameCount, int tweenCount, TweenStyle tweenStyle) {
        Begin(CurrentValue, toValue, frameCount, tweenCount, tweenStyle);
    }

    // The value at progress `parcent` (0 at the start, 1 at the end) of the current pass.
    virtual T GetTweenValue(float parcent) = 0;

    // Advances the run by the frame's step; does nothing while the tween is not playing. The
    // part of a step beyond the end of a pass is dropped, and the run's last value is always
    // the exact end value of its last pass. A limit of 0 passes or less ends the run at its
    // first update.
    virtual void Update() {
        if (!IsPlayTween) return;
        frameCount += FrameStep::relative60FPS();
        if (frameCount >= duration) {
            CurrentValue = to;
            if (tweenStyle == TweenStyle::PingPong) Swap(from, to);
            frameCount = 0;
            tweenCount += 1;
        } else {
            CurrentValue = GetTweenValue(frameCount / duration);
        }
        if (tweenCount >= tweenCountLimit) IsPlayTween = false;
    }

    static void Swap(T& value1, T& value2) { std::swap(value1, value2); }

    bool IsPlayTween = false;
    T CurrentValue{};

protected:
    TweenStyle tweenStyle = TweenStyle::Liner;
    float frameCount = 0; // frames elapsed in the current pass
    int tweenCount = 0;   // passes completed in the current run
    int tweenCountLimit = 0;
    float duration = 0; // frames per pass
    T from{}, to{};     // start and end of the current pass
};

} // namespace Morva::Engine
