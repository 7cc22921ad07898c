// EAGLContext: an OpenGL ES rendering context as the shell and the engine's
// GLES back end use it, on EGL's surfaceless platform (EGLDisplayConnection.h).
//
// Asking for the ES 2 or the ES 3 level gives a context of that major
// version (Mesa answers both with ES 3.2); other levels answer nullptr, as
// the device answered nil. Contexts made with the same sharegroup share
// textures, buffers, renderbuffers and programs. A context is current per
// thread, and current on one thread at a time: making it current on a
// second thread fails while the first still holds it.
//
// The drawable's renderbuffer: renderbufferStorageFromDrawable gives the
// bound renderbuffer RGBA storage of the drawable's pixel size, and
// presentRenderbuffer reads that renderbuffer back and hands the frame to
// the drawable (EAGLDrawable.h).
#pragma once

#include "platform/gles/EAGLDrawable.h"
#include "platform/gles/GLES.h"

#include <EGL/egl.h>

#include <map>
#include <memory>
#include <mutex>

enum EAGLRenderingAPI : unsigned long {
    kEAGLRenderingAPIOpenGLES1 = 1,
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

class EAGLContext;

// The objects contexts share. Renderbuffers belong to it, so the drawable
// attached to one is found from any context of the group.
class EAGLSharegroup {
public:
    EAGLSharegroup() = default;
    EAGLSharegroup(const EAGLSharegroup&) = delete;
    EAGLSharegroup& operator=(const EAGLSharegroup&) = delete;

private:
    friend class EAGLContext;
    // A living context of the group to share with; EGL_NO_CONTEXT when none.
    EGLContext shareTarget() const;

    mutable std::mutex mutex_;
    std::map<const EAGLContext*, EGLContext> members_;
    std::map<GLuint, std::weak_ptr<EAGLDrawable>> drawables_;
};

class EAGLContext : public std::enable_shared_from_this<EAGLContext> {
public:
    static std::shared_ptr<EAGLContext> initWithAPI(EAGLRenderingAPI api);
    // A null sharegroup starts a new one.
    static std::shared_ptr<EAGLContext> initWithAPISharegroup(EAGLRenderingAPI api,
                                                              std::shared_ptr<EAGLSharegroup> sharegroup);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    EAGLRenderingAPI API() const { return api_; }
    const std::shared_ptr<EAGLSharegroup>& sharegroup() const { return sharegroup_; }

    // The calling thread's current context; nullptr makes none current.
    // False when EGL refuses (the context is current on another thread).
    static bool setCurrentContext(const std::shared_ptr<EAGLContext>& context);
    static std::shared_ptr<EAGLContext> currentContext();

    // target is GL_RENDERBUFFER; this context must be current. A null
    // drawable detaches the renderbuffer from its drawable.
    bool renderbufferStorageFromDrawable(GLenum target, const std::shared_ptr<EAGLDrawable>& drawable);
    bool presentRenderbuffer(GLenum target);

    EGLContext eglContext() const { return context_; }

    struct Token;  // keeps construction to the factories
    EAGLContext(const Token&, EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup, EGLContext context);

private:
    bool isCurrent() const;
    GLuint boundRenderbuffer(GLenum target) const;

    const EAGLRenderingAPI api_;
    const std::shared_ptr<EAGLSharegroup> sharegroup_;
    const EGLContext context_;
};
