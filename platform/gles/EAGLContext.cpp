/*
 * Creates EGL contexts, tracks which one each thread has current, and carries finished frames from
 * a renderbuffer to its drawable. A context enters its sharegroup's member map on creation and
 * leaves it on destruction, so a later context can find a partner to share with. Making a context
 * current stores a shared pointer in a thread-local slot, which keeps it alive while current. A
 * renderbuffer needs its storage call before it can be presented: that call records the drawable
 * under the renderbuffer's name, and presenting looks it up there. The sharegroup's mutex guards
 * both maps.
 */
#include "platform/gles/EAGLContext.h"

#include "platform/gles/EGLDisplayConnection.h"
#include "platform/gles/GLESReadback.h"

#include <EGL/eglext.h>

#include <cstdio>

// Defined only here, so other code cannot construct one, although std::make_shared needs the
// constructor itself to be public.
struct EAGLContext::Token {};

namespace {

// The calling thread's current context. On thread exit EGL lets go of it,
// so a context last used on a worker can be destroyed later.
struct CurrentSlot {
    std::shared_ptr<EAGLContext> context;
    ~CurrentSlot() {
        // This body runs before the member is released, so EGL has let go of the context by the
        // time the last reference can destroy it.
        if (context) eglMakeCurrent(gles::sharedDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }
};

CurrentSlot& currentSlot() {
    thread_local CurrentSlot slot;
    return slot;
}

GLenum storageFormat(const EAGLDrawableProperties& properties) {
    if (properties.colorFormat == kEAGLColorFormatRGB565) return GL_RGB565;
    if (properties.colorFormat == kEAGLColorFormatSRGBA8) return GL_SRGB8_ALPHA8;
    // Names other than the two above, unknown ones included, get RGBA8 storage.
    return GL_RGBA8;
}

}  // namespace

EGLContext EAGLSharegroup::shareTarget() const {
    std::lock_guard lock(mutex_);
    // One member is as good as another: EGL sharing is transitive, so joining one joins the whole
    // group.
    return members_.empty() ? EGL_NO_CONTEXT : members_.begin()->second;
}

std::shared_ptr<EAGLContext> EAGLContext::initWithAPI(EAGLRenderingAPI api) {
    return initWithAPISharegroup(api, nullptr);
}

std::shared_ptr<EAGLContext> EAGLContext::initWithAPISharegroup(EAGLRenderingAPI api,
                                                                std::shared_ptr<EAGLSharegroup> sharegroup) {
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3) return nullptr;
    EGLDisplay display = gles::sharedDisplay();
    if (display == EGL_NO_DISPLAY) {
        std::fprintf(stderr, "EAGLContext: %s\n", gles::displayError().c_str());
        return nullptr;
    }
    if (!sharegroup) sharegroup = std::make_shared<EAGLSharegroup>();
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api == kEAGLRenderingAPIOpenGLES3 ? 3 : 2, EGL_NONE};
    // No config: the surfaceless platform renders into framebuffer objects only.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, sharegroup->shareTarget(), attributes);
    if (context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "EAGLContext: eglCreateContext failed (0x%04X)\n", static_cast<unsigned>(eglGetError()));
        return nullptr;
    }
    auto made = std::make_shared<EAGLContext>(Token{}, api, sharegroup, context);
    std::lock_guard lock(sharegroup->mutex_);
    sharegroup->members_.emplace(made.get(), context);
    return made;
}

EAGLContext::EAGLContext(const Token&, EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup,
                         EGLContext context)
    : api_(api), sharegroup_(std::move(sharegroup)), context_(context) {}

EAGLContext::~EAGLContext() {
    {
        std::lock_guard lock(sharegroup_->mutex_);
        sharegroup_->members_.erase(this);
    }
    // Never current anywhere here: a current context is held by its thread's slot.
    eglDestroyContext(gles::sharedDisplay(), context_);
}

bool EAGLContext::setCurrentContext(const std::shared_ptr<EAGLContext>& context) {
    CurrentSlot& slot = currentSlot();
    if (slot.context == context) return true;
    EGLDisplay display = gles::sharedDisplay();
    if (display == EGL_NO_DISPLAY) return context == nullptr;
    const EGLContext wanted = context ? context->context_ : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, wanted)) return false;
    // Assigned only after EGL has switched, because this may drop the last reference to the
    // previous context, which must no longer be current when destroyed. A refused switch leaves
    // the slot as it was.
    slot.context = context;
    return true;
}

std::shared_ptr<EAGLContext> EAGLContext::currentContext() { return currentSlot().context; }

bool EAGLContext::isCurrent() const { return currentSlot().context.get() == this; }

GLuint EAGLContext::boundRenderbuffer(GLenum target) const {
    // A result of 0 stands for a wrong target, a context not current here, or nothing bound; both
    // callers turn it into false.
    if (target != GL_RENDERBUFFER || !isCurrent()) return 0;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

bool EAGLContext::renderbufferStorageFromDrawable(GLenum target, const std::shared_ptr<EAGLDrawable>& drawable) {
    const GLuint renderbuffer = boundRenderbuffer(target);
    if (renderbuffer == 0) return false;
    if (!drawable) {
        std::lock_guard lock(sharegroup_->mutex_);
        sharegroup_->drawables_.erase(renderbuffer);
        return true;
    }
    const int width = drawable->drawablePixelWidth();
    const int height = drawable->drawablePixelHeight();
    if (width <= 0 || height <= 0) return false;
    // GL keeps an error flag until it is read, so old ones are drained for the check below to
    // judge the storage call alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glRenderbufferStorage(GL_RENDERBUFFER, storageFormat(drawable->drawableProperties()), width, height);
    if (glGetError() != GL_NO_ERROR) return false;
    std::lock_guard lock(sharegroup_->mutex_);
    sharegroup_->drawables_[renderbuffer] = drawable;
    return true;
}

bool EAGLContext::presentRenderbuffer(GLenum target) {
    const GLuint renderbuffer = boundRenderbuffer(target);
    if (renderbuffer == 0) return false;
    std::shared_ptr<EAGLDrawable> drawable;
    {
        // The lock covers only the lookup. It is released before the read-back and the drawable's
        // callback, so a callback that comes back into this sharegroup does not deadlock.
        std::lock_guard lock(sharegroup_->mutex_);
        const auto found = sharegroup_->drawables_.find(renderbuffer);
        if (found != sharegroup_->drawables_.end()) drawable = found->second.lock();
    }
    if (!drawable) return false;
    // The size comes from the renderbuffer, not the drawable, whose own size may have changed
    // since the storage was made.
    GLint width = 0, height = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    RGBAImage frame = gles::readRenderbufferRGBA(renderbuffer, width, height);
    if (frame.empty()) return false;
    drawable->drawablePresented(std::move(frame));
    return true;
}
