// Reading a framebuffer object back on the current context. Always read
// from an FBO with RGBA8 storage: the default framebuffer of a pbuffer
// reads back as BGRA on Mesa, and the surfaceless platform has none.
#pragma once

#include "platform/gles/GLES.h"
#include "platform/gles/RGBAImage.h"

namespace gles {

// The rectangle (0, 0, width, height) of the framebuffer's first colour
// attachment; empty when there is no current context, the framebuffer is
// incomplete or GL reports an error. The read binding is restored.
RGBAImage readFramebufferRGBA(GLuint framebuffer, int width, int height);

// The same for a colour renderbuffer: attached to a temporary framebuffer
// for the read.
RGBAImage readRenderbufferRGBA(GLuint renderbuffer, int width, int height);
// A 2D texture's level 0 in the order its rows were uploaded (row 0
// first), which for an uploaded image is the image's own order.
RGBAImage readTextureRGBA(GLuint texture, int width, int height);
// Level 0 of one face of a cube texture (0..5: +X, -X, +Y, -Y, +Z, -Z), and
// of one depth slice of a 3D texture, in the same row order.
RGBAImage readCubeFaceRGBA(GLuint texture, int face, int size);
RGBAImage readTextureLayerRGBA(GLuint texture, int layer, int width, int height);

}  // namespace gles
