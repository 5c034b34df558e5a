// The camera bookkeeping kept for a head-mounted display (which never becomes ready here).
#include "host/adapter/BrisalVr.h"

#include "data/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace BrisalVr {
namespace {

using Mode = VrCameraData::CameraControlMode;
using Type = VrCameraData::ParamType;

VrCameraData fieldSetup() {
    VrCameraData d;
    // The angle gets a step of 0 because it comes from the index alone: 2 of 8 is a quarter turn,
    // 2 * 2π/8 = π/2. Distance and height are a base plus index times step: 6 + 2 * 1.5 = 9 and 0
    // + 2 * 1.5 = 3.
    d.SetupParam(Type::RotateY, 2, 8, true, 0, 0);
    d.SetupParam(Type::Distance, 2, 8, false, 6, 1.5f);
    d.SetupParam(Type::Height, 2, 8, false, 0, 1.5f);
    d.SetOutOffsetPos(10, 0, 5);
    return d;
}

TEST(VrCameraDataTest, NormalModeOrbitsTheOuterOffset) {
    VrCameraData d = fieldSetup();
    EXPECT_EQ(d.m_CameraCtrlMode, Mode::UNKNOWN);
    EXPECT_EQ(d.GetHakoniwaScale(), 1);
    d.UpdateInfo(Mode::NORMAL);
    EXPECT_NEAR(d.GetCombinedOffsetRotateY(), 3.14159265f / 2, 1e-6);
    BrisalMath::Vector3 p = d.GetCombinedOffsetPos();
    // The quarter turn sends the whole distance along x, giving 10 + 9 = 19, and leaves z at the
    // offset's 5.
    EXPECT_NEAR(p.x, 19, 1e-4);
    EXPECT_NEAR(p.y, 3, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);

    d.ChangeRotateY(-3); // index -1 loops to 7
    EXPECT_EQ(d.m_ParamData[0].m_Index, 7);
    d.ChangeDistance(7); // index 9 clamps to 7
    EXPECT_EQ(d.m_ParamData[1].m_Index, 7);
    d.Calibration(); // not in NORMAL
    EXPECT_EQ(d.m_SaveHmdPos.x, 0);
}

TEST(VrCameraDataTest, ViewModeIgnoresTheParameterKeys) {
    VrCameraData d = fieldSetup();
    d.UpdateInfo(Mode::VIEW);
    d.ChangeDistance(1);
    EXPECT_EQ(d.m_ParamData[1].m_Index, 2);
    // Neither the outer offset of 10 nor the distance counts in this mode.
    EXPECT_EQ(d.GetCombinedOffsetPos().x, 0);
    d.UpdateInfo(Mode::UNKNOWN); // keeps VIEW
    EXPECT_EQ(d.m_CameraCtrlMode, Mode::VIEW);
    // With no display ready, asking for a view matrix throws.
    EXPECT_FALSE(Func::IsReady());
    EXPECT_THROW(Func::GetViewMatrix(EyeType::Left, {}, {}, BrisalMath::Matrix4::identity()),
                 Morva::Common::NotImplemented);
}

} // namespace
} // namespace BrisalVr
