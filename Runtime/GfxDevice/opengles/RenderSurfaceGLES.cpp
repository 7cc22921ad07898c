#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Label kinds of the call layer.
enum
{
    kLabelTexture = 8,
    kLabelRenderbuffer = 9,
    kLabelFramebuffer = 10
};

const RenderSurfaceGLES* AsGLES(const RenderSurfaceHandle& handle)
{
    return static_cast<const RenderSurfaceGLES*>(handle.object);
}

bool IsNoStorage(const RenderSurfaceHandle& handle)
{
    return handle.object != nullptr && (handle.object->flags & kSurfaceNoStorage) != 0;
}

bool SetupUses(const RenderSurfaceSetup& setup, const RenderSurfaceBase* surface)
{
    for (int i = 0; i < setup.colorCount && i < kMaxColorTargets; ++i)
        if (setup.color[i].object == surface)
            return true;
    return setup.depth.object == surface;
}

} // namespace

bool FramebufferKeyGLES::Uses(uint32_t texture, GLuint renderbuffer, GLuint stencil) const
{
    const uint32_t count = words[0];
    for (uint32_t i = 0; i < count && i < kMaxColorTargets; ++i)
    {
        if (texture != 0 && words[1 + 2 * i] == texture)
            return true;
        if (renderbuffer != 0 && words[2 + 2 * i] == renderbuffer)
            return true;
    }
    if (words[17] == 0)
        return false;
    const uint32_t depthRenderbuffer = words[18], depthTexture = words[19], stencilRenderbuffer = words[20];
    return (texture != 0 && depthTexture == texture) ||
           (renderbuffer != 0 && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer)) ||
           (stencil != 0 && (depthRenderbuffer == stencil || stencilRenderbuffer == stencil));
}

FramebufferGLES::FramebufferGLES(GfxDeviceGLES& device, CallLayerGLES& layer) : device_(device), layer_(layer)
{
    backBuffer_.cubeFace = bound_.cubeFace = pending_.cubeFace = -1;
}

FramebufferKeyGLES FramebufferGLES::KeyOf(const RenderSurfaceSetup& setup)
{
    FramebufferKeyGLES key;
    int count = std::clamp(setup.colorCount, 0, static_cast<int>(kMaxColorTargets));
    if (count == 1 && IsNoStorage(setup.color[0]))
        count = 0;
    key.words[0] = static_cast<uint32_t>(count);
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* s = AsGLES(setup.color[i]);
        key.words[1 + 2 * i] = s != nullptr ? static_cast<uint32_t>(s->textureID) : 0;
        key.words[2 + 2 * i] = s != nullptr ? s->renderbuffer : 0;
    }
    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    const bool hasDepth = depth != nullptr && !IsNoStorage(setup.depth);
    key.words[17] = hasDepth ? 1 : 0;
    if (hasDepth)
    {
        key.words[18] = depth->renderbuffer;
        key.words[19] = static_cast<uint32_t>(depth->textureID);
        key.words[20] = depth->stencilRenderbuffer;
    }
    key.words[21] = static_cast<uint32_t>(setup.mipLevel);
    key.words[22] = static_cast<uint32_t>(setup.cubeFace);
    return key;
}

GLuint FramebufferGLES::GetFramebufferName(const RenderSurfaceSetup& setup)
{
    const FramebufferKeyGLES key = KeyOf(setup);
    auto found = cache_.find(key);
    if (found != cache_.end())
        return found->second;

    const GLuint previous = layer_.CurrentFramebuffer(0);
    const GLuint name = layer_.GenerateFramebuffer();
    layer_.BindFramebuffer(0, name);
    const GLenum target = layer_.Tables().framebufferTarget[0];
    const int count = static_cast<int>(key.words[0]);
    GLenum drawBuffers[kMaxColorTargets];
    // The colour and depth attachments, as (label kind, GL name).
    std::vector<std::pair<int, GLuint>> attached;
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* s = AsGLES(setup.color[i]);
        drawBuffers[i] = GL_NONE;
        if (s == nullptr || (s->flags & kSurfaceNoStorage))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        const TextureGLES* texture = device_.FindTexture(s->textureID);
        if (texture != nullptr && IsGLName(texture->name) && s->formatRow != 0 && s->renderbuffer == 0)
        {
            const GLenum textarget = s->dimension == 4 ? GL_TEXTURE_CUBE_MAP_POSITIVE_X +
                                                             static_cast<GLenum>(std::clamp(setup.cubeFace, 0, 5))
                                                       : GL_TEXTURE_2D;
            layer_.gl.glFramebufferTexture2D(target, drawBuffers[i], textarget, texture->name, setup.mipLevel);
            attached.emplace_back(kLabelTexture, texture->name);
        }
        else if (IsGLName(s->renderbuffer))
        {
            layer_.gl.glFramebufferRenderbuffer(target, drawBuffers[i], GL_RENDERBUFFER, s->renderbuffer);
            attached.emplace_back(kLabelRenderbuffer, s->renderbuffer);
        }
    }
    const RenderSurfaceGLES* depth = AsGLES(setup.depth);
    if (key.words[17] != 0)
    {
        const bool stencil = (layer_.FormatRow(depth->formatRow).flags & kGLFormatStencil) != 0;
        const TextureGLES* texture = device_.FindTexture(depth->textureID);
        if (texture != nullptr && IsGLName(texture->name) && depth->renderbuffer == 0)
        {
            layer_.gl.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture->name, 0);
            attached.emplace_back(kLabelTexture, texture->name);
            if (stencil && IsGLName(depth->stencilRenderbuffer))
                layer_.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                    depth->stencilRenderbuffer);
            else if (stencil && device_.UsesPackedDepthStencil())
                layer_.gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, texture->name, 0);
        }
        else if (IsGLName(depth->renderbuffer))
        {
            layer_.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            attached.emplace_back(kLabelRenderbuffer, depth->renderbuffer);
            if (IsGLName(depth->stencilRenderbuffer))
                layer_.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                    depth->stencilRenderbuffer);
            else if (stencil)
                layer_.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                    depth->renderbuffer);
        }
    }
    if (count > 0 && layer_.Level() >= 2 && layer_.gl.glDrawBuffers)
        layer_.gl.glDrawBuffers(count, drawBuffers);
    LabelLikeAttachments(name, attached);
    layer_.BindFramebuffer(0, previous);
    cache_.emplace(key, name);
    return name;
}

void FramebufferGLES::LabelLikeAttachments(GLuint framebuffer, const std::vector<std::pair<int, GLuint>>& attached)
{
    // A framebuffer whose attachments all carry one label takes it too.
    std::string shared;
    for (size_t i = 0; i < attached.size(); ++i)
    {
        char text[128] = {};
        GLsizei length = 0;
        layer_.GetObjectLabel(attached[i].first, attached[i].second, sizeof(text), &length, text);
        const std::string label(text, static_cast<size_t>(std::clamp<GLsizei>(length, 0, sizeof(text) - 1)));
        if (label.empty() || (i > 0 && label != shared))
            return;
        shared = label;
    }
    if (!shared.empty())
        layer_.SetObjectLabel(kLabelFramebuffer, framebuffer, static_cast<GLsizei>(shared.size()), shared.c_str());
}

GLuint FramebufferGLES::GetSurfaceFramebuffer(RenderSurfaceBase* surface)
{
    RenderSurfaceSetup setup;
    setup.cubeFace = -1;
    if (surface->colorSurface)
    {
        setup.color[0] = RenderSurfaceHandle(surface);
        setup.colorCount = 1;
    }
    else
    {
        setup.depth = RenderSurfaceHandle(surface);
    }
    return GetFramebufferName(setup);
}

void FramebufferGLES::SetupDefaultBackBuffer(GLuint name)
{
    backBufferColor_ = RenderSurfaceGLES{};
    backBufferColor_.samples = 1;
    backBufferColor_.dimension = 2;
    backBufferColor_.colorSurface = true;
    backBufferColor_.backBuffer = true;
    backBufferDepth_ = RenderSurfaceGLES{};
    backBufferDepth_.samples = 1;
    backBufferDepth_.dimension = 2;
    backBufferDepth_.backBuffer = true;
    backBuffer_ = RenderSurfaceSetup();
    backBuffer_.color[0] = RenderSurfaceHandle(&backBufferColor_);
    backBuffer_.colorCount = 1;
    backBuffer_.depth = RenderSurfaceHandle(&backBufferDepth_);
    backBuffer_.cubeFace = -1;
    const GLuint framebuffer = name == kGLNoName ? GetFramebufferName(backBuffer_) : name;
    cache_[KeyOf(backBuffer_)] = framebuffer;
    pending_ = bound_ = backBuffer_;
    pendingName_ = boundName_ = framebuffer;
    defaultName_ = framebuffer;
}

void FramebufferGLES::SetBackBufferSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth)
{
    const bool pendingWasBackBuffer = pending_.color[0].object == &backBufferColor_;
    if (color != nullptr)
        backBufferColor_ = *color;
    if (depth != nullptr)
        backBufferDepth_ = *depth;
    backBufferColor_.backBuffer = backBufferDepth_.backBuffer = true;
    backBuffer_ = RenderSurfaceSetup();
    backBuffer_.color[0] = RenderSurfaceHandle(&backBufferColor_);
    backBuffer_.colorCount = 1;
    backBuffer_.depth = RenderSurfaceHandle(&backBufferDepth_);
    backBuffer_.cubeFace = -1;
    defaultName_ = GetFramebufferName(backBuffer_);
    if (pendingWasBackBuffer)
        SetPending(backBuffer_);
}

void FramebufferGLES::SetPending(const RenderSurfaceSetup& setup)
{
    ApplyStoreActions();
    pending_ = setup;
    if (pending_.color[0].object == nullptr || pending_.color[0].object->width == 0 ||
        pending_.color[0].object->height == 0)
        pending_.color[0] = RenderSurfaceHandle(&backBufferColor_);
    if (pending_.depth.object != nullptr && (pending_.depth.object->width == 0 || pending_.depth.object->height == 0))
        pending_.depth = RenderSurfaceHandle(&backBufferDepth_);
    if (pending_.colorCount == 0 && pending_.color[0].object == &backBufferColor_)
        pending_.colorCount = 1;
    prepared_ = false;
    const RenderSurfaceBase* color = pending_.color[0].object;
    pendingViewport_ = RectInt{0, 0, color->width, color->height};
    pendingScissor_ = pendingViewport_;
    pendingName_ = GetFramebufferName(pending_);
}

void FramebufferGLES::Activate(const RenderSurfaceSetup& setup, GLuint name)
{
    bound_ = setup;
    boundName_ = name;
    layer_.BindFramebuffer(0, name);
    SendViewport();
    SendScissor();
}

void FramebufferGLES::SendViewport()
{
    if (pendingViewport_ == viewportCache_)
        return;
    viewportCache_ = pendingViewport_;
    layer_.gl.glViewport(viewportCache_.x, viewportCache_.y, viewportCache_.width, viewportCache_.height);
}

void FramebufferGLES::SendScissor()
{
    if (pendingScissor_ == scissorCache_)
        return;
    scissorCache_ = pendingScissor_;
    layer_.gl.glScissor(scissorCache_.x, scissorCache_.y, scissorCache_.width, scissorCache_.height);
}

void FramebufferGLES::Prepare()
{
    if (prepared_)
        return;
    const RenderSurfaceSetup kept = bound_;
    Activate(pending_, pendingName_);
    ApplyLoadActions(kept);
    prepared_ = true;
}

void FramebufferGLES::Forget()
{
    prepared_ = false;
    viewportCache_ = RectInt{};
    scissorCache_ = RectInt{};
}

void FramebufferGLES::SetViewport(const RectInt& rect)
{
    pendingViewport_ = rect;
    if (prepared_)
        SendViewport();
}

void FramebufferGLES::SetScissor(const RectInt& rect)
{
    pendingScissor_ = rect;
    if (prepared_)
        SendScissor();
}

void FramebufferGLES::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
    // A clear of the whole target covers what the load actions would clear.
    const RenderSurfaceBase* target = pending_.color[0].object;
    if (GetGraphicsCaps().gles.isPowerVROrMali && target != nullptr &&
        pendingViewport_ == RectInt{0, 0, target->width, target->height})
    {
        pending_.color[0].object->loadAction = 0;
        if (pending_.depth.object != nullptr)
            pending_.depth.object->loadAction = 0;
    }
    Prepare();
    const RenderSurfaceBase* boundColor = bound_.color[0].object;
    const RenderSurfaceGLES* boundDepth = AsGLES(bound_.depth);
    const bool depthStorage = boundDepth != nullptr && !(boundDepth->flags & kSurfaceNoStorage);
    const bool clearColor = (flags & 1) && boundColor != nullptr && !(boundColor->flags & kSurfaceNoStorage);
    const bool clearDepth = (flags & 2) && depthStorage;
    const bool clearStencil =
        (flags & 4) && depthStorage &&
        (boundDepth->backBuffer || (layer_.FormatRow(boundDepth->formatRow).flags & kGLFormatStencil));
    device_.ClearWithState(clearColor, clearDepth, clearStencil, color, depth, stencil);
}

void FramebufferGLES::DeleteFramebuffer(GLuint name, const FramebufferKeyGLES& key)
{
    // An adopted framebuffer keeps its attachments: its owner still uses it.
    if (auto adopted = adopted_.find(name); adopted != adopted_.end())
    {
        adopted_.erase(adopted);
        return;
    }
    const GLenum target = layer_.Tables().framebufferTarget[0];
    layer_.BindFramebuffer(0, name);
    for (uint32_t i = 0; i < key.words[0]; ++i)
        layer_.gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
    if (key.words[17] != 0)
    {
        layer_.gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        layer_.gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    }
    layer_.BindFramebuffer(0, name == defaultName_ ? 0 : defaultName_);
    layer_.gl.glDeleteFramebuffers(1, &name);
}

void FramebufferGLES::DeleteFramebuffersUsing(uint32_t texture, GLuint renderbuffer, GLuint stencil)
{
    for (auto it = cache_.begin(); it != cache_.end();)
    {
        if (it->first.Uses(texture, renderbuffer, stencil))
        {
            DeleteFramebuffer(it->second, it->first);
            if (it->second == boundName_)
                boundName_ = defaultName_;
            it = cache_.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void FramebufferGLES::ReleaseSurface(RenderSurfaceGLES* surface, const std::vector<FramebufferGLES*>& others)
{
    for (FramebufferGLES* other : others)
    {
        if (surface->textureID != 0)
            other->deferredTextures_.push_back(static_cast<uint32_t>(surface->textureID));
        for (GLuint name : {surface->renderbuffer, surface->stencilRenderbuffer})
            if (IsGLName(name))
                other->deferredRenderbuffers_.push_back(name);
    }
    const GLuint previous = layer_.CurrentFramebuffer(0);
    const GLuint renderbuffer = IsGLName(surface->renderbuffer) ? surface->renderbuffer : 0;
    const GLuint stencil = IsGLName(surface->stencilRenderbuffer) ? surface->stencilRenderbuffer : 0;
    bool previousDeleted = false;
    for (const auto& entry : cache_)
        if (entry.second == previous &&
            entry.first.Uses(static_cast<uint32_t>(surface->textureID), renderbuffer, stencil))
            previousDeleted = true;
    DeleteFramebuffersUsing(static_cast<uint32_t>(surface->textureID), renderbuffer, stencil);
    layer_.BindFramebuffer(0, previousDeleted ? defaultName_ : previous);

    const bool inPending = SetupUses(pending_, surface);
    const bool inBound = SetupUses(bound_, surface);
    // Its framebuffers are gone: nothing of it is stored or loaded again.
    surface->storeAction = surface->loadAction = 0;
    if (inPending)
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        SetPending(backBuffer_);
        if (inBound)
            Prepare();
    }
    else if (inBound)
    {
        prepared_ = false;
        Prepare();
    }
    if (surface->textureID != 0)
        device_.DeleteTexture(surface->textureID);
    // Both renderbuffers go: the separate stencil one belongs to this
    // surface as much as its main storage.
    layer_.DeleteRenderbuffer(surface->renderbuffer);
    layer_.DeleteRenderbuffer(surface->stencilRenderbuffer);
}

void FramebufferGLES::ProcessDeferredReleases()
{
    for (uint32_t texture : deferredTextures_)
        DeleteFramebuffersUsing(texture, 0, 0);
    for (GLuint renderbuffer : deferredRenderbuffers_)
        DeleteFramebuffersUsing(0, renderbuffer, 0);
    std::vector<uint32_t>().swap(deferredTextures_);
    std::vector<GLuint>().swap(deferredRenderbuffers_);
}

void FramebufferGLES::DropCache()
{
    cache_.clear();
    adopted_.clear();
}

void FramebufferGLES::AdoptFramebuffer(const RenderSurfaceSetup& setup, GLuint name)
{
    const FramebufferKeyGLES key = KeyOf(setup);
    auto found = cache_.find(key);
    if (found != cache_.end())
    {
        if (found->second == name && adopted_.count(name) != 0)
            return;
        DeleteFramebuffer(found->second, found->first);
    }
    cache_[key] = name;
    adopted_.insert(name);
}

void FramebufferGLES::ForgetSurface(RenderSurfaceGLES* surface)
{
    const GLuint renderbuffer = IsGLName(surface->renderbuffer) ? surface->renderbuffer : 0;
    const GLuint stencil = IsGLName(surface->stencilRenderbuffer) ? surface->stencilRenderbuffer : 0;
    DeleteFramebuffersUsing(static_cast<uint32_t>(surface->textureID), renderbuffer, stencil);
    surface->storeAction = surface->loadAction = 0;
    if (SetupUses(pending_, surface))
        SetPending(backBuffer_);
    if (SetupUses(bound_, surface))
    {
        // The surface is freed after this: the bound setup may not keep it.
        bound_ = backBuffer_;
        boundName_ = defaultName_;
        prepared_ = false;
    }
}

bool GetFormatChannelsGLES(const FormatRowGLES& row, int* channels, bool* alpha)
{
    switch (row.format)
    {
    case GL_DEPTH_COMPONENT:
    case GL_DEPTH_STENCIL:
        *channels = 0;
        *alpha = false;
        return true;
    case GL_RGB:
    case GL_RGB_INTEGER:
        *channels = 3;
        *alpha = false;
        return true;
    case GL_RGBA:
    case GL_RGBA_INTEGER:
        *channels = 3;
        *alpha = true;
        return true;
    case GL_RG:
    case GL_RG_INTEGER:
        *channels = 2;
        *alpha = false;
        return true;
    case GL_RED:
    case GL_RED_INTEGER:
        *channels = 1;
        *alpha = false;
        return true;
    case GL_ALPHA:
        *channels = 0;
        *alpha = true;
        return true;
    default:
        return false;
    }
}
