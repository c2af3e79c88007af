// The floor programs' one shader: compiled and linked with nothing of the game's renderer, so the
// floors measure bare GL. Include after the GL header.
#pragma once

#include <string>

namespace floor_gl {

// A GLSL 3.30 program from two bodies (the #version line is added); 0 when it does not link.
inline GLuint program(const char* vs, const char* fs) {
    auto compile = [](GLenum kind, const char* body) {
        const std::string text = std::string("#version 330 core\n") + body;
        const char* src = text.c_str();
        const GLuint sh = glCreateShader(kind);
        glShaderSource(sh, 1, &src, nullptr);
        glCompileShader(sh);
        return sh;
    };
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

} // namespace floor_gl
