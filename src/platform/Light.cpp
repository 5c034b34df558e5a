/*
 * Copies lights and puts the shared ambient and fog settings back to their starting values.
 */
#include "platform/Light.h"

namespace Morva::Platform {

// A field added to Light must be copied here too, or clones keep its default.
std::unique_ptr<Component> Light::clone() const {
    auto l = std::make_unique<Light>();
    l->type = type;
    l->color = color;
    l->intensity = intensity;
    l->range = range;
    l->enabled = enabled;
    return l;
}

void RenderSettings::reset() {
    ambientLight = {0.2f, 0.2f, 0.2f, 1};
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1};
    fogStart = 0;
    fogEnd = 300;
}

} // namespace Morva::Platform
