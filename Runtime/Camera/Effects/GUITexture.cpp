/*
 * Turns a pixel rectangle into a quad or a nine-slice grid and draws it with a texture through a
 * GUI material. The shorter draw functions fill in defaults and end in the last overload, which
 * builds the mesh on the stack, copies it into a dynamic buffer chunk, puts the texture into the
 * material and draws the chunk for each pass. The default material is a global that is created
 * lazily and can be swapped from outside.
 */
#include "Runtime/Camera/Effects/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Effects/EffectGeometry.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
Kovex::Material* g_GUITextureMaterial = nullptr;

float SnapPixel(float a)
{
    // Halves go up on both sides of zero: 10.5 gives 11 and -0.5 gives 0.
    return std::floor(a + 0.5f);
}

bool IsPowerOfTwo(int value)
{
    // Clearing the lowest set bit leaves nothing for a power of two: 64 & 63 is 0, but 96 & 95 is
    // 64. Zero and negative sizes are refused first.
    return value > 0 && (value & (value - 1)) == 0;
}

// Content over storage for a texture that lives in larger storage.
Vector2f StorageScale(const Texture& texture)
{
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const bool mips = texture.CountMipmaps() > 1;
    // A texture that fills its storage needs no correction, and is drawn with the full 0 to 1
    // range.
    if (texture.GetDimension() != kTexDim2D || (IsPowerOfTwo(width) && IsPowerOfTwo(height)) || HasNPOTSupport(mips) ||
        texture.GetUsageMode() == 6)
        return Vector2f(1, 1);
    // The master texture limit drops top mip levels, so it affects the sizes only of a texture
    // that has mips.
    const int shift = mips ? Texture::GetMasterTextureLimit() : 0;
    auto ratio = [shift](int content, int storage)
    {
        const int shiftedStorage = storage >> shift;
        // Content 100 wide in storage 128 wide gives 0.78125. Both sizes are shifted as integers,
        // so with a shift of 1, content 75 counts as 37 of 64. Storage shifted down to nothing
        // gives 1 instead of a division by zero.
        return shiftedStorage < 1 ? 1.0f : float(content >> shift) / float(shiftedStorage);
    };
    return Vector2f(ratio(width, texture.GetGLWidth()), ratio(height, texture.GetGLHeight()));
}

void SetMainTexture(Kovex::Material& material, Texture& texture)
{
    static const FastPropertyName mainTex(FastPropertyName::GetID("_MainTex"));
    material.UnshareMaterialData();
    // The texture is written into the material itself, so a material passed in by the caller still
    // holds it after the draw.
    material.SetTexture(mainTex, &texture, texture.GetInstanceID());
    if (material.HasProperty(mainTex))
        material.SetTextureScaleAndOffset(mainTex, StorageScale(texture), Vector2f(0, 0));
}
} // namespace

Kovex::Material* GetGUITextureMaterial()
{
    // Only success is remembered: while the resource manager or the shader is not there, each call
    // tries again.
    if (g_GUITextureMaterial != nullptr)
        return g_GUITextureMaterial;
    Shader* shader = IsBuiltinResourceManagerInitialized()
                         ? dynamic_cast<Shader*>(
                               GetBuiltinResourceManager().GetResource(Shader::kClassID, "Internal-GUITexture.shader"))
                         : nullptr;
    if (shader != nullptr)
        g_GUITextureMaterial = Kovex::Material::CreateMaterial(*shader, 61);
    return g_GUITextureMaterial;
}

void SetGUITextureMaterial(Kovex::Material* material)
{
    // Just the pointer changes hands; the material held before is not destroyed here.
    g_GUITextureMaterial = material;
}

int BuildGUITextureMesh(const Rectf& r, int w, int h, const Rectf& source, int left, int right, int top, int bottom,
                        ColorRGBA32 color, EffectVertex vertices[16], uint16_t indices[54], int& indexCount)
{
    // The edges are snapped, not the size, so rectangles that share an edge meet without a gap.
    // The drawn width can differ by a pixel: x 10.4 and width 20.2 give edges 10 and 31, 21 pixels
    // apart.
    const float x0 = SnapPixel(r.x), x1 = SnapPixel(r.x + r.width);
    const float y0 = SnapPixel(r.y), y1 = SnapPixel(r.y + r.height);
    const float uMin = source.x, uMax = source.x + source.width;
    const float vMin = source.y, vMax = source.y + source.height;
    if (left == 0 && right == 0 && top == 0 && bottom == 0)
    {
        // The larger y takes the smaller v, which keeps the picture upright in coordinates where y
        // grows downward.
        vertices[0] = {Vector3f(x0, y1, 0), color, Vector2f(uMin, vMin)};
        vertices[1] = {Vector3f(x1, y1, 0), color, Vector2f(uMax, vMin)};
        vertices[2] = {Vector3f(x0, y0, 0), color, Vector2f(uMin, vMax)};
        vertices[3] = {Vector3f(x1, y0, 0), color, Vector2f(uMax, vMax)};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[i] = quad[i];
        indexCount = 6;
        return 4;
    }
    // A size of zero is taken as 1 because the border widths are divided by it below.
    const float W = float(w > 0 ? w : 1), H = float(h > 0 ? h : 1);
    const float ys[4] = {y1, y1 - bottom, y0 + top, y0};
    const float vs[4] = {vMin, vMin + bottom / H, vMax - top / H, vMax};
    // A border has the same pixel count on screen and in the texture: left 8 on a texture 64 wide
    // ends at x0 + 8 and u = uMin + 0.125. Only the middle column and row take up the stretch.
    const float xs[4] = {x0, x0 + left, x1 - right, x1};
    const float us[4] = {uMin, uMin + left / W, uMax - right / W, uMax};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            vertices[row * 4 + column] = {Vector3f(xs[column], ys[row], 0), color, Vector2f(us[column], vs[row])};
    // These are the first corners of the nine cells in the 4 by 4 grid. 3, 7 and 11 are absent
    // because they lie in the last column. Cell 0 becomes the triangles 0, 4, 1 and 1, 4, 5.
    static const uint16_t cells[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    indexCount = 0;
    for (uint16_t a : cells)
    {
        const uint16_t cell[6] = {
            a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)};
        for (uint16_t index : cell)
            indices[indexCount++] = index;
    }
    return 16;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Kovex::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

void DrawGUITextureWithBorders(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                               ColorRGBA32 color, Kovex::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right, int top,
                    int bottom, ColorRGBA32 color, Kovex::Material* material)
{
    Kovex::Material* fallback = GetGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    Kovex::Material* used = material != nullptr ? material : fallback;
    if (used == nullptr)
        return;
    // Sized for the bordered case; a plain quad fills the first 4 and 6 entries.
    EffectVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    const int vertexCount =
        BuildGUITextureMesh(screenRect, texture->GetDataWidth(), texture->GetDataHeight(), sourceRect, left, right, top,
                            bottom, color, vertices, indices, indexCount);
    EffectChunk chunk;
    if (!chunk.Begin(uint32_t(vertexCount), uint32_t(indexCount), kPrimitiveTriangles))
        return;
    std::copy(vertices, vertices + vertexCount, chunk.Vertices());
    std::copy(indices, indices + indexCount, chunk.Indices());
    // Writing is finished before any pass is set, and the one chunk then serves all passes.
    chunk.End(uint32_t(vertexCount), uint32_t(indexCount));
    SetMainTexture(*used, *texture);
    ShaderPassContext& context = GetDefaultPassContext();
    const int subShader = used->GetShader() != nullptr ? used->GetShader()->GetActiveSubShaderIndex() : 0;
    // A pass that yields no channels is skipped without stopping those after it.
    for (int pass = 0; pass < used->GetPassCount(); ++pass)
        if (const ChannelAssigns* channels = used->SetPass(pass, context, subShader))
            chunk.Draw(*channels);
}
