/*
 * Turns BGRA pixel buffers into OpenGL ES textures and recycles the texture names. A texture that
 * is destroyed only queues its name with the cache; a flush moves queued names to the reusable
 * list, where the next request of the same size finds them. The cache's mutex guards both lists
 * and is not held during GL calls. Creating needs a current context, while deleting borrows the
 * cache's context if none is current.
 */
#include "platform/media/gles/CVOpenGLESTextureCache.h"

#include <algorithm>

namespace {

// Makes the context current for a scope when no context is; deletions of
// cache objects need one.
class ContextScope {
public:
    explicit ContextScope(const std::shared_ptr<EAGLContext>& context) {
        // A context that is already current is left alone, so the destructor has to undo only a
        // switch made here.
        if (!EAGLContext::currentContext() && context) switched_ = EAGLContext::setCurrentContext(context);
    }
    ~ContextScope() {
        if (switched_) EAGLContext::setCurrentContext(nullptr);
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool usable() const { return switched_ || EAGLContext::currentContext() != nullptr; }

private:
    bool switched_ = false;
};

// Uploads the buffer's rows into the bound texture. ES 3 takes the row
// length; ES 2 has no such setting, so padded rows go one at a time. The
// context is the engine's too: the unpack alignment it set is put back
// (its own uploads of odd-width glyph rows count on 1).
void upload(const CVPixelBuffer& buffer, bool allocate, GLint internalFormat) {
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const int width = static_cast<int>(buffer.width()), height = static_cast<int>(buffer.height());
    const std::size_t row = buffer.bytesPerRow();
    // A 3-pixel row takes 12 bytes; in a buffer with 16 bytes per row it is padded, and GL would
    // read the padding as pixels unless told the row length.
    const bool tight = row == buffer.width() * 4;
    const bool rowLength = !tight && EAGLContext::currentContext()->API() >= kEAGLRenderingAPIOpenGLES3;
    // Pixels are 4 bytes wide, so with this alignment GL adds no padding of its own, whatever the
    // width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL counts the row length in pixels: 64 bytes per row become 16.
    if (rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(row / 4));
    // For padded rows on ES 2 the null pointer only reserves the storage, and the loop below fills
    // it.
    if (allocate)
        glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     tight || rowLength ? buffer.data() : nullptr);
    if (!allocate && (tight || rowLength))
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, buffer.data());
    if (!tight && !rowLength)
        for (int y = 0; y < height; ++y)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, width, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE, buffer.data() + row * y);
    // Zero is GL's default and means that rows are as long as the image is wide; a value left
    // behind would skew later uploads on this context.
    if (rowLength) glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

}  // namespace

CVOpenGLESTexture::~CVOpenGLESTexture() {
    // No GL call is made here, so the last reference may be dropped on a thread without a context.
    if (auto cache = cache_.lock()) cache->released({name_, width_, height_});
    // Without its cache the texture went with the cache's objects.
}

void CVOpenGLESTextureCache::released(const Texture& texture) {
    std::lock_guard lock(mutex_);
    released_.push_back(texture);
}

// No lock is needed: released() is reached through a locked weak pointer, which would keep the
// cache alive.
CVOpenGLESTextureCache::~CVOpenGLESTextureCache() {
    std::vector<GLuint> names;
    for (const auto& t : released_) names.push_back(t.name);
    for (const auto& t : reusable_) names.push_back(t.name);
    if (names.empty()) return;
    ContextScope scope(context_);
    if (scope.usable()) glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
}

CVReturn CVOpenGLESTextureCacheCreate(const void*, const void*, const std::shared_ptr<EAGLContext>& context,
                                      const void*, CVOpenGLESTextureCacheRef* out) {
    if (!out) return kCVReturnInvalidArgument;
    *out = nullptr;
    if (!context) return kCVReturnInvalidArgument;
    *out = std::make_shared<CVOpenGLESTextureCache>(context);
    return kCVReturnSuccess;
}

// The result is cleared before the other checks, so a failure past that point leaves it null. The
// checks run before any texture is taken from the cache, so a refused request costs the cache
// nothing.
CVReturn CVOpenGLESTextureCacheCreateTextureFromImage(const void*, const CVOpenGLESTextureCacheRef& cache,
                                                      const CVImageBufferRef& image, const void*, GLenum target,
                                                      GLint internalFormat, GLsizei width, GLsizei height,
                                                      GLenum format, GLenum type, std::size_t planeIndex,
                                                      CVOpenGLESTextureRef* out) {
    if (!out) return kCVReturnInvalidArgument;
    *out = nullptr;
    if (!cache || !image || planeIndex != 0) return kCVReturnInvalidArgument;
    if (image->pixelFormat() != kCVPixelFormatType_32BGRA) return kCVReturnInvalidPixelFormat;
    if (target != GL_TEXTURE_2D || format != GL_BGRA_EXT || type != GL_UNSIGNED_BYTE ||
        (internalFormat != GL_RGBA && internalFormat != GL_BGRA_EXT))
        return kCVReturnInvalidPixelBufferAttributes;
    if (width != static_cast<GLsizei>(image->width()) || height != static_cast<GLsizei>(image->height()))
        return kCVReturnInvalidArgument;
    if (!EAGLContext::currentContext()) return kCVReturnError;

    // Name 0 means that no texture was found yet; glGenTextures never hands it out.
    CVOpenGLESTextureCache::Texture texture{0, width, height};
    {
        std::lock_guard lock(cache->mutex_);
        const auto same = std::find_if(cache->reusable_.begin(), cache->reusable_.end(),
                                       [&](const auto& t) { return t.width == width && t.height == height; });
        if (same != cache->reusable_.end()) {
            texture = *same;
            // Taking the entry off the list keeps two live textures from sharing one name.
            cache->reusable_.erase(same);
        }
    }
    const bool fresh = texture.name == 0;
    GLint previous = 0;
    // The caller's binding is saved, and put back on success and failure alike, because the
    // context is shared with other drawing code.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    // Errors are only looked for when a texture is made: refilling one of
    // the same size and format cannot fail, and every error query costs.
    if (fresh)
        while (glGetError() != GL_NO_ERROR) {
        }
    if (fresh) glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    if (fresh) {
        // The default minifying filter expects mipmaps, and with level 0 alone the texture would
        // be incomplete. ES 2 also requires clamping for sizes that are not powers of two. The
        // settings stay with the texture object, so a reused one keeps them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    upload(*image, fresh, internalFormat);
    if (fresh && glGetError() != GL_NO_ERROR) {
        // Drivers that want the BGRA extension's sized pairing.
        upload(*image, true, GL_BGRA_EXT);
    }
    // This judges the second upload if there was one; after a first upload without error it finds
    // nothing.
    const bool failed = fresh && glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (failed) {
        glDeleteTextures(1, &texture.name);
        return kCVReturnError;
    }
    *out = std::make_shared<CVOpenGLESTexture>(cache, GL_TEXTURE_2D, texture.name, width, height);
    return kCVReturnSuccess;
}

// With two reusable textures and one released, the list grows to three and the oldest, at the
// front, is deleted. The names to delete are collected under the lock and deleted after it is
// released.
void CVOpenGLESTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache, CVOptionFlags) {
    if (!cache) return;
    std::vector<GLuint> surplus;
    {
        std::lock_guard lock(cache->mutex_);
        for (const auto& t : cache->released_) cache->reusable_.push_back(t);
        cache->released_.clear();
        // Keep a few for the next frames; a size change drops the rest.
        while (cache->reusable_.size() > 2) {
            surplus.push_back(cache->reusable_.front().name);
            cache->reusable_.erase(cache->reusable_.begin());
        }
    }
    if (surplus.empty()) return;
    ContextScope scope(cache->context());
    if (scope.usable()) glDeleteTextures(static_cast<GLsizei>(surplus.size()), surplus.data());
}

// A null reference gives 0, which as a name is GL's default texture.
GLenum CVOpenGLESTextureGetTarget(const CVOpenGLESTextureRef& texture) { return texture ? texture->target() : 0; }
GLuint CVOpenGLESTextureGetName(const CVOpenGLESTextureRef& texture) { return texture ? texture->name() : 0; }
bool CVOpenGLESTextureIsFlipped(const CVOpenGLESTextureRef&) { return false; }
