/*
 * Compiles a vertex and a fragment shader and links them into an OpenGL program, keeping the
 * handle only if linking succeeds; failures are logged and leave it empty. A current GL context is
 * needed.
 */
#include "platform/ShaderProgram.h"

#include "platform/Log.h"

#include <epoxy/gl.h>
#include <utility>
#include <vector>

namespace Morva::Platform {
namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still reads as a terminated string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 1));
    isProgram ? glGetProgramInfoLog(object, length, nullptr, text.data())
              : glGetShaderInfoLog(object, length, nullptr, text.data());
    return text.data();
}

GLuint compile(const std::string& name, GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        Log::error("shader \"" + name + "\": " + infoLog(shader, false));
        glDeleteShader(shader);
        // Zero is never a valid shader name, so it marks failure for the constructor.
        return 0;
    }
    return shader;
}

} // namespace

ShaderProgram::ShaderProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    // Both are compiled before either is checked, so one run logs the errors of both.
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (vs && fs) {
        GlHandle program = GlHandle::make(GlObject::Program);
        glAttachShader(program.get(), vs);
        glAttachShader(program.get(), fs);
        glLinkProgram(program.get());
        GLint ok = 0;
        glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
        if (ok)
            id_ = std::move(program);
        else
            Log::error("shader \"" + name + "\": " + infoLog(program.get(), true));
    }
    // A shader still attached to a program is only marked by this call and lives until it is
    // detached.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
}

void ShaderProgram::use() const {
    glUseProgram(id_.get());
}

int ShaderProgram::uniform(const char* name) const {
    // -1 is also GL's answer for an unknown uniform, and the glUniform calls ignore that location.
    return id_ ? glGetUniformLocation(id_.get(), name) : -1;
}

} // namespace Morva::Platform
