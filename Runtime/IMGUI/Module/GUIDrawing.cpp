/*
 * Draws GUI rectangles and text on the graphics device, faded by a small clip texture. A draw
 * first asks for a built-in clip material and, when there is none, falls back to the shader
 * program kept in g_Program with its blend, depth and raster states. SetupGUIDeviceForClip sets
 * the projection that places local GUI coordinates on the target, so it has to run before the
 * draws that rely on it. The fallback's rectangles share one mesh, found again by instance ID.
 * CleanupGUIDrawing releases all this, and a later draw can build it anew.
 */
#include "Runtime/IMGUI/Module/GUIDrawing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/IMGUI/Module/GUIClip.h"
#include "Runtime/IMGUI/Module/GUIMaterials.h"
#include "Runtime/IMGUI/Module/GUIState.h"
#include "Runtime/IMGUI/Module/GUIStyleDrawing.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Text/TextGeneratorCache.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Colour times the texture (or only its alpha for font atlases), faded by
// the clip texture at the position mapped through the clip matrix.
const char* const kGUIProgram = "#version 300 es\n"
                                "uniform highp mat4 glstate_matrix_mvp;\n"
                                "uniform highp vec4 _GUIClipScaleOffset;\n"
                                "#ifdef VERTEX\n"
                                "in highp vec4 in_POSITION0;\n"
                                "in lowp vec4 in_COLOR0;\n"
                                "in highp vec2 in_TEXCOORD0;\n"
                                "out highp vec2 uv;\n"
                                "out highp vec2 clipUV;\n"
                                "out lowp vec4 tint;\n"
                                "void main() {\n"
                                "  gl_Position = glstate_matrix_mvp * in_POSITION0;\n"
                                "  clipUV = in_POSITION0.xy * _GUIClipScaleOffset.xy + _GUIClipScaleOffset.zw;\n"
                                "  uv = in_TEXCOORD0; tint = in_COLOR0;\n"
                                "}\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "uniform mediump sampler2D _MainTex;\n"
                                "uniform mediump sampler2D _GUIClipTexture;\n"
                                "uniform mediump vec4 _Color;\n"
                                "uniform mediump float _AlphaOnly;\n"
                                "in highp vec2 uv;\n"
                                "in highp vec2 clipUV;\n"
                                "in lowp vec4 tint;\n"
                                "out mediump vec4 colour;\n"
                                "void main() {\n"
                                "  mediump vec4 t = texture(_MainTex, uv);\n"
                                "  if (_AlphaOnly > 0.5) t = vec4(1.0, 1.0, 1.0, t.a);\n"
                                "  colour = tint * _Color * t;\n"
                                "  colour.a *= texture(_GUIClipTexture, clipUV).a;\n"
                                "}\n"
                                "#endif\n";

// The fallback program with the device that made it. The pointers mean something only to that
// device, so both GetProgram and CleanupGUIDrawing compare it with the current one before using
// them.
struct GUIProgram
{
    GfxDevice* device = nullptr;
    GpuProgram* program = nullptr;
    CreatedGpuProgramData output;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
};
std::unique_ptr<GUIProgram> g_Program;
// The quad mesh (refilled by every textured draw), kept by instance ID: the
// player's clean-up destroys every object, this among them, before the
// module cleans up.
int32_t g_QuadMeshID = 0;

// An ID of 0 means nothing was made yet. An object that is gone, or of another type, also gives
// null, so callers treat all three cases as "make a new one" or "nothing to destroy".
template <class T>
T* LiveObject(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(FindInstanceIDInMap(instanceID)) : nullptr;
}
int g_TargetWidth = 0, g_TargetHeight = 0;

// Builds the program on the first call that finds a device, and again when the device pointer
// changes. A failed build is kept too: the record stays in g_Program and each later call returns
// null at the last check, without compiling again for every draw.
GUIProgram* GetProgram()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return nullptr;
    if (g_Program == nullptr || g_Program->device != device)
    {
        g_Program = std::make_unique<GUIProgram>();
        g_Program->device = device;
        g_Program->program = device->CreateGpuProgram(4, kGUIProgram, g_Program->output);
        GfxBlendState blend;
        blend.srcBlend = 5;  // source alpha
        blend.dstBlend = 10; // one minus source alpha
        blend.srcBlendAlpha = 1;
        blend.dstBlendAlpha = 10;
        g_Program->blend = device->CreateBlendState(blend);
        GfxDepthState depth;
        // GUI elements are layered by the order they are drawn in, so depth is neither tested nor
        // written.
        depth.depthWrite = false;
        depth.depthFunc = 0; // always
        g_Program->depth = device->CreateDepthState(depth);
        g_Program->raster = device->CreateRasterState(GfxRasterState{0, 0, 0});
    }
    // Checked on each call, not just after creation, because a cached record may hold a program
    // that failed to build.
    if (g_Program->program == nullptr || !g_Program->program->IsSupported() || g_Program->output.params == nullptr)
        return nullptr;
    return g_Program.get();
}

// clip maps the vertices' own coordinates onto the clip texture (the clip
// matrix, times the world matrix for meshes drawn with one).
bool BindProgram(GUIProgram& program, Texture* texture, const ColorRGBAf& color, bool alphaOnly, const Matrix4x4f& clip)
{
    // Returns false before any device state is changed, so a caller can simply skip its draw.
    GfxDevice& device = *program.device;
    Texture* main = texture != nullptr ? texture : GetBuiltinWhiteTexture();
    if (main == nullptr)
        return false;
    // Null while there is no device to make the texture on. The call also renews the texture in
    // the global property sheet.
    Texture2D* clipTexture = InitGUIClipTexture();
    if (clipTexture == nullptr)
        return false;
    ShaderPropertySheet sheet(MemLabel::EditorGui);
    sheet.SetTextureID(FastPropertyName(FastPropertyName::GetID("_MainTex")), main->GetTextureID(), 2);
    sheet.SetTextureID(FastPropertyName(FastPropertyName::GetID("_GUIClipTexture")), clipTexture->GetTextureID(), 2);
    // The clip matrix has scale and translation only: passed as (sx, sy, tx, ty).
    sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_GUIClipScaleOffset")),
                    Vector4f(clip.Get(0, 0), clip.Get(1, 1), clip.Get(0, 3), clip.Get(1, 3)), false);
    sheet.SetVector(FastPropertyName(FastPropertyName::GetID("_Color")), Vector4f(color.r, color.g, color.b, color.a),
                    false);
    sheet.SetFloat(FastPropertyName(FastPropertyName::GetID("_AlphaOnly")), alphaOnly ? 1.0f : 0.0f, false);
    // The sheet's values are packed into one byte block laid out by the program's own parameters.
    // Both stages read this same block.
    dynamic_array<uint8_t> values(MemLabel::EditorGui);
    WriteProgramValues(*program.output.params, &sheet, nullptr, values, 0, nullptr, nullptr);
    device.SetBlendState(program.blend);
    device.SetDepthState(program.depth);
    device.SetRasterState(program.raster);
    if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(&device))
    {
        // Slots 1 and 2 get the same program because the one source text holds both the vertex and
        // the fragment stage. The other slots stay null.
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program.program, program.program, nullptr, nullptr, nullptr};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, values.data(), values.data(), nullptr, nullptr, nullptr};
        threadable->SetShadersThreadable(programs, buffers);
    }
    else
    {
        // Other devices take the same two stages as bindings, which carry the parameter layout
        // beside the values.
        GpuProgramStageBinding stages[kShaderTypeCount];
        for (int stage : {1, 2})
        {
            stages[stage].program = program.program;
            stages[stage].parameters = program.output.params;
            stages[stage].values = values.data();
        }
        device.SetShadersMainThread(stages, 0);
    }
    return true;
}

// The nine slices as one mesh of quads, two triangles each.
struct SliceMesh
{
    // The three arrays run in step: one position and two uv floats per vertex, and six indices for
    // every four vertices.
    std::vector<Vector3f> positions;
    std::vector<float> uvs;
    std::vector<uint16_t> indices;

    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
    {
        // Drops slices with no area, such as those of a zero border. It also handles borders wider
        // than the rectangle: with x 0, width 10, left 8 and right 6 the column edges are 0, 8, 4,
        // 10, so the middle column (8 to 4) is left out.
        if (x1 <= x0 || y1 <= y0)
            return;
        // Taken before the corners are added, so it is the index of this quad's first vertex. Nine
        // slices give at most 36 vertices, well within 16 bits.
        const uint16_t base = uint16_t(positions.size());
        const float corners[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
        for (const auto& c : corners)
        {
            positions.emplace_back(c[0], c[1], 0.0f);
            uvs.push_back(c[2]);
            uvs.push_back(c[3]);
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2. The second quad has base 4
        // and adds 4, 5, 6, 4, 6, 7.
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            indices.push_back(uint16_t(base + i));
    }
};

// Gives the shared mesh, making a new one if it was never made or has been destroyed since. Its
// contents are whatever the last draw left, so callers clear and refill it.
Mesh* QuadMesh()
{
    Mesh* mesh = LiveObject<Mesh>(g_QuadMeshID);
    if (mesh == nullptr)
    {
        mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            return nullptr;
        mesh->Reset();
        mesh->AwakeAfterLoad(4);
        // The same value as kGUIHideFlags in GUIMaterials.cpp: hidden, not saved and kept across
        // scene loads.
        mesh->SetHideFlags(61);
        g_QuadMeshID = mesh->GetInstanceID();
    }
    return mesh;
}
} // namespace

void DrawGUITextureWithBorders(const Rectf& rect, Texture* texture, const RectOffset& border, const ColorRGBAf& color)
{
    // With the built-in material the nine slices are left to the overload that takes four separate
    // border widths. The code after this block runs only when the material cannot be had.
    if (Kovex::Material* clip = GetGUIClipMaterial())
    {
        GfxDevice* device = GetUncheckedGfxDevice();
        Texture* main = texture != nullptr ? texture : GetBuiltinWhiteTexture();
        if (device == nullptr || main == nullptr || rect.width <= 0 || rect.height <= 0)
            return;
        // Called for its effect on the global property sheet, where the clip texture must be set
        // again before drawing. The result is not needed here.
        InitGUIClipTexture();
        // The rectangle is already in GUI coordinates, so a world matrix left by an earlier draw
        // would move it.
        device->SetWorldMatrix(Matrix4x4f::identity);
        ::DrawGUITextureWithBorders(rect, main, border.left, border.right, border.top, border.bottom,
                                    color.ToColorRGBA32(), clip);
        return;
    }
    GUIProgram* program = GetProgram();
    if (program == nullptr || rect.width <= 0 || rect.height <= 0)
        return;
    // The tint is white because the vertices carry the colour. The shader multiplies the two, so
    // passing the colour here as well would apply it twice.
    if (!BindProgram(*program, texture, ColorRGBAf(1, 1, 1, 1), false, GetGUIClipMatrix()))
        return;
    GfxDevice& device = *program->device;
    device.SetWorldMatrix(Matrix4x4f::identity);
    Texture* main = texture != nullptr ? texture : GetBuiltinWhiteTexture();
    // A size of at least 1 keeps the border divisions below from dividing by zero.
    const float tw = float(std::max(1, main->GetDataWidth()));
    const float th = float(std::max(1, main->GetDataHeight()));
    // Slices in pixels on the screen and in texture space; v runs bottom-up.
    const float xs[4] = {rect.x, rect.x + float(border.left), rect.GetXMax() - float(border.right), rect.GetXMax()};
    const float ys[4] = {rect.y, rect.y + float(border.top), rect.GetYMax() - float(border.bottom), rect.GetYMax()};
    // Borders are texture pixels here and screen units in xs, so corners keep their size while the
    // middle stretches. Left and right borders of 4 on a texture 16 wide give 0, 0.25, 0.75, 1.
    const float us[4] = {0, float(border.left) / tw, 1 - float(border.right) / tw, 1};
    // Runs from 1 down to 0 because ys starts at the top edge. With top and bottom borders of 4 on
    // a height of 16 the values are 1, 0.75, 0.25, 0.
    const float vs[4] = {1, 1 - float(border.top) / th, float(border.bottom) / th, 0};
    SliceMesh slices;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            slices.Quad(xs[column], ys[row], xs[column + 1], ys[row + 1], us[column], vs[row], us[column + 1],
                        vs[row + 1]);
    Mesh* mesh = QuadMesh();
    if (mesh == nullptr || slices.positions.empty())
        return;
    const uint32_t count = uint32_t(slices.positions.size());
    // The program reads a colour per vertex, so the single colour is repeated for each of them.
    const std::vector<ColorRGBA32> colours(count, color.ToColorRGBA32());
    // The mesh still holds the previous rectangle, whose vertex count may differ.
    mesh->Clear(true);
    mesh->SetVertices(slices.positions.data(), count);
    mesh->SetColors32(colours.data(), count);
    mesh->SetUv(0, slices.uvs.data(), 2, count);
    mesh->SetSubMeshCount(1, false);
    mesh->SetIndices(slices.indices.data(), uint32_t(slices.indices.size()), 0, kPrimitiveTriangles, 1);
    DrawMeshRaw(program->output.GetChannels(), *mesh, 0);
}

// Places a cached text mesh through the world matrix instead of changing its vertices, so one mesh
// can serve any position. The previous view and world matrices are put back after drawing.
void DrawGUITextMesh(const CachedTextMesh& record, const Rectf& textRect, const ColorRGBAf& color, Texture* fontTexture)
{
    GfxDevice* current = GetUncheckedGfxDevice();
    if (current == nullptr || record.mesh == nullptr || fontTexture == nullptr)
        return;
    const Matrix4x4f previousWorld = current->GetWorldMatrix();
    const Matrix4x4f previousView = current->GetViewMatrix();
    const Vector2f offset = GetTextOffsetInRect(record, textRect);
    Matrix4x4f world;
    world.SetTranslate(Vector3f(offset.x, offset.y, 0));
    if (Kovex::Material* clipText = GetGUIClipTextMaterial())
    {
        static const FastPropertyName colorName(FastPropertyName::GetID("_Color"));
        static const FastPropertyName mainTexName(FastPropertyName::GetID("_MainTex"));
        // One material serves all text, so the colour and font texture are written before every
        // draw; otherwise the values of the previous text would remain.
        clipText->UnshareMaterialData();
        clipText->SetColor(colorName, color);
        clipText->SetTexture(mainTexName, fontTexture, fontTexture->GetInstanceID());
        InitGUIClipTexture();
        current->SetWorldMatrix(world);
        ShaderPassContext& context = GetDefaultPassContext();
        const int subShader = clipText->GetShader() != nullptr ? clipText->GetShader()->GetActiveSubShaderIndex() : 0;
        // A pass that gives no channels is skipped, and the remaining passes are still drawn.
        for (int pass = 0; pass < clipText->GetPassCount(); ++pass)
            if (const ChannelAssigns* channels = clipText->SetPass(pass, context, subShader))
                DrawMeshRaw(*channels, *record.mesh, 0);
        current->SetViewMatrix(previousView);
        current->SetWorldMatrix(previousWorld);
        return;
    }
    GUIProgram* program = GetProgram();
    if (program == nullptr)
        return;
    GfxDevice& device = *program->device;
    device.SetWorldMatrix(world);
    Matrix4x4f clip = GetGUIClipMatrix();
    // The shader computes the clip position from the raw vertex, before the world matrix. Folding
    // the offset in corrects this: with an offset of (10, 20), vertex (0, 0) is looked up in the
    // clip texture as GUI point (10, 20).
    clip *= world;
    // The cached mesh's vertices already carry the colour.
    (void)color;
    // Alpha only, since a font atlas holds coverage and not colour. If binding fails the draw is
    // skipped, but the matrices below are still restored.
    if (BindProgram(*program, fontTexture, ColorRGBAf(1, 1, 1, 1), true, clip))
        DrawMeshRaw(program->output.GetChannels(), *record.mesh, 0);
    device.SetViewMatrix(previousView);
    device.SetWorldMatrix(previousWorld);
}

// A positive width and height set here take precedence over the screen's size. If either is zero
// or less, SetupGUIDeviceForClip asks the screen manager instead.
void SetGUIRenderTargetSize(int width, int height)
{
    g_TargetWidth = width;
    g_TargetHeight = height;
}

void SetupGUIDeviceForClip(GUIState& state, const GUIClipEntry& top)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    float W = float(g_TargetWidth), H = float(g_TargetHeight);
    if (W <= 0 || H <= 0)
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            W = float(screen->GetWidth());
            H = float(screen->GetHeight());
        }
    if (W <= 0 || H <= 0)
        return;
    // Local GUI coordinates land where Unclip puts them: through the GUI
    // matrix, then moved by the entry's origin and scroll.
    const float ppp = state.pixelsPerPoint > 0 ? state.pixelsPerPoint : 1.0f;
    // The viewport is in pixels while the projection is in points: a target 1920 wide at 2 pixels
    // per point spans 960 GUI units.
    device->SetViewport(RectInt{0, 0, int(W), int(H)});
    Matrix4x4f projection;
    // The bottom is H / ppp and the top is 0, so y grows downwards as GUI coordinates do.
    projection.SetOrtho(0, W / ppp, H / ppp, 0, -1, 1);
    Matrix4x4f origin;
    // A screenRect.x of 100 with a scroll of -30 and no render offset puts the origin at 70.
    origin.SetTranslate(Vector3f(top.screenRect.x + top.scrollOffset.x - top.renderOffset.x,
                                 top.screenRect.y + top.scrollOffset.y - top.renderOffset.y, 0));
    // The order matters: a point goes through the GUI matrix first, then the origin, then the
    // orthographic projection. Swapping the two products would let the GUI matrix scale or rotate
    // the origin as well.
    projection *= origin;
    projection *= state.clip.matrix;
    device->SetProjectionMatrix(projection);
    // The whole placement is in the projection, so the view must add nothing.
    device->SetViewMatrix(Matrix4x4f::identity);
    SetGUIClipRect(state.clip.visibleRect);
}

void CleanupGUIDrawing()
{
    // The device calls are made only if the device that made the program is still the current one.
    // Otherwise just the record is dropped.
    if (g_Program != nullptr && g_Program->device == GetUncheckedGfxDevice())
    {
        if (g_Program->program != nullptr)
            g_Program->device->DestroyGpuProgram(g_Program->program);
        if (g_Program->output.params != nullptr)
            g_Program->device->DestroyGpuProgramParameters(g_Program->output.params);
        // Cleared before the record is destroyed, so that it holds no pointer to freed parameters.
        g_Program->output.params = nullptr;
    }
    g_Program.reset();
    DestroyGUIClipTexture();
    if (Mesh* mesh = LiveObject<Mesh>(g_QuadMeshID))
        DestroySingleObject(mesh);
    // Back to "never made", so a later QuadMesh call starts afresh.
    g_QuadMeshID = 0;
}
