#pragma once
// A queue of tween segments played strictly one after another through one reused tween object.
// In the update where a segment ends and another follows, the value shown is the next segment's
// start; only the last segment's end value is ever shown. After the last segment the queue reports
// not playing and keeps that value.
//
// Use: Clear, Add once per segment, Begin, then Update once per frame, reading IsPlayTween and
// CurrentValue.
#include "battle/TweenBase.h"
#include "battle/TweenStyle.h"

#include <concepts>
#include <vector>

namespace Morva::Engine {

template <typename T, typename U>
requires std::derived_from<U, TweenBase<T>> && std::default_initializable<U>
class TweenListManager {
public:
    TweenListManager() = default;

    // Appends one segment (the arguments of the tween's long Begin); starts nothing.
    void Add(T fromValue, T toValue, int frameCount, int tweenCount, TweenStyle tweenStyle) {
        froms.push_back(fromValue);
        tos.push_back(toValue);
        frameCounts.push_back(frameCount);
        tweenCounts.push_back(tweenCount);
        tweenStyles.push_back(tweenStyle);
        tweenDataCount += 1;
    }

    // Drops every queued segment; IsPlayTween, CurrentValue and the tween stay as they are.
    void Clear() {
        froms.clear();
        tos.clear();
        frameCounts.clear();
        tweenCounts.clear();
        tweenStyles.clear();
        tweenDataCount = 0;
    }

    // Starts the first queued segment; does nothing when none is queued.
    void Begin() {
        if (tweenDataCount == 0) return;
        beginFirst();
        IsPlayTween = true;
        CurrentValue = tween.CurrentValue;
    }

    void Update() {
        if (tweenDataCount == 0) {
            IsPlayTween = false;
            return;
        }
        tween.Update();
        if (!tween.IsPlayTween) {
            froms.erase(froms.begin());
            tos.erase(tos.begin());
            frameCounts.erase(frameCounts.begin());
            tweenCounts.erase(tweenCounts.begin());
            tweenStyles.erase(tweenStyles.begin());
            tweenDataCount -= 1;
            if (tweenDataCount > 0) beginFirst();
        }
        IsPlayTween = tween.IsPlayTween;
        CurrentValue = tween.CurrentValue;
    }

    bool IsPlayTween = false;
    T CurrentValue{};

private:
    void beginFirst() { tween.Begin(froms[0], tos[0], frameCounts[0], tweenCounts[0], tweenStyles[0]); }

    U tween;
    int tweenDataCount = 0; // queued segments, the playing one included
    // The segments as parallel lists; index 0 plays or plays next.
    std::vector<T> froms, tos;
    std::vector<int> frameCounts, tweenCounts;
    std::vector<TweenStyle> tweenStyles;
};

} // namespace Morva::Engine
