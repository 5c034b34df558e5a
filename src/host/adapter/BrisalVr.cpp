/*
 * Keeps the camera offset and turn that follow from the control mode and three stepped parameters.
 * Changing an index, calibrating or switching mode all end in UpdateInfo, which brings the indexes
 * into range and rebuilds the combined position, angle and matrix from scratch. SetupParam only
 * stores its values, so they show in the combined results after the next UpdateInfo.
 */
#include "host/adapter/BrisalVr.h"

#include "data/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace BrisalVr {

BrisalMath::Matrix4 Func::GetViewMatrix(EyeType, BrisalMath::Vector3, BrisalMath::Vector3,
                                        const BrisalMath::Matrix4&) {
    throw Morva::Common::NotImplemented();
}

void VrCameraData::SetupParam(ParamType type, int index, int indexNum, bool bLoop, float offset,
                              float interval) {
    // Unknown and Num are no slots: as array indexes they would be -1 and 3, outside the three
    // entries.
    if (type == ParamType::Unknown || type == ParamType::Num) return;
    param(type) = {index, indexNum, bLoop, offset, interval};
}

void VrCameraData::UpdateInfo(CameraControlMode mode) {
    if (mode != CameraControlMode::UNKNOWN) m_CameraCtrlMode = mode;
    m_InOffsetPos = {0, 0, 0};
    m_InOffsetRotateY = 0;
    BrisalMath::Vector3 pos;
    float angle = 0;
    if (m_CameraCtrlMode == CameraControlMode::VIEW) {
        pos = {-m_SaveHmdPos.x, -m_SaveHmdPos.y, -m_SaveHmdPos.z};
        m_InOffsetPos = pos;
    } else if (m_CameraCtrlMode == CameraControlMode::NORMAL) {
        // The indexes are brought into range before GetParam reads them, since change adds its
        // diff without any check.
        AdjustIndex(ParamType::RotateY);
        AdjustIndex(ParamType::Distance);
        AdjustIndex(ParamType::Height);
        angle = GetParam(ParamType::RotateY);
        float d = GetParam(ParamType::Distance);
        float h = GetParam(ParamType::Height);
        const BrisalMath::Vector3& out = m_OutOffsetPos;
        // The camera sits on a circle of radius d around the outer offset, h above it: angle 0
        // puts it at +z, a quarter turn at +x.
        pos = {d * std::sin(angle) + out.x, h + out.y, d * std::cos(angle) + out.z};
        m_InOffsetPos = pos;
        m_InOffsetRotateY = angle;
    }
    m_CombinedOffsetPos = pos;
    m_CombinedOffsetRotateY = angle;
    m_CombinedOffsetRotateMatrix = BrisalMath::Matrix4::rotateY(angle);
}

void VrCameraData::change(ParamType type, int diff) {
    if (m_CameraCtrlMode != CameraControlMode::NORMAL) return;
    param(type).m_Index += diff;
    UpdateInfo(CameraControlMode::UNKNOWN);
}

void VrCameraData::Calibration() {
    if (m_CameraCtrlMode == CameraControlMode::NORMAL) return;
    m_SaveHmdPos = Func::GetHmdPosePos();
    UpdateInfo(CameraControlMode::UNKNOWN);
}

void VrCameraData::AdjustIndex(ParamType type) {
    if (type == ParamType::Unknown || type == ParamType::Num) return;
    ParamData& p = param(type);
    int n = p.m_IndexNum;
    // With no steps, n - 1 is -1 and the outer max still gives 0.
    if (!p.m_bLoop) {
        p.m_Index = std::max(0, std::min(p.m_Index, n - 1));
    } else {
        // Wrapping goes to the opposite end, not by remainder: with 8 steps, 9 becomes 0 and -3
        // becomes 7.
        if (p.m_Index < 0)
            p.m_Index = n - 1;
        else if (p.m_Index >= n)
            p.m_Index = 0;
    }
}

float VrCameraData::GetParam(ParamType type) const {
    if (type == ParamType::Unknown || type == ParamType::Num) return 0;
    const ParamData& p = param(type);
    if (type == ParamType::RotateY) {
        // Whole-number division drops the rest: 7 steps give 51 degrees each. With 8 steps, index
        // 3 is 135 degrees, about 2.356 radians. The zero test avoids a division by zero.
        int step = p.m_IndexNum == 0 ? 0 : 360 / p.m_IndexNum;
        constexpr double DEG_TO_RAD = 3.14159265358979323846 / 180.0;
        return static_cast<float>(static_cast<double>(step * p.m_Index) * DEG_TO_RAD);
    }
    return p.m_ValueOffset + p.m_ValueInterval * static_cast<float>(p.m_Index);
}

} // namespace BrisalVr
