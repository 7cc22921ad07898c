// A mesh renderer with two sub-meshes and two material slots, one whose
// vertex colours come from a second mesh's streams, one whose own property
// sheet overrides its material in every draw path, and sprite renderers
// drawn singly and as one batch, through the OpenGL ES device on llvmpipe;
// the pictures read back against a CPU fill of the same rectangles.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Base/DrawBatch.h"
#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "platform/gles/RGBAImage.h"
#include "tests/Runtime/Renderers/RendererTestSupport.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/GfxDevice/GLESTestDraw.h"
#include "tests/support/GfxDevice/GLESTestPrograms.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

namespace
{
using Colour = std::array<int, 4>;
const Colour kBlack{0, 0, 0, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
// Clip space is 2 units wide, so one pixel covers 2 / 64 = 0.03125 of it. Rectangle edges in the
// tests need not fall on pixel borders, which is why ExpectPicture allows some pixels to differ.
constexpr int kSize = 64;

// One source serves both stages, and the VERTEX and FRAGMENT defines pick the half that is
// compiled. The colour comes from the vertices alone, so no colour uniform has to be bound.
const char* const kVertexColourProgramES3 =
    "#version 300 es\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "#ifdef VERTEX\n"
    "in highp vec4 in_POSITION0;\n"
    "in lowp vec4 in_COLOR0;\n"
    "out lowp vec4 colour;\n"
    "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; colour = in_COLOR0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 colour;\n"
    "out mediump vec4 fragColor;\n"
    "void main() { fragColor = colour; }\n"
    "#endif\n";

struct Rect
{
    float x0, y0, x1, y1; // clip space
    Colour colour;
};

// A pixel takes the colour of the last rectangle covering its centre; rows
// bottom to top, as GL reads them.
std::vector<uint8_t> Fill(const std::vector<Rect>& rects)
{
    return PaintReference(kSize,
                          [&](float x, float y)
                          {
                              // Starts from the same black that SetUp clears the target to, so
                              // uncovered pixels agree.
                              Colour c = kBlack;
                              for (const Rect& r : rects)
                                  if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1)
                                      c = r.colour;
                              return c;
                          });
}

// Draws into a 64 by 64 target and compares what is read back with Fill. A test chooses a program,
// binds its values, draws through a renderer and ends in ExpectPicture. The matrices start as
// identity, so mesh positions are clip space positions, in the same units as Rect.
class RendererGLESTest : public RendererTest, protected GLESTestDraw
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        // A fatal failure here makes gtest skip the test body but still run TearDown.
        ASSERT_TRUE(scene.Open({}));
        // Points into the scene, so it must not be used once TearDown has closed the scene.
        gles = &scene.Device();
        surfaces.push_back(BindColourTargetGLES(*gles, kSize));
        const float black[4] = {0, 0, 0, 1};
        gles->Clear(1, black, 1.0f, 0);
        gles->SetRasterState(gles->CreateRasterState(GfxRasterState{0, 0, 0}));
        GfxDepthState noDepth;
        // The quads all lie at z = 0, and the reference lets the last one win, so depth must not
        // decide between them.
        noDepth.depthWrite = false;
        noDepth.depthFunc = 8;
        gles->SetDepthState(gles->CreateDepthState(noDepth));
        gles->SetProjectionMatrix(Matrix4x4f::identity);
        gles->SetViewMatrix(Matrix4x4f::identity);
        gles->SetWorldMatrix(Matrix4x4f::identity);
    }
    // The order matters: objects go first, newest before oldest, then the drawing resources, then
    // the pending scene updates, and the scene with its device closes last.
    void TearDown() override
    {
        // Meshes give their buffers back to the device that made them.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            DestroyObjectImmediateChecked(*it, true);
        // Drops the pointers to the objects just destroyed, so nothing can reach them through the
        // list.
        made.clear();
        ReleaseGLESDraw();
        Renderer::ProcessPendingSceneUpdates(true);
        scene.Close();
    }
    void Bind(const Colour* colour)
    {
        if (colour != nullptr)
        {
            BindColour(*colour);
            return;
        }
        // An empty sheet supplies no values, which is enough for the vertex colour program: its
        // one uniform is the matrix.
        ShaderPropertySheet defaults(MemLabel::Default);
        BindProgram(&defaults);
    }
    // Compares the target with a CPU fill of the given rectangles in two ways: few pixels may
    // differ overall, and each rectangle's centre must match exactly. The second check catches a
    // small rectangle that is missing or wrongly coloured but fits within the allowance. No
    // rectangle may cover the centre of an earlier one in the list.
    void ExpectPicture(const std::vector<Rect>& rects, const char* name)
    {
        const std::vector<uint8_t> actual = ReadColourTargetGLES(*gles, kSize);
        RGBAImage written;
        written.width = written.height = kSize;
        written.pixels = actual;
        std::string error;
        // Written before the comparison, so the picture is there to look at when a check below
        // fails.
        EXPECT_TRUE(writeRGBAImagePNG(written, ScreensFolder() + "/" + name, &error)) << error;
        const std::vector<uint8_t> reference = Fill(rects);
        // Pixels may differ only where an edge runs through them.
        int differing = 0;
        for (size_t i = 0; i < actual.size(); i += 4)
            for (int k = 0; k < 4; ++k)
                if (std::abs(actual[i + k] - reference[i + k]) > 2)
                {
                    // Counts the pixel once and leaves the channel loop, so the total is in pixels
                    // and not in channels.
                    ++differing;
                    break;
                }
        // 64 * 64 / 100 gives 40 pixels in integer arithmetic.
        EXPECT_LE(differing, kSize * kSize / 100) << "see " << ScreensFolder() << "/" << name;
        // Every rectangle shows its own colour at its centre.
        for (const Rect& r : rects)
        {
            // Maps -1..1 to 0..64 and truncates. A rectangle from x -0.8 to -0.1 has its centre at
            // -0.45, which gives 17.6 and so column 17. Rows need no flip, because row 0 is the
            // bottom one.
            const int px = int(((r.x0 + r.x1) * 0.5f + 1) * 0.5f * kSize);
            const int py = int(((r.y0 + r.y1) * 0.5f + 1) * 0.5f * kSize);
            const uint8_t* p = &actual[(size_t(py) * kSize + px) * 4];
            EXPECT_EQ((Colour{p[0], p[1], p[2], p[3]}), r.colour) << name << " at " << px << "," << py;
        }
    }
    static void AddRect(std::vector<Vector3f>& positions, std::vector<uint32_t>& indices, const Rect& r)
    {
        // Indices count from the vertices already present, so several rectangles can share one
        // vertex list: the second gets 4, 5, 6 and 4, 6, 7.
        const uint32_t base = uint32_t(positions.size());
        positions.insert(positions.end(), {{r.x0, r.y0, 0}, {r.x1, r.y0, 0}, {r.x1, r.y1, 0}, {r.x0, r.y1, 0}});
        indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

    GLESScene scene;
};

TEST_F(RendererGLESTest, MeshRendererDrawsOneSubMeshPerMaterial)
{
    UseProgram(kSolidColourProgramES3);
    const Rect left{-0.8f, -0.6f, -0.1f, 0.7f, kRed}, right{0.1f, -0.4f, 0.9f, 0.4f, kGreen};
    std::vector<Vector3f> positions;
    // Two index lists over one vertex list make two sub-meshes, one for each material slot.
    std::vector<uint32_t> first, second;
    AddRect(positions, first, left);
    AddRect(positions, second, right);
    Mesh* mesh = MakeMesh(positions, {first, second});

    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(2);
    // The render loop binds each slot's pass, then asks for its subset.
    const Colour slotColours[2] = {kRed, kGreen};
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    gles->SetWorldMatrix(renderer->GetWorldMatrix());
    for (int i = 0; i < renderer->GetMaterialCount(); ++i)
    {
        // Each slot's colour is bound just before its draw. A renderer drawing the wrong subset
        // would paint the left rectangle green or the right one red.
        Bind(&slotColours[i]);
        renderer->Render(renderer->GetSubsetIndex(i), output.GetChannels());
    }
    ExpectPicture({left, right}, "mesh_renderer.png");
}

TEST_F(RendererGLESTest, VertexColoursComeFromTheAdditionalStreamsMesh)
{
    UseProgram(kVertexColourProgramES3);
    Bind(nullptr);
    const Rect left{-0.8f, -0.6f, -0.1f, 0.7f, kRed}, right{0.1f, -0.4f, 0.9f, 0.4f, kBlue};
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    AddRect(positions, indices, left);
    AddRect(positions, indices, right);
    Mesh* mesh = MakeMesh(positions, {indices});
    // The second mesh's channels stand in for the first's: it carries the
    // same positions.
    Mesh* colours = MakeMesh(positions, {{0, 1, 2}});
    // The first four entries are red, and resize fills only the four it adds with blue. This
    // follows the order of the AddRect calls: vertices 0 to 3 are the left rectangle, 4 to 7 the
    // right one.
    std::vector<ColorRGBA32> perVertex(4, ColorRGBA32(255, 0, 0, 255));
    perVertex.resize(8, ColorRGBA32(0, 0, 255, 255));
    colours->SetColors32(perVertex.data(), uint32_t(perVertex.size()));

    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Get<MeshFilter>(gameObject)->SetSharedMesh(mesh->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(1);
    // The drawn mesh has no colours of its own. The second mesh lends its streams but not its
    // indices: its single triangle would not fill either rectangle.
    renderer->SetAdditionalVertexStreams(colours->GetInstanceID());
    renderer->Render(0, output.GetChannels());
    ExpectPicture({left, right}, "mesh_renderer_additional_streams.png");
}

TEST_F(RendererGLESTest, ARenderersOwnSheetOverridesItsMaterialInEveryDrawPath)
{
    UseProgram(kSolidColourProgramES3);
    const Rect rect{-0.5f, -0.4f, 0.3f, 0.6f, kGreen};
    std::vector<Vector3f> positions;
    std::vector<uint32_t> indices;
    AddRect(positions, indices, rect);
    Kovex::GameObject* gameObject = MakeGameObject({"MeshFilter", "MeshRenderer"});
    Get<MeshFilter>(gameObject)->SetSharedMesh(MakeMesh(positions, {indices})->GetInstanceID());
    MeshRenderer* renderer = Get<MeshRenderer>(gameObject);
    renderer->SetMaterialCount(1);
    // Written before the node is filled below, so the paths that go through the node have the
    // override too.
    renderer->GetPropertySheetForWriting()->SetVector(FastPropertyName(FastPropertyName::GetID("_Color")),
                                                      Vector4f(0, 1, 0, 1), false);
    AABB bounds;
    renderer->GetWorldAABB(bounds);
    RenderNodeQueue queue;
    const int index = renderer->FillRenderNode(queue, 0, 0, 0);
    ASSERT_GE(index, 0);
    // The same node twice at the same place: drawn separately or merged, the two copies cover each
    // other and the picture stays one rectangle.
    const QueuedDraw twice[] = {{renderer->GetWorldMatrix(), renderer, index, 0, 0},
                                {renderer->GetWorldMatrix(), renderer, index, 0, 0}};
    const float black[4] = {0, 0, 0, 1};
    const char* const paths[] = {"render", "node", "batch", "merged batch"};
    for (const char* path : paths)
    {
        SCOPED_TRACE(path);
        // Without the clear, a path that draws nothing would pass on the picture the path before
        // it left.
        gles->Clear(1, black, 1.0f, 0);
        gles->SetWorldMatrix(renderer->GetWorldMatrix());
        // The material asks for red; the renderer's sheet says green.
        Bind(&kRed);
        const std::string name(path);
        // Two paths draw one object, through the renderer or through its node. The other two hand
        // both entries to the node's batch callback and differ only in the batch's last field, 0
        // or 1.
        if (name == "render")
            renderer->Render(0, output.GetChannels());
        else if (name == "node")
            queue.nodes[index].drawCallback(queue, index, output.GetChannels(), 0);
        else
            queue.nodes[index].batchCallback(queue, DrawBatch{twice, 2, uint8_t(name == "merged batch" ? 1 : 0)},
                                             output.GetChannels(), 1);
        ExpectPicture({rect}, ("renderer_sheet_" + name + ".png").c_str());
    }
}

TEST_F(RendererGLESTest, SpritesDrawSinglyAndAsOneBatch)
{
    UseProgram(kVertexColourProgramES3);
    Bind(nullptr);
    // A sprite of one quad 0.4 wide and tall, placed by each renderer's transform.
    Sprite* sprite = MakeSprite({{-0.2f, -0.2f, 0.2f, 0.2f}});
    struct Placed
    {
        float x, y;
        Colour colour;
    };
    const Placed single{-0.6f, 0.5f, kBlue};
    // Neighbouring centres are 0.5 apart and the quads 0.4 wide, so none overlap. Side by side
    // colours differ, so a swapped position or colour shows at the centres.
    const Placed batch[] = {{-0.5f, -0.5f, kRed}, {0.0f, -0.5f, kGreen}, {0.5f, -0.5f, kBlue}, {0.5f, 0.5f, kRed}};
    auto place = [&](const Placed& p)
    {
        SpriteRenderer* renderer = Get<SpriteRenderer>(MakeGameObject({"SpriteRenderer"}));
        renderer->SetMaterialCount(1);
        renderer->SetSprite(sprite->GetInstanceID());
        // Scales 0..255 to the 0..1 the renderer takes; for these colours the values are exactly 0
        // or 1.
        renderer->SetColor(ColorRGBAf(p.colour[0] / 255.0f, p.colour[1] / 255.0f, p.colour[2] / 255.0f, 1));
        dynamic_cast<Transform*>(renderer->GetGameObject().GetTransform())->SetPosition(Vector3f(p.x, p.y, 0));
        return renderer;
    };

    SpriteRenderer* alone = place(single);
    AABB bounds;
    alone->GetWorldAABB(bounds);
    // The sprite's corners are relative to its transform, so a single draw needs the world matrix
    // on the device first.
    gles->SetWorldMatrix(alone->GetWorldMatrix());
    alone->Render(0, output.GetChannels());

    RenderNodeQueue queue;
    std::vector<int> nodes;
    // The argument is worked out before push_back grows the list, so the nodes are numbered 0 to 3
    // in batch order.
    for (const Placed& p : batch)
        nodes.push_back(place(p)->FillRenderNode(queue, 0, int(nodes.size()), 0));
    // The device still holds the lone sprite's world matrix here. The expected places hold only if
    // the batch puts each quad at its own transform and leaves that matrix out.
    SpriteRenderer::RenderMultiple(queue, nodes.data(), int(nodes.size()), output.GetChannels());

    std::vector<Rect> expected;
    expected.push_back({single.x - 0.2f, single.y - 0.2f, single.x + 0.2f, single.y + 0.2f, single.colour});
    for (const Placed& p : batch)
        expected.push_back({p.x - 0.2f, p.y - 0.2f, p.x + 0.2f, p.y + 0.2f, p.colour});
    ExpectPicture(expected, "sprite_renderers.png");
}
} // namespace
