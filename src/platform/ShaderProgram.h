#pragma once
// A linked GLSL program (OpenGL 3.3 core). Compile and link errors are logged; a program that
// failed is not valid() and draws nothing.
#include <cstdint>
#include <string>

namespace Morva::Platform {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~ShaderProgram();
    ShaderProgram(ShaderProgram&& other) noexcept;
    ShaderProgram& operator=(ShaderProgram&& other) noexcept;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    bool valid() const { return id_ != 0; }
    unsigned id() const { return id_; }
    void use() const;
    // -1 when the program has no such uniform.
    int uniform(const char* name) const;

private:
    unsigned id_ = 0;
    std::uint64_t context_ = 0;
};

} // namespace Morva::Platform
