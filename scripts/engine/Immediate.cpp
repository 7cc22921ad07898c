#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Immediate.h"

namespace KovexEngine
{
namespace
{
#define GL_KEY(name, args) "KovexEngine.GL::" name "(" args ")"
KOVEX_ICALL(kBegin, GL_KEY("Begin", "System.Int32"), void (*)(int32_t));
KOVEX_ICALL(kVertex, GL_KEY("INTERNAL_CALL_Vertex", "KovexEngine.Vector3&"), void (*)(Vector3*));
KOVEX_ICALL(kEnd, GL_KEY("End", ""), void (*)());
KOVEX_ICALL(kMultMatrix, GL_KEY("INTERNAL_CALL_MultMatrix", "KovexEngine.Matrix4x4&"), void (*)(Matrix4x4*));
KOVEX_ICALL(kPushMatrix, GL_KEY("PushMatrix", ""), void (*)());
KOVEX_ICALL(kPopMatrix, GL_KEY("PopMatrix", ""), void (*)());
KOVEX_ICALL(kSetRevertBackfacing, GL_KEY("SetRevertBackfacing", "System.Boolean"), void (*)(bool));
KOVEX_ICALL(kClear,
            GL_KEY("INTERNAL_CALL_Internal_Clear", "System.Boolean,System.Boolean,KovexEngine.Color&,System.Single"),
            void (*)(bool, bool, Color*, float));
KOVEX_ICALL(kIssuePluginEvent, GL_KEY("IssuePluginEvent", "System.Int32"), void (*)(int32_t));
KOVEX_ICALL(kDrawTexture, "KovexEngine.Graphics::DrawTexture(KovexEngine.InternalDrawTextureArguments&)",
            void (*)(InternalDrawTextureArguments*));
#undef GL_KEY
}

void GL_Begin(ZarvikObject*, int32_t mode, const ZarvikMethod*)
{
    kBegin.Get()(mode);
}
void GL_Vertex(ZarvikObject*, Vector3 vertex, const ZarvikMethod*)
{
    kVertex.Get()(&vertex);
}
void GL_End(ZarvikObject*, const ZarvikMethod*)
{
    kEnd.Get()();
}
void GL_MultMatrix(ZarvikObject*, Matrix4x4 matrix, const ZarvikMethod*)
{
    kMultMatrix.Get()(&matrix);
}
void GL_PushMatrix(ZarvikObject*, const ZarvikMethod*)
{
    kPushMatrix.Get()();
}
void GL_PopMatrix(ZarvikObject*, const ZarvikMethod*)
{
    kPopMatrix.Get()();
}
void GL_SetRevertBackfacing(ZarvikObject*, bool revert, const ZarvikMethod*)
{
    kSetRevertBackfacing.Get()(revert);
}
void GL_Clear(ZarvikObject*, bool clearDepth, bool clearColor, Color backgroundColor, const ZarvikMethod*)
{
    GL_ClearWithDepth(nullptr, clearDepth, clearColor, backgroundColor, 1.0f, nullptr);
}
void GL_ClearWithDepth(ZarvikObject*, bool clearDepth, bool clearColor, Color backgroundColor, float depth,
                       const ZarvikMethod*)
{
    kClear.Get()(clearDepth, clearColor, &backgroundColor, depth);
}
void GL_IssuePluginEvent(ZarvikObject*, int32_t eventID, const ZarvikMethod*)
{
    kIssuePluginEvent.Get()(eventID);
}

void Graphics_DrawTexture(ZarvikObject*, Rect screenRect, Texture* texture, Material* mat, const ZarvikMethod*)
{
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
    InternalDrawTextureArguments arguments{screenRect, texture,      sourceRect,           leftBorder, rightBorder,
                                           topBorder,  bottomBorder, {128, 128, 128, 128}, mat};
    kDrawTexture.Get()(&arguments);
}
void Graphics_DrawTextureColor(ZarvikObject*, Rect screenRect, Texture* texture, Rect sourceRect, int32_t leftBorder,
                               int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Color color, Material* mat,
                               const ZarvikMethod*)
{
    auto channel = [](float value) {
        return uint8_t(value <= 0.0f ? 0 : value >= 1.0f ? 255 : int(value * 255.0f + 0.5f));
    };
    InternalDrawTextureArguments arguments{
        screenRect,  texture,   sourceRect,   leftBorder,
        rightBorder, topBorder, bottomBorder, {channel(color.r), channel(color.g), channel(color.b), channel(color.a)},
        mat};
    kDrawTexture.Get()(&arguments);
}

void Graphics_DrawTextureArguments(InternalDrawTextureArguments* arguments)
{
    kDrawTexture.Get()(arguments);
}

void RegisterImmediate(ZarvikImage* image)
{
    zarvik::ClassDef<InternalDrawTextureArguments>(image, "KovexEngine", "InternalDrawTextureArguments")
        .field("screenRect", &InternalDrawTextureArguments::screenRect)
        .field("texture", &InternalDrawTextureArguments::texture)
        .field("sourceRect", &InternalDrawTextureArguments::sourceRect)
        .field("leftBorder", &InternalDrawTextureArguments::leftBorder)
        .field("rightBorder", &InternalDrawTextureArguments::rightBorder)
        .field("topBorder", &InternalDrawTextureArguments::topBorder)
        .field("bottomBorder", &InternalDrawTextureArguments::bottomBorder)
        .field("color", &InternalDrawTextureArguments::color)
        .field("mat", &InternalDrawTextureArguments::mat)
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "Graphics")
        .flags(kZarvikClassSealed)
        .static_method<&Graphics_DrawTexture>("DrawTexture")
        .static_method<&Graphics_DrawTextureBorders>("DrawTexture")
        .static_method<&Graphics_DrawTextureSource>("DrawTexture")
        .static_method<&Graphics_DrawTextureColor>("DrawTexture")
        .done();
    zarvik::ClassDef<ZarvikObject>(image, "KovexEngine", "GL")
        .flags(kZarvikClassSealed)
        .static_method<&GL_Begin>("Begin")
        .static_method<&GL_Vertex>("Vertex")
        .static_method<&GL_End>("End")
        .static_method<&GL_MultMatrix>("MultMatrix")
        .static_method<&GL_PushMatrix>("PushMatrix")
        .static_method<&GL_PopMatrix>("PopMatrix")
        .static_method<&GL_SetRevertBackfacing>("SetRevertBackfacing")
        .static_method<&GL_Clear>("Clear")
        .static_method<&GL_ClearWithDepth>("Clear")
        .static_method<&GL_IssuePluginEvent>("IssuePluginEvent")
        .done();
}
}
