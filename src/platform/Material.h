#pragma once
// How a mesh's surface is drawn: a named shader, a colour, an optional texture with offset and
// scale, and the blend and depth state. Named colour and number properties reach the shader
// where it knows them (the lit shaders add the colour "_BiasColor" to the surface colour);
// others are kept and ignored.
//
// Shaders by name:
//   "standard"  lit by the directional light, point lights and the ambient colour, fogged,
//               skinned when the mesh is; vertex colour × colour × texture
//   "map"       as "standard" (map geometry)
//   "unlit"     colour × vertex colour × texture, fogged
//   "particle"  as "unlit" without fog
// The field's own names draw as one of these: "map_notex" and "map_with_amb" (models) as "map";
// "terrain" (texture × vertex colour: the shades are in the vertices), "map_nolit" (sprites) and
// "legacy_notex" (solid colour) as "unlit".
// An unknown name draws as "standard" (logged once per name).
#include "platform/DrawTypes.h"
#include "platform/Mesh.h"
#include "platform/Texture.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Morva::Platform {

enum class BlendMode {
    Opaque,   // no blending
    Alpha,    // straight alpha: src·a + dst·(1 − a)
    Additive, // src·a + dst
    Subtract, // dst − src·a
    Multiply, // src × dst
};
enum class DepthFunc { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class CullMode { Back, Front, None };

class Material {
public:
    static constexpr std::string_view SHADER_STANDARD = "standard";
    static constexpr std::string_view SHADER_MAP = "map";
    static constexpr std::string_view SHADER_UNLIT = "unlit";
    static constexpr std::string_view SHADER_PARTICLE = "particle";
    static constexpr std::string_view SHADER_TERRAIN = "terrain";
    static constexpr std::string_view SHADER_MAP_NOLIT = "map_nolit";
    static constexpr std::string_view SHADER_MAP_NOTEX = "map_notex";
    static constexpr std::string_view SHADER_MAP_WITH_AMB = "map_with_amb";
    static constexpr std::string_view SHADER_LEGACY_NOTEX = "legacy_notex";
    // The render queues: opaque surfaces are drawn first, front to back; from TRANSPARENT_QUEUE
    // on, back to front.
    static constexpr int OPAQUE_QUEUE = 2000;
    static constexpr int TRANSPARENT_QUEUE = 3000;

    explicit Material(std::string shader = std::string(SHADER_STANDARD)) : shader(std::move(shader)) {}

    std::string name;
    std::string shader;
    Color color{1, 1, 1, 1};
    std::shared_ptr<Texture> texture;
    Vec2 textureOffset{0, 0};
    Vec2 textureScale{1, 1};
    BlendMode blend = BlendMode::Opaque;
    bool depthWrite = true;
    DepthFunc depthFunc = DepthFunc::LessEqual;
    CullMode cull = CullMode::Back;
    // Negative: OPAQUE_QUEUE for opaque blending, TRANSPARENT_QUEUE otherwise.
    int renderQueue = -1;
    int effectiveRenderQueue() const;

    void setColor(std::string_view property, Color value);
    // (0, 0, 0, 0) when the property was never set.
    Color getColor(std::string_view property) const;
    bool hasColor(std::string_view property) const;
    void setFloat(std::string_view property, float value);
    float getFloat(std::string_view property, float fallback = 0) const;

    // A copy with every setting and property (the texture is shared).
    std::shared_ptr<Material> clone() const;

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

} // namespace Morva::Platform
