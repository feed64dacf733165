#pragma once
// OpenGL 3.3 core entry points. Linux's libGL/libOpenGL export every core function, so the
// prototypes are used directly; the context comes from SDL (GLX under X11, EGL offscreen).
// The browser build gets OpenGL ES 3.0 (WebGL 2), whose calls the renderer keeps to.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
