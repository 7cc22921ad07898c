// Debug labels on the GL objects behind textures, render surfaces, buffers
// and programs, where the context offers object labels (the call layer
// drops them elsewhere).
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include <cstring>
#include <typeinfo>

namespace
{

// Label kinds of the call layer.
enum
{
    kLabelBufferGLES = 0,
    kLabelProgramGLES = 2,
    kLabelTextureGLES = 8,
    kLabelRenderbufferGLES = 9
};

GLsizei LabelLength(const char* text)
{
    // The terminator is not counted, so "abc" gives 3. The text must not be null, which is why the
    // callers test the name first.
    return static_cast<GLsizei>(std::strlen(text));
}

} // namespace

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    const TextureGLES* record = FindTexture(texture);
    // A texture ID without a record, or one whose GL name is not usable yet, is passed over
    // silently, and the label is not kept for later.
    if (record == nullptr || name == nullptr || !IsGLName(record->name))
        return;
    m_Layer.SetObjectLabel(kLabelTextureGLES, record->name, LabelLength(name), name);
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name)
{
    // The flags are tested before anything of the derived surface is read.
    if (base == nullptr || name == nullptr || (base->flags & kSurfaceNoStorage))
        return;
    const auto* surface = static_cast<const RenderSurfaceGLES*>(base);
    // A surface backed by a texture is labelled through that texture; the renderbuffer is
    // considered only when there is no texture ID.
    if (surface->textureID != 0)
        SetTextureName(surface->textureID, name);
    else if (IsGLName(surface->renderbuffer))
        m_Layer.SetObjectLabel(kLabelRenderbufferGLES, surface->renderbuffer, LabelLength(name), name);
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    // A null buffer becomes 0, a name GL never gives to a buffer object.
    const GLuint object = buffer != nullptr ? DrawBufferNameGLES(buffer) : 0;
    if (name != nullptr && IsGLName(object))
        m_Layer.SetObjectLabel(kLabelBufferGLES, object, LabelLength(name), name);
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The null test has to come first, since typeid on a dereferenced null pointer throws. The
    // exact type match is what makes the static_cast below valid; a class derived from
    // GlslGpuProgramGLES is skipped too.
    if (program == nullptr || name == nullptr || !program->IsSupported() ||
        typeid(*program) != typeid(GlslGpuProgramGLES))
        return;
    const GLuint object = static_cast<GlslGpuProgramGLES*>(program)->Program();
    if (IsGLName(object))
        m_Layer.SetObjectLabel(kLabelProgramGLES, object, LabelLength(name), name);
}
