// Graphics.DrawTexture: the script's argument record handed to the GUI
// texture drawer, which draws a rectangle of the texture into the screen
// rectangle with every pass of the material (the default GUI texture
// material when the script gives none), the borders keeping the texture's
// edges unscaled, and reports a draw without a texture.
#include <cstdint>

#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Renderers/Managed/BindingSupport.h"
#include "Runtime/Shaders/Materials/Material.h"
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

// A null or dead texture or material is passed on as none: the drawer
// reports the texture and stands in for the material.
void Graphics_CUSTOM_DrawTexture(const DrawTextureArguments* arguments)
{
    const uint8_t* color = arguments->color;
    DrawGUITexture(arguments->screenRect, OptionalArgument<Texture>(arguments->texture), arguments->sourceRect,
                   arguments->leftBorder, arguments->rightBorder, arguments->topBorder, arguments->bottomBorder,
                   ColorRGBA32(color[0], color[1], color[2], color[3]),
                   OptionalArgument<Kovex::Material>(arguments->material));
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
