#pragma once
// A first-person camera: field of view and eye height, embedded as a chunk of two floats
// without a record header.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/RomItem.h"

namespace Morva::Common::Rom {

class FirstPersonCameraSettings : public RomItem {
public:
    FirstPersonCameraSettings() = default;
    FirstPersonCameraSettings(const FirstPersonCameraSettings&) = default;
    FirstPersonCameraSettings& operator=(const FirstPersonCameraSettings&) = default;

    void save(BinaryWriter& w) override {
        w.WriteSingle(fov);
        w.WriteSingle(eyeHeight);
    }
    void load(BinaryReader& r) override {
        fov = r.ReadSingle();
        eyeHeight = r.ReadSingle();
    }
    bool compare(const FirstPersonCameraSettings& o) const {
        return eyeHeight == o.eyeHeight && fov == o.fov;
    }

    // Field of view in degrees.
    float fov = 30;
    // Height of the eye above the hero's position.
    float eyeHeight = 0.9f;
};

} // namespace Morva::Common::Rom
