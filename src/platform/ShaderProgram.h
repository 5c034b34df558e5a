#pragma once
// A linked GLSL program (OpenGL 3.3 core). Compile and link errors are logged; a program that
// failed is not valid() and draws nothing.
#include "platform/GlHandle.h"

#include <cstdint>
#include <string>

namespace Morva::Platform {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);

    bool valid() const { return static_cast<bool>(id_); }
    unsigned id() const { return id_.get(); }
    void use() const;
    // -1 when the program has no such uniform.
    int uniform(const char* name) const;

private:
    GlHandle id_;
};

} // namespace Morva::Platform
