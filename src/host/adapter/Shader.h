#pragma once
// A shader handle: the name of one of the host's shaders. It holds nothing else: every material
// comes from the host's assets, named by the code that draws with it.
#include <memory>
#include <string>

namespace BrisalGfx {

class Shader {
public:
    // A new handle of that name; never null.
    static std::shared_ptr<Shader> load(const std::string& name) {
        auto s = std::make_shared<Shader>();
        s->name = name;
        return s;
    }
    void Release() {}

    std::string name;
};

} // namespace BrisalGfx
