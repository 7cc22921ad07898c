// Graphics.DrawTexture: a rectangle of the texture drawn into the screen
// rectangle in the current matrices, with the material's first pass and
// the texture as its main texture, the colour on every vertex. The
// rectangle is in GUI order (y grows down: its top shows the top of the
// source rectangle); borders, in pixels, keep the texture's edges unscaled
// (nine slices). The engine has no GUI texture shader, so a draw without a
// material reports so and draws nothing.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Texture.h"

namespace
{
using namespace RenderingBindings;

// The managed record, by address.
struct DrawTextureArguments
{
    Rectf screenRect;
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int32_t leftBorder, rightBorder, topBorder, bottomBorder;
    uint8_t color[4];
    ScriptingObjectPtr material;
};

// The three cuts along one side: the edge, the border in, the border out.
void Cuts(float start, float length, float nearBorder, float farBorder, float out[4])
{
    out[0] = start;
    out[1] = start + nearBorder;
    out[2] = start + length - farBorder;
    out[3] = start + length;
}

void Graphics_CUSTOM_DrawTexture(const DrawTextureArguments* arguments)
{
    Texture* texture = OptionalArgument<Texture>(arguments->texture);
    if (texture == nullptr)
    {
        ErrorString("Graphics.DrawTexture: texture is null");
        return;
    }
    Kovex::Material* material = OptionalArgument<Kovex::Material>(arguments->material);
    if (material == nullptr)
    {
        ErrorString("Graphics.DrawTexture needs a material: the engine has no GUI texture shader");
        return;
    }
    material->SetTexture(FastPropertyName(FastPropertyName::GetID("_MainTex")), texture, texture->GetInstanceID());
    const ChannelAssigns* channels = material->SetPass(0, GetDefaultPassContext(), 0);
    if (channels == nullptr)
        return;

    const Rectf& screen = arguments->screenRect;
    const Rectf& source = arguments->sourceRect;
    const float textureWidth = float(texture->GetGLWidth() > 0 ? texture->GetGLWidth() : 1);
    const float textureHeight = float(texture->GetGLHeight() > 0 ? texture->GetGLHeight() : 1);
    // Columns left to right; rows top to bottom on the screen, the source's
    // top (its high v) first.
    float xs[4], ys[4], us[4], vs[4];
    Cuts(screen.x, screen.width, float(arguments->leftBorder), float(arguments->rightBorder), xs);
    Cuts(screen.y, screen.height, float(arguments->topBorder), float(arguments->bottomBorder), ys);
    Cuts(source.x, source.width, arguments->leftBorder / textureWidth, arguments->rightBorder / textureWidth, us);
    const float top = source.y + source.height;
    vs[0] = top;
    vs[1] = top - arguments->topBorder / textureHeight;
    vs[2] = source.y + arguments->bottomBorder / textureHeight;
    vs[3] = source.y;

    GfxDevice& device = GetGfxDevice();
    const float r = arguments->color[0] / 255.0f, g = arguments->color[1] / 255.0f, b = arguments->color[2] / 255.0f,
                a = arguments->color[3] / 255.0f;
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            if (xs[column + 1] <= xs[column] || ys[row + 1] <= ys[row])
                continue;
            const int corners[4][2] = {{column, row}, {column + 1, row}, {column + 1, row + 1}, {column, row + 1}};
            for (const auto& corner : corners)
            {
                device.ImmediateColor(r, g, b, a);
                device.ImmediateTexCoordAll(us[corner[0]], vs[corner[1]], 0.0f);
                device.ImmediateVertex(xs[corner[0]], ys[corner[1]], 0.0f);
            }
        }
    device.ImmediateEnd();
}
}

namespace RenderingBindings
{
// The calls of the managed classes' tables (scripts/engine/Graphics.bindings).
#include "Runtime/Renderers/Managed/DrawTextureBindings.calls.inc"

void RegisterDrawTextureCalls()
{
    RegisterModuleCalls(kDrawTextureBindingsCalls);
}
}
