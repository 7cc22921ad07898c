// Immediate-mode drawing as scripts reach it: primitives of vertices drawn
// with the channels of the pass the script set last, the model-view matrix
// stack, back-face winding, clearing and plug-in events, straight to the
// graphics device.
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"
#include "Runtime/Shaders/Runtime/ScriptedPassCache.h"
#include "Runtime/Textures/GraphicsHelper.h"

namespace
{

// The script's modes: lines, triangles, triangle strip, quads.
bool PrimitiveOfMode(int mode, int& primitive)
{
    switch (mode)
    {
    case 1:
        primitive = kPrimitiveLines;
        return true;
    case 4:
        primitive = kPrimitiveTriangles;
        return true;
    case 5:
        primitive = kPrimitiveTriangleStrip;
        return true;
    case 7:
        primitive = kPrimitiveQuads;
        return true;
    default:
        return false;
    }
}

void GL_CUSTOM_Begin(int mode)
{
    int primitive = 0;
    if (!PrimitiveOfMode(mode, primitive))
        RaiseKovexException("Invalid mode for GL.Begin");
    GetGfxDevice().ImmediateBegin(primitive, ScriptedPassCache::GetChannels());
}

void GL_CUSTOM_INTERNAL_CALL_Vertex(const Vector3f* vertex)
{
    GetGfxDevice().ImmediateVertex(vertex->x, vertex->y, vertex->z);
}

void GL_CUSTOM_End()
{
    GetGfxDevice().ImmediateEnd();
}

// The script's matrix becomes the world matrix: it replaces what was there,
// it is not multiplied onto it.
void GL_CUSTOM_INTERNAL_CALL_MultMatrix(const Matrix4x4f* matrix)
{
    GetGfxDevice().SetWorldMatrix(*matrix);
}

// The view, world and projection matrices of each push; a pop restores
// all three.
void GL_CUSTOM_PushMatrix()
{
    PushDeviceMatrices(GetGfxDevice());
}

void GL_CUSTOM_PopMatrix()
{
    PopDeviceMatrices(GetGfxDevice());
}

void GL_CUSTOM_SetRevertBackfacing(bool revert)
{
    GetGfxDevice().SetUserBackfaceMode(revert);
}

// Clearing depth clears stencil too. Only the viewport is cleared: on a
// device that clears whole targets only, a quad clears a part of one.
void GL_CUSTOM_INTERNAL_CALL_Internal_Clear(bool clearDepth, bool clearColor, const ColorRGBAf* color, float depth)
{
    const uint32_t flags = (clearColor ? 1u : 0u) | (clearDepth ? 6u : 0u);
    if (flags == 0)
        return;
    const float values[4] = {color->r, color->g, color->b, color->a};
    GraphicsHelper::Clear(flags, values, depth, 0, nullptr);
}

void GL_CUSTOM_IssuePluginEvent(int eventID)
{
    GetGfxDevice().InsertCustomMarker(eventID);
}
}

namespace RenderingBindings
{
// The calls of the managed classes' tables (scripts/engine/GL.bindings).
#include "Runtime/Renderers/Managed/GLBindings.calls.inc"

void RegisterGLCalls()
{
    RegisterModuleCalls(kGLBindingsCalls);
}
}
