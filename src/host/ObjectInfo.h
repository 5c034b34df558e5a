#pragma once
// The marker that a pre-built map scene puts on an object it places in advance: a model placed by
// path or a terrain cluster by number. The host bridge hands each marked object out once, to the
// model instance or terrain mesh that would otherwise build it, and removes the marker then.
#include "platform/SceneObject.h"

#include <string>

namespace Morva::Engine {

class ObjectInfo : public Platform::Component {
public:
    enum class ObjectType { None = 0, Model = 1, Terrain = 2 };

    ObjectType objectType = ObjectType::None;
    int terrainClusterNo = 0;
    std::string modelPath;
};

} // namespace Morva::Engine
