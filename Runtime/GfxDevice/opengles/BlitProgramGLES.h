// The back end's own program: draws a texture (or a rectangle of it) over
// the current viewport with one triangle that covers the clip square. Its
// GLSL is written once and adapted to the GL level by a generated prologue.
#pragma once

#include <GLES3/gl32.h>

#include <string>

class CallLayerGLES;

// The vertex and fragment texts for a level; alpha mode 0 writes opaque
// alpha, 1 keeps the texture's; sRGB mode 1 converts linear to sRGB.
std::string BlitVertexSourceGLES(int level);
std::string BlitFragmentSourceGLES(int level, int alphaMode, int sRGBMode);

class BlitProgramGLES {
public:
    // Nothing when the program exists; whether one exists afterwards.
    bool Create(CallLayerGLES& layer, int alphaMode, int sRGBMode);
    void Destroy(CallLayerGLES& layer);
    // The whole texture (a 2D GL name) with uvOffsetAndScale (0, 0, 1, 1).
    void Blit(CallLayerGLES& layer, GLuint texture);
    void Blit(CallLayerGLES& layer, GLuint texture, const float uvOffsetAndScale[4]);

    GLuint Program() const { return program_; }

private:
    GLuint program_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    GLint texLocation_ = -1;
    GLint uvLocation_ = -1;
};
