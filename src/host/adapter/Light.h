#pragma once
// The facade of the scene's one directional light ("Directional Light") and the ambient colour.
// Lighting calls act only when lights are enabled: always in our built maps, never with
// pre-built map scenes (they carry their own lights) unless the editor imports one.
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Color.h"
#include "platform/Light.h"
#include "platform/SceneObject.h"

#include <memory>

namespace BrisalGfx {

class Light {
public:
    static constexpr const char* LIGHT_OBJECT_NAME = "Directional Light";

    static inline Morva::Platform::SceneObject* lightObject = nullptr;
    static inline Morva::Platform::Light* lightComponent = nullptr;

    static bool isEnable();
    static void refind();
    static void initLight();
    static std::unique_ptr<Light> createDirection(const Color& colour, int, const BrisalMath::Matrix4& m, int,
                                                  int, int, int);

    void setDirLightColor(const Color& c);
    void setColor(const Color& c) { setDirLightColor(c); }
    void setAmbLightColor(const Color& c);
    void setPosture(const BrisalMath::Matrix4& m);
    void setRadius(float r);
    void* getShadowMapRender() const { return nullptr; }
    template <class M> void addShadowMapDrawable(const M&) {}
    void Release() {}

    // Forgets the light (the run-state reset).
    static void reset();

private:
    // The light while its object lives.
    static Morva::Platform::Light* live();
    static inline std::weak_ptr<const bool> sLife;
    static inline int sRefindId = 0;
};

} // namespace BrisalGfx
