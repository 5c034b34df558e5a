#pragma once
// Lights of the 3D pass and the scene-wide lighting settings.
//
// The renderer lights with the first enabled directional Light that is active in the hierarchy
// (it shines along its object's forward axis, +z), up to MAX_POINT_LIGHTS point lights (colour
// fading to nothing at their range) and the ambient colour. Fog blends a surface towards the fog
// colour linearly between fogStart and fogEnd (distances from the camera).
#include "platform/DrawTypes.h"
#include "platform/SceneObject.h"

namespace Morva::Platform {

class Light : public Component {
public:
    enum class Type { Directional, Point };
    static constexpr int MAX_POINT_LIGHTS = 4;

    Type type = Type::Directional;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    // Point lights only: the distance at which the light has faded out.
    float range = 10;
    bool enabled = true;

    std::unique_ptr<Component> clone() const override;
};

// Process-wide, reset with the graphics run state.
struct RenderSettings {
    static inline Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1};
    static inline float fogStart = 0;
    static inline float fogEnd = 300;

    static void reset();
};

} // namespace Morva::Platform
