// Private: the GL entry points. The renderer keeps to what OpenGL ES 3.0 also has (vertex array
// objects, instancing, framebuffer objects, GLSL 3.00-compatible shaders) so a phone port needs
// only a different header and shader prologue.
#pragma once

#ifdef __EMSCRIPTEN__
// The page's WebGL 2 is OpenGL ES 3.0.
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
