/*
 * Copies pixels from framebuffers, renderbuffers and textures into RGBA images. Objects that are
 * not framebuffers are first attached to a temporary one; the shared read step then checks
 * completeness, reads, and flips the rows if asked. Only the read binding is touched, and it is
 * put back afterwards, so a caller's draw framebuffer stays bound.
 */
#include "platform/gles/GLESReadback.h"

#include <EGL/egl.h>

#include <cstring>

namespace gles {
namespace {

// Keeps the read binding as it was.
class ReadBindingScope {
public:
    ReadBindingScope() { glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous_); }
    ~ReadBindingScope() { glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous_)); }
    ReadBindingScope(const ReadBindingScope&) = delete;
    ReadBindingScope& operator=(const ReadBindingScope&) = delete;

private:
    GLint previous_ = 0;
};

RGBAImage readBound(int width, int height, bool topDown = true) {
    RGBAImage image;
    if (width <= 0 || height <= 0) return image;
    if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return image;
    // The product is formed in size_t: 30000 by 30000 pixels need 3.6 billion bytes, more than an
    // int holds.
    std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(width) * height * 4);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    // The buffer has no padding between rows. With a caller's alignment of 8, a row of 3 pixels
    // (12 bytes) would be written 16 bytes apart and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Clears flags left by earlier calls, so the check after the read sees only its own error. The
    // caller can no longer query those older ones.
    while (glGetError() != GL_NO_ERROR) {
    }
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    const bool failed = glGetError() != GL_NO_ERROR;
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (failed) return image;
    image.width = width;
    image.height = height;
    image.pixels.resize(bottomUp.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    if (!topDown) {
        image.pixels = std::move(bottomUp);
        return image;
    }
    // GL returns the bottom row first, so the rows are swapped end for end: with a height of 3,
    // output row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.pixels.data() + row * y, bottomUp.data() + row * (height - 1 - y), row);
    return image;
}

template <typename Attach>
RGBAImage readAttached(int width, int height, bool topDown, Attach attach) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return {};
    ReadBindingScope scope;
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    // A failed attachment needs no check here: the framebuffer stays incomplete and readBound
    // returns an empty image.
    attach();
    RGBAImage image = readBound(width, height, topDown);
    // The temporary framebuffer is unbound and deleted first; the scope rebinds the caller's one
    // on return.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return image;
}

}  // namespace

RGBAImage readFramebufferRGBA(GLuint framebuffer, int width, int height) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT) return {};
    ReadBindingScope scope;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    return readBound(width, height);
}

RGBAImage readRenderbufferRGBA(GLuint renderbuffer, int width, int height) {
    return readAttached(width, height, true, [renderbuffer] {
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    });
}

RGBAImage readTextureRGBA(GLuint texture, int width, int height) {
    return readAttached(width, height, false, [texture] {
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    });
}

RGBAImage readCubeFaceRGBA(GLuint texture, int face, int size) {
    if (face < 0 || face > 5) return {};
    return readAttached(size, size, false, [texture, face] {
        // The six face targets are consecutive values starting at +X, so face 3 selects -Y. The
        // range check above keeps the sum among them.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               texture, 0);
    });
}

RGBAImage readTextureLayerRGBA(GLuint texture, int layer, int width, int height) {
    return readAttached(width, height, false, [texture, layer] {
        glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0, layer);
    });
}

}  // namespace gles
