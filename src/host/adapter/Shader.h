#pragma once
// A shader handle. It holds nothing: every material comes from the host's assets, named by the
// code that draws with it.
#include <memory>
#include <string>

namespace BrisalGfx {

class Shader {
public:
    // A new handle whatever the name; never null.
    static std::shared_ptr<Shader> load(const std::string& name) { return std::make_shared<Shader>(); }
    void Release() {}
};

} // namespace BrisalGfx
