// The deferred paths' depth and depth-normals textures on a recording
// device: which renderers get a depth copy, which leftover objects are drawn
// into the depth buffer, the light pre-pass's own depth pass, and the
// depth-normals combine with and without its shader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredDepthTextures.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Textures/RenderTexture.h"
#include "tests/Runtime/Camera/Deferred/DeferredCallLogFixture.h"

// A named namespace: the test files share unity translation units.
namespace deferred_depth_textures_tests
{
using namespace deferred_call_log;

// Also depth copies with the size of the depth surface copied.
class DepthTestDevice : public TextProgramDevice
{
public:
    // The renderer kind can be chosen because the choice between copying the depth and sampling it
    // depends on it.
    explicit DepthTestDevice(int renderer = kGfxRendererOpenGLES3x) : TextProgramDevice(renderer) {}
    // Logs the copy instead of making one. A surface without an object shows as 0x0 rather than
    // being dereferenced.
    void ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle depth) override
    {
        Record("ResolveDepthIntoTexture %dx%d", depth.object != nullptr ? depth.object->width : 0,
               depth.object != nullptr ? depth.object->height : 0);
    }
    // Logged and passed on, so the base device still sees the bias.
    void SetGlobalDepthBias(float factor, float units) override
    {
        Record("SetGlobalDepthBias %g %g", factor, units);
        TextProgramDevice::SetGlobalDepthBias(factor, units);
    }
};

// Sets up a camera on a 64 x 48 target and a render loop for it, then lets tests call the depth
// functions directly with hand-made render objects and read the device's log. The loop owns no
// full frame here, so what a frame would prepare is set by hand.
class DeferredDepthTexturesTest : public RenderLoopTest
{
protected:
    // The caps come first and the device is made current before the surfaces, camera and loop are
    // created on it.
    void SetUp() override
    {
        GraphicsCaps& caps = AllowRenderTextures();
        caps.hasDepthTextures = true;
        caps.npotRT = 1; // the 64 x 48 camera
        Use(device);
        // Width and height differ, so a logged size also shows that they were not swapped.
        colour = device.CreateRenderColorSurface(device.CreateTextureID(), 64, 48, 1, 1, 2, 0, 0);
        depth = device.CreateRenderDepthSurface(TextureID(), 64, 48, 1, 2, 2, 0);
        camera = MakeCamera(Vector3f(0, 0, -5), colour, depth);
        GetRenderManager().SetCurrentCamera(camera);
        loop = CreateRenderLoop(*camera);
        // Set by hand, because the tests call single steps of the loop and not a whole render.
        loop->worldToCamera = camera->GetWorldToCameraMatrix();
    }
    // Undoes SetUp in dependency order: the built-in textures are released through the loop before
    // it is deleted, and the surfaces go last, while their device still exists.
    void TearDown() override
    {
        ReleaseBuiltinTextures(*loop);
        DeleteRenderLoop(loop);
        GetRenderManager().SetCurrentCamera(nullptr);
        CleanupDepthNormalsCombineMaterial();
        // The global pointer is cleared before the mapper is freed, so it never dangles. Both
        // steps are harmless for tests that made no mapper.
        SetGlobalManager(kScriptMapper, nullptr);
        mapper.reset();
        // A test that stopped early may have left another device current, one that no longer
        // exists.
        Use(device);
        RenderLoopTest::TearDown();
        device.DestroyRenderSurface(colour);
        device.DestroyRenderSurface(depth);
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    static void Use(GfxDevice& gfx)
    {
        SetGfxDevice(&gfx);
        SetRealGfxDevice(&gfx);
    }

    // A cube with the material, as the deferred path hands it over.
    void AddObject(Kovex::Material& material, const Vector3f& position, bool receivesShadows)
    {
        MeshRenderer* renderer = MakeMeshRenderer(*cube, material, position);
        renderer->SetReceiveShadows(receivesShadows);
        // The render object keeps the node's address, so each node is allocated by itself; stored
        // by value, the nodes would move as the vector grows.
        nodes.push_back(std::make_unique<VisibleNode>());
        VisibleNode& node = *nodes.back();
        node.renderer = renderer;
        node.worldMatrix = renderer->GetWorldMatrix();
        renderer->GetWorldAABB(node.worldAABB);
        RenderObject object{};
        object.material = &material;
        object.shader = material.GetShader();
        object.queue = 2000;
        // Leaves the choice of sub-shader to the code being tested.
        object.subShaderIndex = kSubShaderNotChosen;
        object.node = &node;
        // The tests put their objects at z = 1, so the distances are all -1 and say nothing about
        // which is drawn first.
        object.sortDistance = -position.z;
        objects.push_back(object);
    }

    std::vector<std::string> Passes() const { return device.CallsNamed("Pass"); }

    DepthTestDevice device;
    RenderSurfaceHandle colour, depth;
    Camera* camera = nullptr;
    RenderLoop* loop = nullptr;
    Mesh* cube = MakeCube();
    // Owns the nodes that the entries of objects point to, so it must live as long as they are
    // used.
    std::vector<std::unique_ptr<VisibleNode>> nodes;
    dynamic_array<RenderObject> objects{MemLabel::TempAlloc};
    std::unique_ptr<ScriptMapper> mapper;
};

// Runs the same call for four renderer kinds. OpenGL ES 3 and OpenGL core must get a new texture
// with one logged copy; OpenGL ES 2 and Metal must get back the path's own texture and no copy.
TEST_F(DeferredDepthTexturesTest, OnlyTheRenderersThatCannotSampleTheTargetsDepthGetADepthCopy)
{
    RenderTexture* pathTexture = dynamic_cast<RenderTexture*>(
        Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.insert(made.begin(), pathTexture);
    struct Case
    {
        int renderer;
        bool copies;
    };
    const Case cases[] = {{kGfxRendererOpenGLES20, false},
                          {kGfxRendererOpenGLES3x, true},
                          {kGfxRendererMetal, false},
                          {kGfxRendererOpenGLCore, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        // A device for this case alone, which is why the fixture's device is made current again
        // before the loop body ends.
        DepthTestDevice other(c.renderer);
        Use(other);
        // The path's own texture: the G-buffer's or the pre-pass buffer's.
        RenderTexture* kept = pathTexture;
        RenderTexture* depthTexture = kept;
        // A recognisable starting value: where no copy is made, the id must come back as 77,
        // untouched.
        TextureID id = 77;
        bool ownBuffer = false;
        ResolveDeferredDepth(other, *loop, 2, depthTexture, id, ownBuffer);
        EXPECT_EQ(ownBuffer, c.copies);
        EXPECT_EQ(other.CallsNamed("ResolveDepthIntoTexture").size(), c.copies ? 1u : 0u);
        if (c.copies)
        {
            // Stops here if the path's texture was handed back, since the checks below describe
            // the copy.
            ASSERT_NE(depthTexture, kept);
            EXPECT_EQ(std::string(depthTexture->GetName()), "Deferred Depth");
            EXPECT_EQ(depthTexture->GetColorFormat(), 1);
            EXPECT_EQ(depthTexture->GetDepthFormat(), 2);
            EXPECT_TRUE(depthTexture->GetDepthSurfaceFlag());
            EXPECT_EQ(id, depthTexture->GetTextureID());
            // The loop holds the copy in its slot, which is how ReleaseBuiltinTextures finds and
            // frees it.
            EXPECT_EQ(GetBuiltinTexture(*loop, kBuiltinSlotDeferredDepth), depthTexture);
            EXPECT_EQ(other.CallsNamed("ResolveDepthIntoTexture")[0], "ResolveDepthIntoTexture 64x48");
        }
        else
        {
            EXPECT_EQ(depthTexture, kept);
            EXPECT_EQ(id, 77);
        }
        // Done while the case's device is still current, because the copy was created on it.
        ReleaseBuiltinTextures(*loop);
        Use(device);
    }
}

// Three objects separate the two conditions: one has a forward pass and receives shadows, one
// lacks the forward pass, and one does not receive shadows. Without a depth request just the first
// is drawn; with one, all three are.
TEST_F(DeferredDepthTexturesTest, WithoutADepthRequestOnlyShadowReceiversWithAForwardPassDrawIntoTheDepth)
{
    // Each shadow caster has its own fragment text, so the log names the object that was drawn.
    Kovex::Material* forward = MakeMaterial(*MakeShader(
        ShaderOf("Test/Forward", PassText("ForwardBase", "FORWARD") + PassText("ShadowCaster", "CASTER_FORWARD"))));
    Kovex::Material* deferredOnly = MakeMaterial(*MakeShader(
        ShaderOf("Test/DeferredOnly", PassText("Deferred", "GBUFFER") + PassText("ShadowCaster", "CASTER_DEFERRED"))));
    Kovex::Material* unshadowed = MakeMaterial(*MakeShader(ShaderOf(
        "Test/Unshadowed", PassText("ForwardBase", "FORWARD") + PassText("ShadowCaster", "CASTER_UNSHADOWED"))));
    AddObject(*forward, Vector3f(0, 0, 1), true);
    AddObject(*deferredOnly, Vector3f(1, 0, 1), true);
    AddObject(*unshadowed, Vector3f(-1, 0, 1), false);

    struct Case
    {
        bool requested;
        std::vector<std::string> casters;
    };
    const Case cases[] = {
        {false, {"Pass CASTER_FORWARD"}},
        {true, {"Pass CASTER_DEFERRED", "Pass CASTER_FORWARD", "Pass CASTER_UNSHADOWED"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested ? "depth texture asked for" : "only the main light's shadows");
        device.ClearCalls();
        RenderForwardObjectsDepth(*loop, nullptr, &objects, colour, depth, 64, 48, c.requested);
        std::vector<std::string> passes = Passes();
        // Sorted because the objects tie in distance; the test asks which casters were drawn, not
        // in what order. The expected lists are written in alphabetical order to match.
        std::sort(passes.begin(), passes.end());
        EXPECT_EQ(passes, c.casters);
        // Drawn over the given colour surface with the camera's depth.
        EXPECT_EQ(device.GetActiveRenderDepthSurface().object, depth.object);
        EXPECT_EQ(device.GetActiveRenderColorSurface(0).object, colour.object);
    }
    // Nothing left over: nothing bound, nothing drawn.
    dynamic_array<RenderObject> none(MemLabel::TempAlloc);
    // Cleared so that the checks below cover just the two calls with an empty list and with no
    // list at all.
    device.ClearCalls();
    RenderForwardObjectsDepth(*loop, nullptr, &none, colour, depth, 64, 48, true);
    RenderForwardObjectsDepth(*loop, nullptr, nullptr, colour, depth, 64, 48, true);
    EXPECT_TRUE(device.CallsNamed("SetRenderTargets").empty());
    EXPECT_TRUE(Passes().empty());
}

// On a device that asks for it, the forward objects' casters are drawn into
// the depth buffer with a depth bias of 1, taken off again afterwards.
TEST_F(DeferredDepthTexturesTest, TheForwardObjectsDepthIsBiasedWhereTheDeviceAsksForIt)
{
    Kovex::Material* forward = MakeMaterial(*MakeShader(
        ShaderOf("Test/Forward", PassText("ForwardBase", "FORWARD") + PassText("ShadowCaster", "CASTER_FORWARD"))));
    AddObject(*forward, Vector3f(0, 0, 1), true);
    GraphicsCaps& caps = GetGraphicsCaps();
    // The closing call with 0 0 is expected in both cases, so the bias is reset even where it was
    // never set. With the cap on, the bias of 1 has to come before the pass.
    const struct
    {
        bool asks;
        std::vector<std::string> calls;
    } cases[] = {
        {false, {"Pass CASTER_FORWARD", "SetGlobalDepthBias 0 0"}},
        {true, {"SetGlobalDepthBias 1 0", "Pass CASTER_FORWARD", "SetGlobalDepthBias 0 0"}},
    };
    for (const auto& c : cases)
    {
        caps.needsForwardDepthBias = c.asks;
        device.ClearCalls();
        RenderForwardObjectsDepth(*loop, nullptr, &objects, colour, depth, 64, 48, true);
        std::vector<std::string> calls;
        // Keeps both kinds of call in one list, as their order relative to each other is what
        // matters here.
        for (const std::string& call : device.Calls())
            if (call.rfind("Pass ", 0) == 0 || call.rfind("SetGlobalDepthBias", 0) == 0)
                calls.push_back(call);
        EXPECT_EQ(calls, c.calls) << c.asks;
    }
    // The caps are global, so the flag is put back for whatever runs next.
    caps.needsForwardDepthBias = false;
}

// Draws through an explicit order list, and the objects' PrePassBase passes are the ones that
// count.
TEST_F(DeferredDepthTexturesTest, TheBasePassDepthDrawsOnlyThePrePassBasePassesInSortedOrder)
{
    Kovex::Material* prePass = MakeMaterial(
        *MakeShader(ShaderOf("Test/PrePass", PassText("PrePassBase", "BASE") + PassText("PrePassFinal", "FINAL"))));
    Kovex::Material* forwardOnly =
        MakeMaterial(*MakeShader(ShaderOf("Test/Forward", PassText("ForwardBase", "FORWARD"))));
    AddObject(*prePass, Vector3f(0, 0, 1), true);
    AddObject(*forwardOnly, Vector3f(1, 0, 1), true);
    AddObject(*prePass, Vector3f(-1, 0, 1), true);
    dynamic_array<int> order(MemLabel::TempAlloc);
    // Of these entries, 2 and 0 are pre-pass objects, 1 has just a forward pass and 7 lies beyond
    // the three objects, so it must be skipped. That leaves two draws.
    for (int index : {2, 1, 0, 7})
        order.push_back(index);
    device.ClearCalls();
    RenderTexture* texture = RenderPrePassBaseDepth(*loop, objects, order, GetDefaultPassContext());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetName()), "Deferred BasePassDepth");
    EXPECT_EQ(texture->GetColorFormat(), 1);
    EXPECT_EQ(texture->GetDepthFormat(), 2);
    EXPECT_EQ(GetBuiltinTexture(*loop, kBuiltinSlotBasePassDepth), texture);
    EXPECT_EQ(device.CallsNamed("Clear"), std::vector<std::string>{"Clear flags=7 color=0,0,0,0 depth=1 stencil=0"});
    // The final pass of the same shader must not show up. Both draws log the same text, so this
    // checks their number, not which came first.
    EXPECT_EQ(Passes(), (std::vector<std::string>{"Pass BASE", "Pass BASE"}));
    EXPECT_EQ(device.CallsNamed("DrawBuffers").size(), 2u);
}

// First without a script mapper, then with one that knows the shader, so that both the refusal and
// the full result are seen.
TEST_F(DeferredDepthTexturesTest, TheDepthNormalsCombineNeedsItsShaderAndLeavesItsTextureInSlotFourAndTheGlobals)
{
    // No shader can be found yet: the call must return null before it clears or draws anything.
    EXPECT_EQ(RenderDepthNormalsCombine(*loop), nullptr);
    EXPECT_TRUE(device.CallsNamed("Clear").empty());

    mapper = std::make_unique<ScriptMapper>(MemLabel::BaseObject);
    SetGlobalManager(kScriptMapper, mapper.get());
    Shader* combine = MakeShader(R"(Shader "Hidden/Internal-CombineDepthNormals" {
SubShader { Pass { ZTest Always ZWrite Off Cull Off
  Program "vp" { SubProgram { "VS" } } Program "fp" { SubProgram { "COMBINE" } } } }
})");
    // The mapper looks shaders up by name, so this has to be the name the combine step asks for.
    mapper->GetShaders().Add(combine, "Hidden/Internal-CombineDepthNormals");
    device.ClearCalls();
    RenderTexture* texture = RenderDepthNormalsCombine(*loop);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetName()), "Camera DepthNormals");
    EXPECT_EQ(texture->GetColorFormat(), 0);
    EXPECT_EQ(texture->GetDepthFormat(), 0);
    EXPECT_EQ(GetBuiltinTexture(*loop, kBuiltinSlotDepthNormals), texture);
    // Cleared to the flat normal at the far plane before the combine draws.
    EXPECT_EQ(device.CallsNamed("Clear"),
              std::vector<std::string>{"Clear flags=1 color=0.5,0.5,1,1 depth=1 stencil=0"});
    EXPECT_EQ(Passes(), std::vector<std::string>{"Pass COMBINE"});
    // The texture must also be reachable by later shaders, so it is looked up in the default
    // context's global properties.
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    for (const char* name : {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"})
    {
        const int offset = globals.FindTextureProperty(FastPropertyName(FastPropertyName::GetID(name)));
        // A negative offset means the property was not found; the assertion stops the test before
        // that offset is used to read a record.
        ASSERT_GE(offset, 0) << name;
        EXPECT_EQ(globals.GetTextureRecordAt(offset).texture, texture->GetTextureID()) << name;
    }
}
} // namespace deferred_depth_textures_tests
