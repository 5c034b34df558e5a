#pragma once
// The weather of a built map: one particle effect of the common resources by the map's weather
// kind (rain, snow, storm, mist, cold wind, confetti), kept around the focus point.
#include "host/adapter/BrisalMath.h"

#include <memory>
#include <optional>
#include <string>

namespace BrisalGfx {
class ParticleInstance;
class Render;
} // namespace BrisalGfx

namespace Morva::Engine {

class MapData;

class EnvironmentEffect {
public:
    // The effect of the owner's map; none for a kind outside 1..6 or a definition the game
    // does not have.
    explicit EnvironmentEffect(MapData* owner);
    ~EnvironmentEffect();
    EnvironmentEffect(const EnvironmentEffect&) = delete;
    EnvironmentEffect& operator=(const EnvironmentEffect&) = delete;

    // The definition's path of a weather kind below the common resources; none for other kinds.
    static std::optional<std::string> definitionOf(int envEffect);
    void Reset();
    // Moves the effect to pos and draws it.
    void Draw(BrisalGfx::Render& scn, const BrisalMath::Vector3& pos);

    std::shared_ptr<BrisalGfx::ParticleInstance> env;
};

} // namespace Morva::Engine
