#pragma once
// The touch tracker of the on-screen controller: the current touch points on the 960 x 540
// canvas with a stable identity per finger and a life cycle Down (first update), Hold (later
// updates), Up (the finger has gone), and the count of consecutive updates with some touch.
// Points are shared: a gadget that holds one sees later updates of the same finger, and the
// Up state of a finger that left. Main thread only.
//
// The platform read is a point reader: given an index 0, 1, 2 ... it gives a new point (id and
// canvas position, state None) or null past the last touch. The default reader sees no touch;
// the program and tests install their own.
#include "host/adapter/BrisalMath.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace BrisalIO {

class Touch {
public:
    class Point {
    public:
        enum class StateEnum { None = 0, Down = 1, Hold = 2, Up = 3 };
        int Id = -1;
        BrisalMath::Vector2 Pos;
        StateEnum State = StateEnum::None;
    };
    using PointPtr = std::shared_ptr<Point>;
    using PointReader = std::function<PointPtr(int index)>;

    Touch() = default;

    // Reads the platform's points and advances every point's state.
    void update();
    // The current points (the live list).
    const std::vector<PointPtr>& GetPoint() const { return mPointList; }
    // The current point with that id; null when there is none.
    PointPtr GetPoint(int id) const;
    bool isTouchPressed() const { return !mPointList.empty(); }
    // True in the first update of a touch sequence.
    bool isTouchDown() const { return mDraggingFrames == 1; }
    int draggingFrames() const { return mDraggingFrames; }
    // A new point for the index-th touch, or null.
    PointPtr getPointFromIndex(int index) const;

    // The platform read; an empty reader sees no touch.
    static void setPointReader(PointReader reader) { sReader = std::move(reader); }
    static void reset() { sReader = nullptr; }

private:
    std::map<int, PointPtr> mPointDic;
    std::vector<PointPtr> mPointList;
    int mDraggingFrames = 0;
    static inline PointReader sReader;
};

} // namespace BrisalIO
