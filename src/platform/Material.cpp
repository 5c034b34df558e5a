/*
 * Works out a material's draw queue, keeps its named colours and numbers, and duplicates the whole
 * for MeshRenderer's instances.
 */
#include "platform/Material.h"

namespace Morva::Platform {

// Zero is an explicit queue; only negative values defer to the blend mode. With renderQueue -1,
// Alpha gives 3000 and Opaque 2000.
int Material::effectiveRenderQueue() const {
    if (renderQueue >= 0) return renderQueue;
    return blend == BlendMode::Opaque ? OPAQUE_QUEUE : TRANSPARENT_QUEUE;
}

void Material::setColor(std::string_view property, Color value) {
    // The map's std::less<> compares the string_view directly, so a std::string is built only when
    // a new property is inserted.
    auto it = colors_.find(property);
    if (it != colors_.end())
        it->second = value;
    else
        colors_.emplace(std::string(property), value);
}

Color Material::getColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it != colors_.end() ? it->second : Color{0, 0, 0, 0};
}

bool Material::hasColor(std::string_view property) const {
    return colors_.find(property) != colors_.end();
}

void Material::setFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it != floats_.end())
        it->second = value;
    else
        floats_.emplace(std::string(property), value);
}

float Material::getFloat(std::string_view property, float fallback) const {
    auto it = floats_.find(property);
    return it != floats_.end() ? it->second : fallback;
}

std::shared_ptr<Material> Material::clone() const {
    // Copied field by field: a field added to the class needs a line here, or clones silently keep
    // its default.
    auto m = std::make_shared<Material>(shader);
    m->name = name;
    m->color = color;
    m->texture = texture;
    m->textureOffset = textureOffset;
    m->textureScale = textureScale;
    m->blend = blend;
    m->depthWrite = depthWrite;
    m->depthFunc = depthFunc;
    m->cull = cull;
    m->renderQueue = renderQueue;
    m->colors_ = colors_;
    m->floats_ = floats_;
    return m;
}

} // namespace Morva::Platform
