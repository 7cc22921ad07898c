/*
 * Gathers the arguments of the DrawTexture overloads into one block and hands its address to the
 * engine. The shorter overloads add defaults and pass on to the next longer one, from plain to
 * borders to source rectangle; the colour overload fills its own block. RegisterImmediate sets up
 * the argument type and the two classes.
 */
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Immediate.h"

namespace KovexEngine
{
#include "scripts/engine/GL.bindings.inc"
#include "scripts/engine/Graphics.bindings.inc"
#include "scripts/engine/InternalDrawTextureArguments.bindings.inc"

void Graphics_DrawTexture(ZarvikObject*, Rect screenRect, Texture* texture, Material* mat, const ZarvikMethod*)
{
    // Zero borders leave nothing to slice. The null first and last arguments are unnamed in the
    // callee and never read.
    Graphics_DrawTextureBorders(nullptr, screenRect, texture, 0, 0, 0, 0, mat, nullptr);
}
void Graphics_DrawTextureBorders(ZarvikObject*, Rect screenRect, Texture* texture, int32_t leftBorder,
                                 int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Material* mat,
                                 const ZarvikMethod*)
{
    Graphics_DrawTextureSource(nullptr, screenRect, texture, Rect{0, 0, 1, 1}, leftBorder, rightBorder, topBorder,
                               bottomBorder, mat, nullptr);
}
void Graphics_DrawTextureSource(ZarvikObject*, Rect screenRect, Texture* texture, Rect sourceRect, int32_t leftBorder,
                                int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Material* mat,
                                const ZarvikMethod*)
{
    // The initialiser follows the field order of the struct; the four borders share a type, so
    // swapping two would still compile. The fixed 128 in each channel is what the colour overload
    // makes from 0.5.
    InternalDrawTextureArguments arguments{screenRect, texture,      sourceRect,           leftBorder, rightBorder,
                                           topBorder,  bottomBorder, {128, 128, 128, 128}, mat};
    Graphics_DrawTextureArguments(&arguments);
}
void Graphics_DrawTextureColor(ZarvikObject*, Rect screenRect, Texture* texture, Rect sourceRect, int32_t leftBorder,
                               int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Color color, Material* mat,
                               const ZarvikMethod*)
{
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128, while -0.2
    // gives 0 and 1.7 gives 255.
    auto channel = [](float value) {
        return uint8_t(value <= 0.0f ? 0 : value >= 1.0f ? 255 : int(value * 255.0f + 0.5f));
    };
    InternalDrawTextureArguments arguments{
        screenRect,  texture,   sourceRect,   leftBorder,
        rightBorder, topBorder, bottomBorder, {channel(color.r), channel(color.g), channel(color.b), channel(color.a)},
        mat};
    Graphics_DrawTextureArguments(&arguments);
}

void RegisterImmediate(ZarvikImage* image)
{
    RegisterInternalDrawTextureArguments(image);
    DeclareGraphicsClass(image);
    DeclareGLClass(image);
}
}
