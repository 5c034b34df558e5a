#pragma once
// Head-mounted display support. No headset exists on this platform: Func::IsReady is always
// false, so the stereo drawing never runs. What runs is the camera bookkeeping (VrCameraData)
// that the field and the 3D battle keep up to date for it.
//
// Sections: Func; VrCameraData; the drawer.
//
// Main thread only. Only GetViewMatrix throws (NotImplemented); nothing reaches it.
#include "data/rom/Map.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Drawable.h"
#include "platform/SceneObject.h"

#include <array>

namespace BrisalGfx {
class Render;
}

namespace BrisalVr {

enum class EyeType { Left = 0, Right = 1 };

// ---- Func ----

class Func {
public:
    static bool IsReady() { return false; }
    static BrisalMath::Vector3 GetHmdPosePos() { return {}; }
    static BrisalMath::Vector3 GetHmdPoseDirection() { return {}; }
    static BrisalMath::Matrix4 GetHmdPoseRotateMatrix() { return BrisalMath::Matrix4::identity(); }
    static BrisalMath::Matrix4 GetProjectionMatrix(EyeType) { return BrisalMath::Matrix4::identity(); }
    static float GetHmdRotateY() { return 0; }
    // Throws NotImplemented.
    [[noreturn]] static BrisalMath::Matrix4 GetViewMatrix(EyeType eye, BrisalMath::Vector3 up,
                                                          BrisalMath::Vector3 cameraPos,
                                                          const BrisalMath::Matrix4& m);
};

// ---- VrCameraData ----

class VrCameraData {
public:
    using CameraControlMode = Morva::Common::Rom::Map::CameraControlMode;

    enum class ParamType { Unknown = -1, RotateY = 0, Distance = 1, Height = 2, Num = 3 };

    struct ParamData {
        int m_Index = 0;
        int m_IndexNum = 0;
        bool m_bLoop = false;
        float m_ValueOffset = 0;
        float m_ValueInterval = 0;
    };

    std::array<ParamData, 3> m_ParamData{};
    BrisalMath::Vector3 m_SaveHmdPos;
    BrisalMath::Vector3 m_OutOffsetPos;
    BrisalMath::Vector3 m_InOffsetPos;
    float m_InOffsetRotateY = 0;
    BrisalMath::Vector3 m_CombinedOffsetPos;
    float m_CombinedOffsetRotateY = 0;
    BrisalMath::Matrix4 m_CombinedOffsetRotateMatrix = BrisalMath::Matrix4::identity();
    float m_HakoniwaScale = 1;
    BrisalMath::Vector3 m_CameraPos;
    BrisalMath::Vector3 m_UpVec;
    CameraControlMode m_CameraCtrlMode = CameraControlMode::UNKNOWN;

    void SetupParam(ParamType type, int index, int indexNum, bool bLoop, float offset, float interval);
    void SetHakoniwaScale(float scale) { m_HakoniwaScale = scale; }
    float GetHakoniwaScale() const { return m_HakoniwaScale; }
    void SetOutOffsetPos(float x, float y, float z) { m_OutOffsetPos = {x, y, z}; }
    BrisalMath::Vector3 GetOutOffsetPos() const { return m_OutOffsetPos; }
    BrisalMath::Vector3 GetCombinedOffsetPos() const { return m_CombinedOffsetPos; }
    float GetCombinedOffsetRotateY() const { return m_CombinedOffsetRotateY; }
    BrisalMath::Matrix4 GetCombinedOffsetRotateMatrix() const { return m_CombinedOffsetRotateMatrix; }

    // UNKNOWN (-1) keeps the stored mode; any other mode is stored first.
    void UpdateInfo(CameraControlMode mode);
    // Only in NORMAL mode: moves that parameter's index by diff and updates.
    void ChangeRotateY(int diff) { change(ParamType::RotateY, diff); }
    void ChangeDistance(int diff) { change(ParamType::Distance, diff); }
    void ChangeHeight(int diff) { change(ParamType::Height, diff); }
    // Not in NORMAL mode: remembers the head position and updates.
    void Calibration();
    // Clamps the index into 0 .. steps - 1, or wraps it round when the parameter loops.
    void AdjustIndex(ParamType type);
    // RotateY: (360 / steps, in whole degrees) x index, in radians; the others offset + step x index.
    float GetParam(ParamType type) const;

private:
    void change(ParamType type, int diff);
    ParamData& param(ParamType type) { return m_ParamData[static_cast<std::size_t>(type)]; }
    const ParamData& param(ParamType type) const { return m_ParamData[static_cast<std::size_t>(type)]; }
};

// ---- The drawer (never runs: it needs a ready headset) ----

class VrSimpleDrawable : public BrisalGfx::Drawable {
public:
    void draw(BrisalGfx::Render&) override {}
};

// Empty start and per-frame steps.
class HostVr : public Morva::Platform::Component {};

class VrDrawer {
public:
    static constexpr float VR_2D_POLYGON_DISTANCE = 3.5f;
    static constexpr int VR_2D_POLYGON_LAYER = 1022;
    enum class DrawDataId {
        Unknown = -1,
        Poly2D = 0,
        PolyFillRect1_U,
        PolyFillRect1_D,
        PolyFillRect1_L,
        PolyFillRect1_R,
        PolyFillRect2_U,
        PolyFillRect2_D,
        PolyFillRect2_L,
        PolyFillRect2_R,
        Num
    };

    // Stereo drawing is not built on this platform: each of these does nothing.
    static void Init() { m_bInit = true; }
    static void DrawSimple(float) {}
    static void DrawVr(BrisalGfx::Drawable*, VrCameraData*) {}
    static void DrawVr(BrisalGfx::Drawable*, VrCameraData*, const BrisalMath::Matrix4&,
                       const BrisalMath::Matrix4&) {}
    static bool isInit() { return m_bInit; }
    static void reset() { m_bInit = false; }

private:
    static inline bool m_bInit = false;
};

} // namespace BrisalVr
