// Debug labels on the GL objects of the GLES device, through the recording
// table (llvmpipe offers no object labels): the naming calls label the
// objects behind textures, surfaces, buffers and programs, and a new
// framebuffer takes the label its attachments share.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One call to glLabelObjectEXT as the fake entry point saw it. Equality covers kind, object and
// text, so comparing whole vectors also checks the number and order of the calls.
struct LabelGLES
{
    GLenum kind;
    GLuint object;
    std::string text;
    bool operator==(const LabelGLES& other) const
    {
        return kind == other.kind && object == other.object && text == other.text;
    }
};
// Kept at namespace scope because the fake GL entries are lambdas without captures, which cannot
// reach the fixture's members. Start empties both containers, so nothing carries over between
// tests.
std::vector<LabelGLES> gLabelled;
// What the fake driver answers for the labels of objects, by GL name.
std::map<GLuint, std::string> gKnownLabels;

class ObjectLabelsGLESTest : public ::testing::Test
{
protected:
    // Called by each test instead of SetUp, because the driver's extensions must be chosen before
    // the recording table is built from them.
    void Start(bool labels)
    {
        FakeDriverGLES driver = FakeDriverGLES::ES3();
        if (labels)
            driver.extensions = {"GL_EXT_debug_label"};
        recording_ = std::make_unique<RecordingGLES>(driver);
        device_ = std::make_unique<GfxDeviceGLES>();
        int level = 2;
        recording_->InitLayer(device_->Layer(), level);
        device_->Layer().ResetState(0, 0);
        // TearDown leaves the texture id map alone, so a later test in the same process can find
        // it already there.
        if (!TextureIdMapExists())
            CreateTextureIdMap();
        gLabelled.clear();
        gKnownLabels.clear();
        // The text is rebuilt from pointer and length, so it need not be null-terminated. The fake
        // is installed even when the extension is absent, so a stray labelling call would still
        // show up.
        device_->Layer().gl.glLabelObjectEXT = [](GLenum kind, GLuint object, GLsizei length, const GLchar* text) {
            gLabelled.push_back({kind, object, std::string(text, static_cast<size_t>(length))});
        };
        device_->Layer().gl.glGetObjectLabelEXT = [](GLenum, GLuint object, GLsizei size, GLsizei* length, GLchar* text)
        {
            // An unknown name gets an empty entry here and so reports length 0. Longer labels are
            // cut to leave room for the terminator: with size 4, "shadow" comes back as "sha" and
            // length 3.
            const std::string& label = gKnownLabels[object];
            *length = static_cast<GLsizei>(std::min<size_t>(label.size(), static_cast<size_t>(size - 1)));
            label.copy(text, static_cast<size_t>(*length));
            text[*length] = '\0';
        };
    }
    void TearDown() override
    {
        device_.reset();
        recording_.reset();
        // The caps are global, so they are put back to their defaults for whichever test runs
        // next.
        GetGraphicsCaps() = GraphicsCaps();
    }
    // A surface over a texture the device knows under that GL name.
    RenderSurfaceGLES Surface(TextureID id, GLuint name, bool colour)
    {
        device_->RegisterNativeTexture(id, name, 2);
        RenderSurfaceGLES surface{};
        surface.textureID = id;
        surface.width = surface.height = 4;
        surface.dimension = 2;
        surface.colorSurface = colour;
        surface.formatRow = colour ? 3 : 29;
        return surface;
    }

    std::unique_ptr<RecordingGLES> recording_;
    std::unique_ptr<GfxDeviceGLES> device_;
};

TEST_F(ObjectLabelsGLESTest, AFramebufferTakesTheLabelItsAttachmentsShare)
{
    Start(true);
    const struct
    {
        const char* colour;
        const char* depth;
        const char* framebuffer; // null: no label
    } cases[] = {
        {"shadow", "shadow", "shadow"},
        {"shadow", "other", nullptr},
        {"shadow", "", nullptr},
        {"", "", nullptr},
    };
    TextureID next = 1000;
    // Only the first row expects a label: both attachments must carry the same text, and it must
    // not be empty. Two empty labels are equal too, yet yield nothing.
    for (const auto& c : cases)
    {
        // Each surface takes a fresh texture id, 1000 and 1001 in the first round and 1002 and
        // 1003 in the next, while the GL names 501 and 502 are reused with new labels.
        RenderSurfaceGLES colour = Surface(next++, 501, true), depth = Surface(next++, 502, false);
        gKnownLabels[501] = c.colour;
        gKnownLabels[502] = c.depth;
        // Cleared after the surfaces are registered, so what is compared comes from creating the
        // framebuffer alone.
        gLabelled.clear();
        RenderSurfaceSetup setup;
        setup.color[0] = RenderSurfaceHandle(&colour);
        setup.colorCount = 1;
        setup.depth = RenderSurfaceHandle(&depth);
        setup.cubeFace = -1;
        FramebufferGLES framebuffer(*device_, device_->Layer());
        const GLuint name = framebuffer.GetFramebufferName(setup);
        if (c.framebuffer != nullptr)
            EXPECT_EQ(gLabelled, (std::vector<LabelGLES>{{GL_FRAMEBUFFER, name, c.framebuffer}})) << c.depth;
        else
            EXPECT_TRUE(gLabelled.empty()) << c.colour << "/" << c.depth;
        // The setup's handles were made from the addresses of this round's local surfaces, so the
        // cache is dropped before those go out of scope.
        framebuffer.DropCache();
    }
}

TEST_F(ObjectLabelsGLESTest, NamesLabelTheObjectsBehindTexturesAndSurfaces)
{
    Start(true);
    RenderSurfaceGLES textured = Surface(77, 601, true);
    device_->SetTextureName(77, "albedo");
    device_->SetTextureName(78, "unknown"); // no record: nothing
    device_->SetRenderSurfaceName(&textured, "target");
    RenderSurfaceGLES stored{};
    // With no texture id set, the label has to land on the renderbuffer.
    stored.renderbuffer = 602;
    device_->SetRenderSurfaceName(&stored, "msaa");
    RenderSurfaceGLES placeholder{};
    placeholder.renderbuffer = 603;
    // This surface has a renderbuffer name as well, so the flag alone is what keeps 603 out of the
    // expected list.
    placeholder.flags = kSurfaceNoStorage;
    device_->SetRenderSurfaceName(&placeholder, "none");
    // Texture 601 appears twice because naming the texture and naming the surface over it both
    // label the same GL object.
    EXPECT_EQ(gLabelled,
              (std::vector<LabelGLES>{
                  {GL_TEXTURE, 601, "albedo"}, {GL_TEXTURE, 601, "target"}, {GL_RENDERBUFFER, 602, "msaa"}}));
}

TEST_F(ObjectLabelsGLESTest, WithoutObjectLabelsNothingIsLabelled)
{
    Start(false);
    // Registering the texture gives id 77 a record, so the empty result comes from the missing
    // extension and not from an unknown id.
    Surface(77, 601, true);
    device_->SetTextureName(77, "albedo");
    EXPECT_TRUE(gLabelled.empty());
}

} // namespace
