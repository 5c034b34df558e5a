/*
 * Keeps one Point object per finger across updates by matching the ids of each fresh platform read
 * against mPointDic. A known finger's new position is copied into its old object, so whoever
 * shares that object sees it move. The map is rebuilt from the list at the end of every update, so
 * id lookups and the list agree between calls.
 */
#include "host/adapter/Touch.h"

#include <algorithm>

namespace BrisalIO {

Touch::PointPtr Touch::getPointFromIndex(int index) const {
    return sReader ? sReader(index) : nullptr;
}

Touch::PointPtr Touch::GetPoint(int id) const {
    auto it = mPointDic.find(id);
    return it == mPointDic.end() ? nullptr : it->second;
}

void Touch::update() {
    std::vector<PointPtr> read;
    // A reader that never ends is a fault of the platform; no device has this many fingers.
    constexpr int kMaxPoints = 64;
    for (int index = 0; index < kMaxPoints; ++index) {
        PointPtr point = getPointFromIndex(index);
        if (!point) break;
        read.push_back(std::move(point));
    }

    if (read.empty()) {
        for (auto& point : mPointList)
            point->State = Point::StateEnum::Up;
        mPointList.clear();
    } else {
        std::vector<PointPtr> next;
        std::vector<PointPtr> fresh;
        for (auto& point : read) {
            auto known = mPointDic.find(point->Id);
            if (known != mPointDic.end()) {
                known->second->Pos = point->Pos;
                next.push_back(known->second);
                // Taking matched points out of the old list leaves just the fingers that have
                // gone, which are marked Up below.
                mPointList.erase(std::remove(mPointList.begin(), mPointList.end(), known->second),
                                 mPointList.end());
            } else {
                fresh.push_back(point);
            }
        }
        next.insert(next.end(), fresh.begin(), fresh.end());
        for (auto& gone : mPointList)
            gone->State = Point::StateEnum::Up;
        mPointList = std::move(next);
    }

    mPointDic.clear();
    for (auto& point : mPointList)
        mPointDic[point->Id] = point;
    // A new point arrives as None and turns Down here, then Hold on its next update.
    for (auto& point : mPointList) {
        if (point->State == Point::StateEnum::None)
            point->State = Point::StateEnum::Down;
        else if (point->State == Point::StateEnum::Down)
            point->State = Point::StateEnum::Hold;
    }
    // Swapping one finger for another does not restart the count; only an update without touches
    // does.
    mDraggingFrames = mPointList.empty() ? 0 : mDraggingFrames + 1;
}

} // namespace BrisalIO
