#pragma once
// A third-person camera pose: angles, distance, field of view and the look-at point. Maps, the
// game settings and the battle camera embed it as a chunk of eight floats, without a record
// header; a shorter chunk leaves the remaining fields at their defaults.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/RomItem.h"

namespace Morva::Common::Rom {

class ThirdPersonCameraSettings : public RomItem {
public:
    ThirdPersonCameraSettings() = default;
    ThirdPersonCameraSettings(float xAngle, float yAngle, float zAngle, float distance, float fov, float x,
                              float y, float height)
        : xAngle(xAngle), yAngle(yAngle), zAngle(zAngle), distance(distance), fov(fov), x(x), y(y),
          height(height) {}
    ThirdPersonCameraSettings(const ThirdPersonCameraSettings&) = default;
    ThirdPersonCameraSettings& operator=(const ThirdPersonCameraSettings&) = default;

    void save(BinaryWriter& w) override {
        for (float v : {xAngle, yAngle, zAngle, distance, fov, x, y, height})
            w.WriteSingle(v);
    }
    void load(BinaryReader& r) override {
        for (float* v : {&xAngle, &yAngle, &zAngle, &distance, &fov, &x, &y, &height})
            *v = r.ReadSingle();
    }

    // Equal angles x and y, distance and field of view; the other fields are not compared.
    bool compare(const ThirdPersonCameraSettings& o) const {
        return xAngle == o.xAngle && yAngle == o.yAngle && distance == o.distance && fov == o.fov;
    }
    using RomItem::copyFrom;
    // Takes over the eight pose fields (not the GUID or name).
    void copyFrom(const ThirdPersonCameraSettings& o) {
        xAngle = o.xAngle;
        yAngle = o.yAngle;
        zAngle = o.zAngle;
        distance = o.distance;
        fov = o.fov;
        x = o.x;
        y = o.y;
        height = o.height;
    }

    // Pitch, yaw and roll in degrees.
    float xAngle = -48;
    float yAngle = 0;
    float zAngle = 0;
    float distance = 70;
    // Field of view in degrees: a narrow 3.5 at distance 70 is the intended default.
    float fov = 3.5f;
    // The look-at point: x and z on the ground plane, and its height.
    float x = -1;
    float y = 0;
    float height = 0;
};

} // namespace Morva::Common::Rom
