// CoreVideo's OpenGL ES texture cache: a BGRA pixel buffer becomes a 2D
// texture (RGBA when sampled, linear filtering, clamped to the edge) on the
// current context, which shares objects with the cache's context.
//
// There is no shared memory between CPU and GPU here, so a texture is an
// upload of the buffer's plane. Released textures go back to the cache;
// a flush makes them available again, and a texture of the same size is
// then refilled (glTexSubImage2D) instead of made anew. The cache deletes
// what it holds on its own context when it goes.
#pragma once

#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLES.h"
#include "platform/media/CVPixelBuffer.h"

#include <memory>
#include <mutex>
#include <vector>

inline constexpr CVReturn kCVReturnError = -6660;
inline constexpr CVReturn kCVReturnInvalidPixelBufferAttributes = -6682;

class CVOpenGLESTextureCache;

class CVOpenGLESTexture {
public:
    ~CVOpenGLESTexture();
    CVOpenGLESTexture(const CVOpenGLESTexture&) = delete;
    CVOpenGLESTexture& operator=(const CVOpenGLESTexture&) = delete;
    GLenum target() const { return target_; }
    GLuint name() const { return name_; }

    CVOpenGLESTexture(std::weak_ptr<CVOpenGLESTextureCache> cache, GLenum target, GLuint name, int width, int height)
        : cache_(std::move(cache)), target_(target), name_(name), width_(width), height_(height) {}

private:
    std::weak_ptr<CVOpenGLESTextureCache> cache_;
    GLenum target_;
    GLuint name_;
    int width_, height_;
};

using CVOpenGLESTextureRef = std::shared_ptr<CVOpenGLESTexture>;
using CVOpenGLESTextureCacheRef = std::shared_ptr<CVOpenGLESTextureCache>;

class CVOpenGLESTextureCache : public std::enable_shared_from_this<CVOpenGLESTextureCache> {
public:
    explicit CVOpenGLESTextureCache(std::shared_ptr<EAGLContext> context) : context_(std::move(context)) {}
    ~CVOpenGLESTextureCache();
    const std::shared_ptr<EAGLContext>& context() const { return context_; }

private:
    friend class CVOpenGLESTexture;
    friend CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void*, const CVOpenGLESTextureCacheRef&,
                                                                 const CVImageBufferRef&, const void*, GLenum, GLint,
                                                                 GLsizei, GLsizei, GLenum, GLenum, std::size_t,
                                                                 CVOpenGLESTextureRef*);
    friend void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef&, CVOptionFlags);

    struct Texture {
        GLuint name;
        int width, height;
    };
    void released(const Texture& texture);

    const std::shared_ptr<EAGLContext> context_;
    std::mutex mutex_;
    std::vector<Texture> released_;  // waiting for a flush
    std::vector<Texture> reusable_;
};

// context must be a GLES context; attributes are not used.
CVReturn CVOpenGLESTextureCacheCreate(const void* allocator, const void* cacheAttributes,
                                      const std::shared_ptr<EAGLContext>& context, const void* textureAttributes,
                                      CVOpenGLESTextureCacheRef* out);
// Only GL_TEXTURE_2D from a 32-bit BGRA buffer, plane 0, format GL_BGRA_EXT
// and GL_UNSIGNED_BYTE, at the buffer's size; internal format GL_RGBA or
// GL_BGRA_EXT. A current context is needed.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void* allocator, const CVOpenGLESTextureCacheRef& cache,
                                                      const CVImageBufferRef& image, const void* textureAttributes,
                                                      GLenum target, GLint internalFormat, GLsizei width,
                                                      GLsizei height, GLenum format, GLenum type,
                                                      std::size_t planeIndex, CVOpenGLESTextureRef* out);
void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, CVOptionFlags options);

GLenum CVOpenGLESTextureGetTarget(const CVOpenGLESTextureRef& texture);
GLuint CVOpenGLESTextureGetName(const CVOpenGLESTextureRef& texture);
// Rows run top-down in the buffer and in the texture alike: never flipped.
bool CVOpenGLESTextureIsFlipped(const CVOpenGLESTextureRef& texture);
