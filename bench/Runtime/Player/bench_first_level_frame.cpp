// One whole engine frame of the data writer's first level (the lit cube, the
// checkered floor and the probe-lit cube under the gradient sky), booted as
// the shell boots the player, with graphics on llvmpipe: the player loop's
// frame as the shell calls it, its camera drawing into a 240x160 target,
// timed until the frame's rendering has finished. Beside it a plain GLES
// program in its own context draws the same picture into a framebuffer of
// the same size: the level's meshes and textures and the sky's sphere, taken
// from the booted engine, drawn near to far with the scene's own lit and sky
// programs and the constants the scene gives them (the material's colour,
// the sun, the ambient or the probes' harmonics), and finished.
//
// Before anything is timed both sides draw one frame: they must issue the
// same number of draws and triangles (the engine's counted by its device)
// and read back the same pixels, or both sides fail. After each side's timed
// frames, its last frame (drawn over a target filled with another colour
// first, outside the timing) must have issued the other side's draws and
// triangles and left the other side's pixels, or that side fails.
//
// What bounds ours: its main thread spends about 0.1 ms more of each frame
// than the plain program (0.24-0.26 ms against 0.16-0.17 ms of processor
// time), and the rest of both frames is llvmpipe's rasteriser threads. No
// job worker wakes in this frame (the camera culls so small a scene itself).
// On three pinned processors of a virtual machine that took ours from a
// median of 0.76x to 0.95x (five interleaved runs each), since the worker's
// polling no longer takes a rasteriser's processor. On two it went from
// 1.0x to 0.86x: there the polling worker kept the second processor from
// idling, which wakes the rasterisers sooner; that is the machine's doing
// and not work of ours.

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbeLookup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SkyboxMeshes.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "bench/support/gfx/SpoiledTarget.h"
#include "platform/gles/EAGLContext.h"
#include "tools/make-engine-data/EngineDataWriter.h"
#include "tools/make-engine-data/FirstLevelScene.h"

namespace
{
constexpr int kWidth = 240, kHeight = 160;

struct FrameCount
{
    uint32_t draws = 0;
    uint32_t triangles = 0;
};

template <class T>
std::vector<T*> ObjectsOfType(int classID)
{
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(classID, found);
    std::vector<T*> objects;
    for (Object* object : found)
        if (T* typed = dynamic_cast<T*>(object))
            objects.push_back(typed);
    return objects;
}

// a x b, column vectors.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f product = a;
    product *= b;
    return product;
}

template <class T>
Transform* TransformOf(T& component)
{
    Kovex::GameObject* owner = component.GetGameObjectPtr();
    return owner != nullptr ? dynamic_cast<Transform*>(owner->GetTransform()) : nullptr;
}

// The player booted as the shell boots it over a written data folder, its
// camera drawing into a target of the device.
class EngineSide
{
public:
    bool Boot()
    {
        char pattern[] = "/tmp/kovex_first_level_frame_XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return false;
        m_Folder = pattern;
        Thread::SetMainThreadID();
        std::string error;
        if (!WriteFirstLevelSceneDataFolder(m_Folder + "/Data", EngineClassListHooks(), EngineDataDescription(), error))
        {
            std::fprintf(stderr, "could not write the data folder: %s\n", error.c_str());
            return false;
        }
        PreloadManager::SetWaitSleepSeconds(0);
        PlayerInitRuntime(0, nullptr);
        if (!PlayerInitEngineNoGraphics(m_Folder + "/Data/", m_Folder) || !PlayerInitApplicationGraphics())
            return false;
        PlayerLoadFirstLevelOrVR();
        m_Booted = true;
        m_Device = dynamic_cast<GfxDeviceGLES*>(GetRealGfxDevice());
        std::vector<Camera*> cameras = ObjectsOfType<Camera>(Camera::kClassID);
        if (m_Device == nullptr || cameras.size() != 1)
            return false;
        m_Camera = cameras[0];
        m_Colour = m_Device->CreateRenderColorSurface(m_Device->CreateTextureID(), kWidth, kHeight, 1, 1, 2, 0, 0);
        m_Depth = m_Device->CreateRenderDepthSurface(TextureID(), kWidth, kHeight, 1, 2, 2, 0);
        m_Camera->SetTargetBuffers(nullptr, 1, &m_Colour, m_Depth, nullptr);
        m_Camera->ResetAspect();
        m_Context = EAGLContext::currentContext();
        // The loop clears the device's counters at the frame's end: they are
        // read after the frame's rendering, in the hook the loop calls then.
        g_Previous = GetPlayerLoopHooks()[kPostRenderHook];
        SetPlayerLoopHook(kPostRenderHook, &CountFrame);
        return true;
    }

    // The shell's frame, rendered to its end; the device's count of it.
    FrameCount Frame()
    {
        g_Counted = FrameCount(); // a frame that draws nothing counts nothing
        PlayerLoop(false, true, nullptr);
        m_Device->FinishRendering();
        return g_Counted;
    }

    // The target's pixels, rows bottom first as GL reads them.
    std::vector<uint8_t> ReadFrame()
    {
        RenderSurfaceSetup setup;
        setup.color[0] = m_Colour;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        m_Device->SetRenderTargets(setup);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        GfxReadbackImage image{kWidth, kHeight, kWidth * 4, 4, pixels.data()};
        if (!m_Device->ReadbackImage(image, 0, 0, kWidth, kHeight, 0, 0))
            pixels.clear();
        return pixels;
    }

    void MakeCurrent() { EAGLContext::setCurrentContext(m_Context); }
    Camera& TheCamera() { return *m_Camera; }
    void SpoilFrame() { SpoilColourSurface(*m_Device, m_Colour); }

    ~EngineSide()
    {
        if (m_Booted)
        {
            MakeCurrent();
            if (m_Camera != nullptr)
                m_Camera->SetTargetBuffers(nullptr, 0, nullptr, RenderSurfaceHandle(), nullptr);
            if (m_Device != nullptr)
            {
                m_Device->DestroyRenderSurface(m_Colour);
                m_Device->DestroyRenderSurface(m_Depth);
            }
            SetPlayerLoopHook(kPostRenderHook, g_Previous);
            PlayerCleanup(true);
            PlayerFinalCleanup();
        }
        std::error_code ignored;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ignored);
    }

private:
    static void CountFrame(int argument)
    {
        const GfxDrawCallStats& draws = GetRealGfxDevice()->GetFrameStats().counters.drawCalls;
        g_Counted = FrameCount{draws.calls, draws.primitives};
        if (g_Previous != nullptr)
            g_Previous(argument);
    }
    static inline FrameCount g_Counted;
    static inline PlayerLoopHook g_Previous = nullptr;

    std::string m_Folder;
    bool m_Booted = false;
    GfxDeviceGLES* m_Device = nullptr;
    Camera* m_Camera = nullptr;
    RenderSurfaceHandle m_Colour, m_Depth;
    std::shared_ptr<EAGLContext> m_Context;
};

// One stage of a program text that holds both under VERTEX and FRAGMENT
// (the scene's own programs): the define goes after the version line.
std::string StageOf(const char* program, const char* stage)
{
    const std::string text = program;
    const size_t line = text.find('\n') + 1;
    return text.substr(0, line) + "#define " + stage + "\n" + text.substr(line);
}

// The seven vectors the lit program evaluates second-order harmonics with,
// from the nine coefficients of each colour channel.
struct HarmonicsConstants
{
    Vector4f vectors[7];
};

HarmonicsConstants PackHarmonics(const SphericalHarmonicsL2& harmonics)
{
    HarmonicsConstants packed;
    for (int k = 0; k < 3; ++k)
    {
        const float* c = harmonics.sh + 9 * k;
        packed.vectors[k] = Vector4f(c[3], c[1], c[2], c[0] - c[6]);
        packed.vectors[3 + k] = Vector4f(c[4], c[5], 3.0f * c[6], c[7]);
    }
    packed.vectors[6] = Vector4f(harmonics.sh[8], harmonics.sh[17], harmonics.sh[26], 1.0f);
    return packed;
}

GLuint LinkProgram(const char* program)
{
    const std::string vertex = StageOf(program, "VERTEX"), fragment = StageOf(program, "FRAGMENT");
    auto compile = [](GLenum stage, const char* text)
    {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &text, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint linked = glCreateProgram();
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex.c_str()), fs = compile(GL_FRAGMENT_SHADER, fragment.c_str());
    glAttachShader(linked, vs);
    glAttachShader(linked, fs);
    glBindAttribLocation(linked, 0, "in_POSITION0");
    glBindAttribLocation(linked, 1, "in_NORMAL0");
    glBindAttribLocation(linked, 2, "in_TEXCOORD0");
    glLinkProgram(linked);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint status = 0;
    glGetProgramiv(linked, GL_LINK_STATUS, &status);
    return status != 0 ? linked : 0;
}

// The plain GLES program: the level's geometry and textures copied out of
// the booted engine once, drawn in a context of its own.
class PlainSide
{
public:
    bool Start(EngineSide& engine)
    {
        Camera& camera = engine.TheCamera();
        const Matrix4x4f& projection = camera.GetProjectionMatrix();
        const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
        const Matrix4x4f viewProjection = Product(projection, view);
        // The sky is centred on the camera and scaled inside the far plane.
        Matrix4x4f skyWorld;
        Transform* cameraTransform = TransformOf(camera);
        if (cameraTransform == nullptr)
            return false;
        skyWorld.SetTranslate(cameraTransform->GetPosition());
        Matrix4x4f skyScale;
        skyScale.SetScale(Vector3f::one * (camera.GetFar() * 0.9f));
        m_SkyMvp = Product(viewProjection, Product(skyWorld, skyScale));
        m_Background = camera.GetBackgroundColor();
        if (!FindSun())
            return false;
        const RenderSettings* settings = GetRenderSettingsPtr();
        if (settings == nullptr)
            return false;
        const FastPropertyName colourName(FastPropertyName::GetID("_Color"));
        const FastPropertyName textureName(FastPropertyName::GetID("_MainTex"));
        std::vector<ObjectCopy> copies;
        for (MeshRenderer* renderer : ObjectsOfType<MeshRenderer>(MeshRenderer::kClassID))
        {
            Kovex::GameObject* owner = renderer->GetGameObjectPtr();
            auto* filter = owner != nullptr
                               ? dynamic_cast<MeshFilter*>(owner->QueryComponentDerivedFrom(MeshFilter::kClassID))
                               : nullptr;
            Transform* transform = TransformOf(*renderer);
            Mesh* mesh = filter != nullptr ? filter->GetSharedMesh() : nullptr;
            auto* material = dynamic_cast<Kovex::Material*>(
                renderer->GetMaterialCount() > 0 ? InstanceIDToObject(renderer->GetMaterialID(0)) : nullptr);
            auto* texture =
                material != nullptr
                    ? dynamic_cast<Texture2D*>(InstanceIDToObject(material->GetTextureInstanceID(textureName)))
                    : nullptr;
            if (mesh == nullptr || material == nullptr || texture == nullptr || transform == nullptr)
                return false;
            ObjectCopy copy;
            const uint32_t vertexCount = mesh->GetVertexCount();
            copy.positions.resize(vertexCount);
            copy.normals.resize(vertexCount);
            copy.uvs.resize(size_t(vertexCount) * 2);
            mesh->GetVertices(copy.positions.data());
            mesh->GetNormals(copy.normals.data());
            mesh->GetUv(0, copy.uvs.data(), 2);
            dynamic_array<uint32_t> triangles(MemLabel::TempAlloc);
            mesh->GetTriangles(triangles);
            copy.indices.assign(triangles.begin(), triangles.end());
            if (vertexCount > 0xFFFF)
                return false;
            copy.width = texture->GetDataWidth();
            copy.height = texture->GetDataHeight();
            copy.pixels.resize(size_t(copy.width) * copy.height);
            if (!texture->GetPixels32(0, copy.pixels.data(), int(copy.pixels.size())))
                return false;
            const auto colour = material->GetSavedProperties().m_Colors.find(colourName);
            copy.colour =
                colour != material->GetSavedProperties().m_Colors.end() ? colour->second : ColorRGBAf(1, 1, 1, 1);
            transform->GetLocalToWorldMatrix(copy.world);
            copy.mvp = Product(viewProjection, copy.world);
            // The scene's ambient, or the probes' lighting at the object's
            // centre for an object lit by probes.
            SphericalHarmonicsL2 harmonics = settings->GetAmbientProbe();
            if (renderer->GetLightProbeUsage() != 0)
            {
                SphericalHarmonicsL2 probes;
                AABB bounds;
                renderer->GetWorldAABB(bounds);
                if (!GetRendererLightProbeSH(*renderer, bounds.m_Center, probes))
                    return false;
                harmonics = probes;
            }
            copy.harmonics = PackHarmonics(harmonics);
            copy.distance = Magnitude(transform->GetPosition() - cameraTransform->GetPosition());
            copies.push_back(std::move(copy));
        }
        // Near to far, so that the depth test spares the far objects' pixels.
        std::sort(copies.begin(), copies.end(),
                  [](const ObjectCopy& a, const ObjectCopy& b) { return a.distance < b.distance; });
        const dynamic_array<SkyboxSphereVertex>& sphere = GetSkyboxSphereVertices();
        std::vector<Vector3f> skyPositions;
        for (const SkyboxSphereVertex& vertex : sphere)
            skyPositions.push_back(vertex.position);

        m_Context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        if (m_Context == nullptr || !EAGLContext::setCurrentContext(m_Context))
            return false;
        m_Lit = LinkProgram(FirstLevelLitProgram());
        m_Sky = LinkProgram(FirstLevelSkyProgram());
        if (m_Lit == 0 || m_Sky == 0)
            return false;
        glGenFramebuffers(1, &m_Framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glGenRenderbuffers(2, m_Renderbuffers);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Renderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Renderbuffers[1]);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        for (const ObjectCopy& copy : copies)
            m_Objects.push_back(Upload(copy));
        m_SkyArray = MakeArray(&m_SkyBuffer, skyPositions.data(), skyPositions.size() * sizeof(Vector3f));
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vector3f), nullptr);
        glEnableVertexAttribArray(0);
        m_SkyVertices = GLsizei(skyPositions.size());
        m_LitUniforms.mvp = glGetUniformLocation(m_Lit, "glstate_matrix_mvp");
        m_LitUniforms.world = glGetUniformLocation(m_Lit, "_Object2World");
        m_LitUniforms.colour = glGetUniformLocation(m_Lit, "_Color");
        static const char* const kHarmonics[7] = {"kovex_SHAr", "kovex_SHAg", "kovex_SHAb", "kovex_SHBr",
                                                  "kovex_SHBg", "kovex_SHBb", "kovex_SHC"};
        for (int k = 0; k < 7; ++k)
            m_LitUniforms.harmonics[k] = glGetUniformLocation(m_Lit, kHarmonics[k]);
        m_SkyMvpLocation = glGetUniformLocation(m_Sky, "glstate_matrix_mvp");
        // What stays for the whole scene is set once.
        glUseProgram(m_Lit);
        glUniform1i(glGetUniformLocation(m_Lit, "_MainTex"), 0);
        glUniform4fv(glGetUniformLocation(m_Lit, "_WorldSpaceLightPos0"), 1, m_ToSun.GetPtr());
        glUniform4fv(glGetUniformLocation(m_Lit, "_LightColor0"), 1, m_SunColour.GetPtr());
        return glGetError() == GL_NO_ERROR;
    }

    FrameCount Frame()
    {
        FrameCount count;
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_CULL_FACE);
        glClearColor(m_Background.r, m_Background.g, m_Background.b, m_Background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(m_Lit);
        glActiveTexture(GL_TEXTURE0);
        for (const DrawnObject& object : m_Objects)
        {
            glUniformMatrix4fv(m_LitUniforms.mvp, 1, GL_FALSE, object.mvp.GetPtr());
            glUniformMatrix4fv(m_LitUniforms.world, 1, GL_FALSE, object.world.GetPtr());
            glUniform4f(m_LitUniforms.colour, object.colour.r, object.colour.g, object.colour.b, object.colour.a);
            for (int k = 0; k < 7; ++k)
                glUniform4fv(m_LitUniforms.harmonics[k], 1, object.harmonics.vectors[k].GetPtr());
            glBindTexture(GL_TEXTURE_2D, object.texture);
            glBindVertexArray(object.array);
            glDrawElements(GL_TRIANGLES, object.indexCount, GL_UNSIGNED_SHORT, nullptr);
            ++count.draws;
            count.triangles += uint32_t(object.indexCount) / 3;
        }
        // The sky last, behind everything, writing no depth.
        glDepthMask(GL_FALSE);
        glUseProgram(m_Sky);
        glUniformMatrix4fv(m_SkyMvpLocation, 1, GL_FALSE, m_SkyMvp.GetPtr());
        glBindVertexArray(m_SkyArray);
        glDrawArrays(GL_TRIANGLES, 0, m_SkyVertices);
        ++count.draws;
        count.triangles += uint32_t(m_SkyVertices) / 3;
        glFinish();
        return count;
    }

    // The framebuffer's pixels, rows bottom first as GL reads them.
    std::vector<uint8_t> ReadFrame()
    {
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (glGetError() != GL_NO_ERROR)
            pixels.clear();
        return pixels;
    }

    void MakeCurrent() { EAGLContext::setCurrentContext(m_Context); }

    // The framebuffer filled with magenta, which the frame does not draw.
    void SpoilFrame()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }

    ~PlainSide()
    {
        if (m_Context == nullptr)
            return;
        MakeCurrent();
        for (DrawnObject& object : m_Objects)
        {
            glDeleteVertexArrays(1, &object.array);
            glDeleteBuffers(2, object.buffers);
            glDeleteTextures(1, &object.texture);
        }
        glDeleteVertexArrays(1, &m_SkyArray);
        glDeleteBuffers(1, &m_SkyBuffer);
        glDeleteRenderbuffers(2, m_Renderbuffers);
        glDeleteFramebuffers(1, &m_Framebuffer);
        glDeleteProgram(m_Lit);
        glDeleteProgram(m_Sky);
        EAGLContext::setCurrentContext(nullptr);
    }

private:
    struct ObjectCopy
    {
        std::vector<Vector3f> positions, normals;
        std::vector<float> uvs;
        std::vector<uint16_t> indices;
        std::vector<ColorRGBA32> pixels;
        int width = 0, height = 0;
        ColorRGBAf colour;
        Matrix4x4f world, mvp;
        HarmonicsConstants harmonics;
        float distance = 0;
    };
    struct DrawnObject
    {
        GLuint array = 0;
        GLuint buffers[2] = {};
        GLuint texture = 0;
        GLsizei indexCount = 0;
        ColorRGBAf colour;
        Matrix4x4f world, mvp;
        HarmonicsConstants harmonics;
    };
    struct LitUniforms
    {
        GLint mvp, world, colour, harmonics[7];
    };

    // The scene's directional light as the lit program takes it: the
    // direction towards it and its colour times its intensity.
    bool FindSun()
    {
        for (Light* light : ObjectsOfType<Light>(Light::kClassID))
        {
            Transform* transform = TransformOf(*light);
            if (light->GetType() != kLightDirectional || transform == nullptr)
                continue;
            const Vector3f forward = RotateVectorByQuat(transform->GetRotation(), Vector3f(0, 0, 1));
            m_ToSun = Vector4f(-forward.x, -forward.y, -forward.z, 0);
            const ColorRGBAf colour = light->GetColor();
            const float intensity = light->GetIntensity();
            m_SunColour =
                Vector4f(colour.r * intensity, colour.g * intensity, colour.b * intensity, colour.a * intensity);
            return true;
        }
        return false;
    }

    // A vertex array over a fresh buffer holding the bytes, left bound.
    static GLuint MakeArray(GLuint* buffer, const void* bytes, size_t size)
    {
        GLuint array = 0;
        glGenVertexArrays(1, &array);
        glBindVertexArray(array);
        glGenBuffers(1, buffer);
        glBindBuffer(GL_ARRAY_BUFFER, *buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), bytes, GL_STATIC_DRAW);
        return array;
    }

    static DrawnObject Upload(const ObjectCopy& copy)
    {
        DrawnObject object;
        // Positions, normals and uvs one after the other in one buffer.
        std::vector<uint8_t> vertices;
        auto append = [&](const void* data, size_t size)
        {
            const size_t at = vertices.size();
            vertices.resize(at + size);
            std::memcpy(vertices.data() + at, data, size);
            return at;
        };
        const size_t positions = append(copy.positions.data(), copy.positions.size() * sizeof(Vector3f));
        const size_t normals = append(copy.normals.data(), copy.normals.size() * sizeof(Vector3f));
        const size_t uvs = append(copy.uvs.data(), copy.uvs.size() * sizeof(float));
        object.array = MakeArray(&object.buffers[0], vertices.data(), vertices.size());
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(positions));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12, reinterpret_cast<const void*>(normals));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 8, reinterpret_cast<const void*>(uvs));
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        glGenBuffers(1, &object.buffers[1]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, object.buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(copy.indices.size() * sizeof(uint16_t)), copy.indices.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        glGenTextures(1, &object.texture);
        glBindTexture(GL_TEXTURE_2D, object.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, copy.width, copy.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     copy.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        object.indexCount = GLsizei(copy.indices.size());
        object.colour = copy.colour;
        object.world = copy.world;
        object.mvp = copy.mvp;
        object.harmonics = copy.harmonics;
        return object;
    }

    std::shared_ptr<EAGLContext> m_Context;
    GLuint m_Lit = 0, m_Sky = 0;
    GLuint m_Framebuffer = 0, m_Renderbuffers[2] = {};
    std::vector<DrawnObject> m_Objects;
    GLuint m_SkyArray = 0, m_SkyBuffer = 0;
    GLsizei m_SkyVertices = 0;
    LitUniforms m_LitUniforms{};
    GLint m_SkyMvpLocation = -1;
    Matrix4x4f m_SkyMvp;
    ColorRGBAf m_Background;
    Vector4f m_ToSun, m_SunColour;
};

// Pixels whose channels differ by more than a step of rounding.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return -1;
    int differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 1)
            {
                ++differing;
                break;
            }
    return differing;
}

EngineSide* g_Engine = nullptr;
PlainSide* g_Plain = nullptr;
bool g_SameWork = false;

// What each side drew in the check before timing: the engine's, the plain
// program's.
struct DrawnFrame
{
    FrameCount count;
    std::vector<uint8_t> pixels;
};
DrawnFrame g_Checked[2];

// Either side's frames, in its own context; the side is made in main. Its
// last timed frame must be what the other side drew in the check.
template <class Side>
void Frames(benchmark::State& state, Side** side, int which)
{
    if (!g_SameWork)
    {
        state.SkipWithError("the two sides did not draw the same draws, triangles and pixels");
        return;
    }
    (*side)->MakeCurrent();
    FrameCount last;
    RunSpoilingBeforeLast(
        state, [&] { last = (*side)->Frame(); }, [&] { (*side)->SpoilFrame(); });
    const DrawnFrame& other = g_Checked[1 - which];
    const int differing = DifferingPixels((*side)->ReadFrame(), other.pixels);
    if (last.draws != other.count.draws || last.triangles != other.count.triangles || differing != 0)
    {
        std::printf("the last timed frame: %u draws of %u triangles, %d pixels differ from the other side's\n",
                    last.draws, last.triangles, differing);
        state.SkipWithError("the last timed frame differs from the other side's");
    }
}
} // namespace

BENCHMARK_CAPTURE(Frames, ours, &g_Engine, 0)->Name("FirstLevelFrame/ours")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Frames, gles, &g_Plain, 1)->Name("FirstLevelFrame/gles")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto engine = std::make_unique<EngineSide>();
    auto plain = std::make_unique<PlainSide>();
    if (!engine->Boot())
    {
        std::fprintf(stderr, "the first level did not boot\n");
        return 1;
    }
    // The first frames also do work made once (the sky's reflection, the
    // programs' first use): the check is on a later one.
    for (int i = 0; i < 3; ++i)
        engine->Frame();
    const FrameCount ours = engine->Frame();
    if (!plain->Start(*engine))
    {
        std::fprintf(stderr, "the plain GLES side could not be set up\n");
        return 1;
    }
    const FrameCount theirs = plain->Frame();
    const std::vector<uint8_t> plainPixels = plain->ReadFrame();
    engine->MakeCurrent();
    const std::vector<uint8_t> enginePixels = engine->ReadFrame();
    const int differing = DifferingPixels(enginePixels, plainPixels);
    std::printf("check: the engine drew %u draws of %u triangles, the plain program %u of %u; %d of %d pixels "
                "differ\n",
                ours.draws, ours.triangles, theirs.draws, theirs.triangles, differing, kWidth * kHeight);
    g_SameWork = ours.draws == theirs.draws && ours.triangles == theirs.triangles && ours.draws > 0 && differing == 0;
    g_Checked[0] = {ours, enginePixels};
    g_Checked[1] = {theirs, plainPixels};
    g_Engine = engine.get();
    g_Plain = plain.get();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    plain.reset();
    engine.reset();
    return reporter.Failed() ? 1 : 0;
}
