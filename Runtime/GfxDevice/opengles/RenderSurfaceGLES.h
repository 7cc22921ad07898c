// Render surfaces of the OpenGL ES device and the per-context framebuffer
// manager that turns render-target setups into cached framebuffer objects,
// binds them lazily before drawing and carries viewport and scissor to GL.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

class GfxDeviceGLES;
struct ContextGLES;

struct RenderSurfaceGLES : RenderSurfaceBase
{
    GLuint renderbuffer;        // storage when the surface has no texture
    int32_t formatRow;          // row of the format table, 0 none
    GLuint stencilRenderbuffer; // depth surfaces without packed depth-stencil
};
static_assert(sizeof(RenderSurfaceGLES) == 44, "the device allocates surfaces of this size");

// The cache key of a setup, as the words it is ordered by.
struct FramebufferKeyGLES
{
    std::array<uint32_t, 23> words{};
    bool operator<(const FramebufferKeyGLES& other) const { return words < other.words; }
    bool operator==(const FramebufferKeyGLES& other) const { return words == other.words; }
    bool Uses(uint32_t texture, GLuint renderbuffer, GLuint stencil) const;
};

class FramebufferGLES
{
public:
    FramebufferGLES(GfxDeviceGLES& device, CallLayerGLES& layer);

    static FramebufferKeyGLES KeyOf(const RenderSurfaceSetup& setup);
    GLuint GetFramebufferName(const RenderSurfaceSetup& setup);
    // A setup of only that surface (colour or depth).
    GLuint GetSurfaceFramebuffer(RenderSurfaceBase* surface);

    void SetupDefaultBackBuffer(GLuint name);
    void SetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth);
    void SetPending(const RenderSurfaceSetup& setup);
    void Prepare();
    void Forget();
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    void Clear(uint32_t flags, const float color[4], float depth, int stencil);
    // Tells GL the contents of the bound framebuffer's flagged attachments
    // are not needed (where the context can); colour flags below the bound
    // count only.
    void Invalidate(const bool color[kMaxColorTargets], bool depth);
    // The load actions of the bound setup once more, after its framebuffer
    // was read behind the manager's back (a resolve).
    void ReapplyLoadActions() { ApplyLoadActions(m_Bound); }
    // Deletes every cached framebuffer that uses the surface and the
    // surface's GL storage; queues its names for the other contexts.
    void ReleaseSurface(RenderSurfaceGLES* surface, const std::vector<FramebufferGLES*>& others);
    void ProcessDeferredReleases();
    // Forgets every cached framebuffer and the blit program without deleting
    // GL names (the context that had them is gone).
    void DropCache();
    // The context's program for copies between surfaces (keeps the source's
    // alpha), compiled on first use; null when it cannot be made.
    BlitProgramGLES* GetBlitPrograms();
    // Deletes the blit program's GL names.
    void ReleaseBlitPrograms();
    // A framebuffer someone else made stands for the setup; it is never
    // deleted here.
    void AdoptFramebuffer(const RenderSurfaceSetup& setup, GLuint name);
    // Forgets the framebuffers over a surface whose GL storage is not ours.
    void ForgetSurface(RenderSurfaceGLES* surface);

    const RenderSurfaceSetup& Pending() const { return m_Pending; }
    const RenderSurfaceSetup& Bound() const { return m_Bound; }
    const RenderSurfaceSetup& BackBufferSetup() const { return m_BackBuffer; }
    GLuint BoundName() const { return m_BoundName; }
    GLuint DefaultName() const { return m_DefaultName; }
    bool IsPrepared() const { return m_Prepared; }
    size_t CacheSize() const { return m_Cache.size(); }
    RenderSurfaceGLES* BackBufferColor() { return &m_BackBufferColor; }
    RenderSurfaceGLES* BackBufferDepth() { return &m_BackBufferDepth; }
    int GetFramebufferCounter() const { return m_Counter; }

private:
    // Store actions of the bound setup before another one becomes pending,
    // and load actions and mip regeneration of the setup that was bound
    // when the pending one becomes bound (FramebufferActionsGLES.cpp).
    void ApplyStoreActions();
    void ApplyLoadActions(const RenderSurfaceSetup& kept);
    void LabelLikeAttachments(GLuint framebuffer, const std::vector<std::pair<int, GLuint>>& attached);
    void Activate(const RenderSurfaceSetup& setup, GLuint name);
    void DeleteFramebuffersUsing(uint32_t texture, GLuint renderbuffer, GLuint stencil);
    void DeleteFramebuffer(GLuint name, const FramebufferKeyGLES& key);
    void SendViewport();
    void SendScissor();

    GfxDeviceGLES& m_Device;
    CallLayerGLES& m_Layer;
    std::map<FramebufferKeyGLES, GLuint> m_Cache;
    int m_Counter = 0;
    RenderSurfaceSetup m_BackBuffer;
    RenderSurfaceSetup m_Bound;
    GLuint m_BoundName = 0;
    RectInt m_ViewportCache, m_ScissorCache;
    RenderSurfaceSetup m_Pending;
    GLuint m_PendingName = 0;
    RectInt m_PendingViewport, m_PendingScissor;
    bool m_Prepared = false;
    GLuint m_DefaultName = 0;
    RenderSurfaceGLES m_BackBufferColor{};
    RenderSurfaceGLES m_BackBufferDepth{};
    std::vector<uint32_t> m_DeferredTextures;
    std::vector<GLuint> m_DeferredRenderbuffers;
    std::multiset<GLuint> m_Adopted;
    BlitProgramGLES m_BlitProgram;
};

// Channel signature of a format row: colour channels and alpha; false when
// the row's transfer format has none.
bool GetFormatChannelsGLES(const FormatRowGLES& row, int* channels, bool* alpha);
